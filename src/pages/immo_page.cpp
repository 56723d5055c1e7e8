/*
 * Carries out the actions of the "Immobilien" page on a layout file. Operations that change the
 * layout go through RunPageOperation, which loads the document, hands it to a lambda here and
 * saves it only when that lambda returns true. Fetching values, listing names and exporting only
 * read the layout, so they call LoadPageLayout directly and begin no transaction. Field texts are
 * checked before the file is touched, and a refusal warns through Messages and returns an empty
 * result. Lengths are stored in hundredths of a metre, and heights 1 m lower than shown.
 */
#include "pages/immo_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "format/byte_stream.h"
#include "operations/immo_list.h"
#include "pages/failure_text.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "support/file_io.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Counts the records whose id is not 0. An id of 0 marks a record that does not count as a placed
// model, so the result can be smaller than doc.immos.size().
size_t LiveImmoCount(const AnlageDoc& doc) {
  return static_cast<size_t>(
      std::count_if(doc.immos.begin(), doc.immos.end(), [](const ImmoRec& m) { return m.id != 0; }));
}

// The limit is in bytes, which equals characters here because the field texts are Windows-1252.
// Only the first 40 go into the warning, to keep the message readable.
bool NameFits(const std::string& name, Messages& messages) {
  if (name.size() <= kMaxShortText) return true;
  messages.Warn(fmt::format("Der Name \"{}...\" ist länger als 255 Zeichen und passt nicht in eine Anlage!\n",
                            ShownName(name.substr(0, 40))));
  return false;
}

}  // namespace

// The reads are chained with ||, so the first bad field ends the conversion and the user gets one
// warning, not four. An empty text passes as valid and leaves its optional without a value.
std::optional<ImmoParams> ToImmoParams(const ImmoFields& f, Messages& messages) {
  std::optional<int32_t> x, y, z;
  std::optional<double> winkel;
  if (!ReadMetresField(f.x, "X", x, messages) || !ReadMetresField(f.y, "Y", y, messages) ||
      !ReadMetresField(f.z, "Z", z, messages) ||
      !ReadNumberField(f.winkel, "Winkel", NumberField::kDegrees, winkel, messages))
    return std::nullopt;
  ImmoParams p;
  p.immoName = f.immobilie;
  p.newName = f.neu;
  p.mode = f.mode;
  p.removeDuplicates = f.doppelteLoeschen;
  // A single coordinate is not enough: with X typed and Y empty, p.x still takes the typed value,
  // but haveXY is false.
  p.haveXY = x && y;
  p.x = x.value_or(0);
  p.y = y.value_or(0);
  if (z) {
    // The stored height lies 100 below the shown one; it must fit the 32-bit field too.
    if (*z < INT32_MIN + kImmoShownHeightOffset) {
      messages.Warn(NumberFieldMessage("Z", f.z, "die Zahl ist zu groß für eine Anlage."));
      return std::nullopt;
    }
    // Typed 1 m arrives as 100 units and is stored as 0; typed 0 m is stored as -100.
    p.z = StoredImmoZ(*z);
  }
  // Typed 90 becomes about 1.5708. Without a text p.angle is not assigned, which keeps "no heading
  // given" apart from a typed 0.
  if (winkel) p.angle = *winkel * kRadiansPerDegree;
  // Only changing and inserting store the new name.
  if ((p.mode == ImmoMode::kChange || p.mode == ImmoMode::kInsert) && !NameFits(p.newName, messages))
    return std::nullopt;
  return p;
}

PageResult ApplyImmoPage(const ImmoFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings) {
  // Removing duplicates is an operation of its own, so a missing mode is refused only when that
  // box is not ticked either.
  if (fields.mode == ImmoMode::kNone && !fields.doppelteLoeschen) {
    messages.Choice("Bitte Operation auswählen!");
    return {};
  }
  if ((fields.mode == ImmoMode::kChange || fields.mode == ImmoMode::kDelete) && fields.immobilie.empty()) {
    messages.Warn(fields.mode == ImmoMode::kChange
                      ? "Welche Immobilie soll geändert werden? Bitte ihren Namen bei \"Immobilie:\" angeben!\n"
                      : "Welche Immobilie soll gelöscht werden? Bitte ihren Namen bei \"Immobilie:\" angeben!\n");
    return {};
  }
  if (fields.mode == ImmoMode::kInsert && fields.neu.empty()) {
    messages.Warn("Welche Immobilie soll eingefügt werden? Bitte ihren Namen bei \"Neu:\" angeben!\n");
    return {};
  }
  const auto params = ToImmoParams(fields, messages);
  if (!params) return {};
  // The result of EditImmos decides whether the cycle goes on to save. The lambda may capture by
  // reference because RunPageOperation calls it before returning.
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return EditImmos(doc, *params, messages); }, settings);
}

// The fields are written only once a model has been found, so each earlier return leaves them
// untouched.
ExactImmoResult FetchExactImmoPage(ImmoFields& fields, const std::string& layoutPath, Messages& messages) {
  std::optional<int32_t> x, y;
  if (!ReadMetresField(fields.x, "X", x, messages) || !ReadMetresField(fields.y, "Y", y, messages))
    return ExactImmoResult::kFailed;
  AnlageDoc doc;
  if (!LoadPageLayout(doc, layoutPath, messages)) return ExactImmoResult::kFailed;
  const auto i = FetchExactImmo(doc, fields.immobilie, x.value_or(0), y.value_or(0));
  if (!i) return ExactImmoResult::kNoMatch;
  const ImmoRec& m = doc.immos[*i];
  fields.nr = fmt::format("{}", m.id);
  fields.x = FormatFixed(m.pos.x * 0.01, 2);
  fields.y = FormatFixed(m.pos.y * 0.01, 2);
  // Reverses the stored height offset: a stored z of -100 is shown as 0.00.
  fields.z = FormatFixed(m.pos.z * 0.01 + 1, 2);
  // atan2 needs no unit vector and gives angles from -180 to 180 degrees, so a model facing along
  // negative y shows -90.00, not 270.00.
  fields.winkel =
      FormatFixed(std::atan2(static_cast<double>(m.dir.y), static_cast<double>(m.dir.x)) * kDegreesPerRadian, 2);
  fields.laenge = FormatFixed(m.length * 0.01, 2);
  fields.breite = FormatFixed(m.width * 0.01, 2);
  // Filled only when empty, so a name the user typed keeps its spelling.
  if (fields.immobilie.empty()) fields.immobilie = m.name;
  return ExactImmoResult::kFilled;
}

std::optional<std::vector<std::string>> ListImmoNames(const std::string& layoutPath, Messages& messages) {
  AnlageDoc doc;
  if (!LoadPageLayout(doc, layoutPath, messages)) return std::nullopt;
  std::vector<std::string> names;
  // The set holds views of the names inside doc.immos, so the document must outlive it and its
  // records must not change during the loop. The returned list gets its own copies.
  std::unordered_set<std::string_view, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual> seen;
  for (const ImmoRec& m : doc.immos)
    if (m.id != 0 && seen.insert(m.name).second) names.push_back(m.name.str());
  std::stable_sort(names.begin(), names.end(), LessIgnoreAsciiCase);
  return names;
}

std::optional<std::string> ModelChooserStart(Messages& messages) {
  const auto host = HostInstallDir();
  if (!host) {
    messages.Warn(WithHostDirHint("UBEK nicht richtig installiert!"));
    return std::nullopt;
  }
  // Without a "Modelle" folder the chooser starts from the host folder itself, with no file
  // pattern.
  if (const auto folder = ResolveHostFile(*host, "Modelle")) return Utf8FromPath(*folder / "*.mod");
  return *host;
}

// Only the last extension is dropped: "haus.v2.mod" gives "haus.v2".
std::string ModelNameFromFile(const std::string& nativePath) { return Utf8FromPath(PathFromUtf8(nativePath).stem()); }

// Paths are UTF-8 while the page's texts are Windows-1252, hence the conversion. The length is not
// checked here; ToImmoParams does that when the name is used.
bool TakeChosenModelFile(ImmoFields& fields, const std::string& chosenPath, Messages& messages) {
  const std::string name = ModelNameFromFile(chosenPath);
  std::optional<std::string> cp1252 = Utf8ToCp1252(name);
  if (!cp1252) {
    messages.Warn(
        fmt::format("Der Name „{}“ enthält ein Zeichen, das Windows-1252 nicht darstellen kann.\n", ShownPath(name)));
    return false;
  }
  fields.neu = std::move(*cp1252);
  return true;
}

// One model needs its own sentence because the German wording differs in the singular. The caller
// asks only when the count is above 0.
std::string DeleteAllImmosQuestion(size_t count) {
  return count == 1 ? std::string("Die Liste enthält keine Immobilien. Die eine Immobilie löschen?")
                    : fmt::format("Die Liste enthält keine Immobilien. Alle {} Immobilien löschen?", count);
}

std::string ProposedListPath(const std::string& layoutPath) {
  return Utf8FromPath(PathFromUtf8(layoutPath).replace_extension(".txt"));
}

// The layout is loaded before the dialog opens, so the user is not asked for a file name when
// there is nothing to export.
bool ExportImmoListPage(const std::string& layoutPath, const ListFileChoice& choose, Messages& messages,
                        const CycleSettings& settings) {
  AnlageDoc doc;
  if (!LoadPageLayout(doc, layoutPath, messages)) return false;
  const auto path = choose(ProposedListPath(layoutPath));
  if (!path || path->empty()) return false;
  // Picked by mistake in the dialog, or typed: a list written over a layout would take it
  // without a backup.
  std::error_code ec;
  // The second test recognises the current layout under another path, such as a link, even if the
  // scan does not take it for a layout. With ec, a list file that does not exist yet gives false
  // instead of an exception.
  if (IsLayoutFile(*path) || std::filesystem::equivalent(PathFromUtf8(*path), PathFromUtf8(layoutPath), ec)) {
    messages.Warn(fmt::format(
        "{} ist eine Anlage und wird nicht mit der Immobilienliste überschrieben! Die Liste wurde nicht gespeichert; "
        "bitte eine Datei mit der Endung .txt oder .csv wählen.\n",
        ShownPath(*path)));
    return false;
  }
  // The chosen file name decides the separator. The whole text is built before the target is
  // replaced.
  const std::string text = FormatImmoList(doc, ImmoListSeparator(*path));
  ReplaceOptions options;
  options.calls = settings.calls;
  options.dryRun = settings.dryRun;
  const FileError written = ReplaceFile(
      PathFromUtf8(*path),
      [&text](ByteSink& sink) { return sink.Put(reinterpret_cast<const uint8_t*>(text.data()), text.size()); },
      options);
  if (written == FileError::kNone) {
    messages.Info("Immobilienliste wurde erstellt.");
    return true;
  }
  messages.Warn(WriteFailedText(written, *path, WrittenFile::kList));
  return false;
}

bool ImportImmoListPage(const std::string& layoutPath, const ListFileChoice& choose, Messages& messages,
                        const CycleSettings& settings) {
  // Lives outside the lambda because the closing message needs the number after the save, when the
  // parsed list is gone.
  size_t renumbered = 0;
  const PageResult done = RunPageOperation(
      layoutPath, messages,
      [&](AnlageDoc& doc) {
        // The dialog opens inside the cycle, so the transaction on the layout stays open while the
        // user chooses. Cancelling returns false, which ends the cycle before anything is written.
        const auto path = choose(ProposedListPath(layoutPath));
        if (!path || path->empty()) return false;
        std::vector<uint8_t> bytes;
        switch (ReadWholeFile(PathFromUtf8(*path), bytes)) {
          case FileError::kNone:
            break;
          case FileError::kReadFailed:
            messages.Warn(ReadFailedText(*path));
            return false;
          default:
            messages.Warn(fmt::format("Datei {} kann nicht geöffnet werden!", ShownPath(*path)));
            return false;
        }
        // Parsing finishes before doc is modified, so a rejected list leaves the loaded records as
        // they were.
        auto list = ParseImmoList(bytes, *path, doc, messages);
        if (!list) return false;
        if (list->immos.empty()) {
          // A list that ends inside its header line changes nothing. One that only has its
          // header deletes every placed model: asked first, unless there is none.
          if (!list->headerEnded) return false;
          // With no live model left there is nothing to lose, and the import goes on without a
          // question.
          const size_t live = LiveImmoCount(doc);
          if (live > 0 && !messages.Ask(DeleteAllImmosQuestion(live))) return false;
        }
        // Must come before the assignment below: it needs the old records still in doc as well as
        // the new rows in the list.
        KeepUnchangedDirections(doc, *list);
        // Bridge and buffer-stop models go with the rest; the list brings them back, and they
        // are attached to their elements afresh.
        doc.immos = std::move(list->immos);
        doc.LinkAttachedImmos();
        renumbered = list->renumbered;
        return true;
      },
      settings);
  // The success message waits for the commit; a failed save has already been reported by the
  // cycle.
  if (!done) return false;
  std::string text = "Immobilienliste wurde eingelesen.";
  if (renumbered == 1)
    text += "\n1 Zeile hatte keine eindeutige Nr. und hat eine neue erhalten.";
  else if (renumbered > 1)
    text += fmt::format("\n{} Zeilen hatten keine eindeutige Nr. und haben eine neue erhalten.", renumbered);
  messages.Info(text);
  return true;
}

}  // namespace nahtstein
