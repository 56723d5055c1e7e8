/*
 * Carries out the edit page's work on a layout and lists the track styles to choose from.
 * ToWorkParams checks the typed fields before a layout is loaded; ApplyWork then runs the
 * switched-on steps in a fixed order on one document, so a later step works on what the earlier
 * ones left. Style lists come from the host's style files, with built-in items as fallback, or
 * from the styles the layout itself uses. The text TargetStyleItems makes for a style has the form
 * ReadStyleField takes apart again.
 */
#include "pages/edit_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "document/anlage_doc.h"
#include "operations/parallel.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/ini_file.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// A style number as the combos hold it: a whole number, in "nach:" optionally followed by a
// blank and the style's name ("  12 Kanal"); an empty text is style 0.
bool ReadStyleField(const std::string& text, std::string_view label, bool withName, int32_t& style,
                    Messages& messages) {
  std::string_view number = text;
  if (withName) {
    const size_t first = number.find_first_not_of(" \t");
    // Leading blanks are stepped over before looking for the end of the number, because list items
    // are padded to four places. For "  12 Kanal" first is 2 and blank is 4, which leaves "  12".
    const size_t blank = first == std::string_view::npos ? first : number.find_first_of(" \t", first);
    if (blank != std::string_view::npos) number = number.substr(0, blank);
  }
  const std::optional<int32_t> value = ReadTypedWholeNumber(number);
  if (!text.empty() && !value) {
    messages.Warn(NumberFieldMessage(label, text, NumberFieldProblem(number, NumberField::kWhole).value_or("")));
    return false;
  }
  style = value.value_or(0);
  return true;
}

}  // namespace

std::optional<WorkParams> ToWorkParams(const WorkFields& f, Messages& messages) {
  WorkParams p;
  p.ramp = f.rampe;
  // Fields are read only for a group that is switched on, so a bad text in a group left off stops
  // nothing.
  if (f.rampe) {
    std::optional<int32_t> z1, z2;
    std::optional<double> steigung;
    if (!ReadMetresField(f.z1, "Z1", z1, messages) || !ReadMetresField(f.z2, "Z2", z2, messages) ||
        !ReadNumberField(f.steigung, "Steigung", NumberField::kPercent, steigung, messages))
      return std::nullopt;
    // With nothing given the whole strand would be laid at height 0.
    if (!z1 && !z2 && !steigung) {
      messages.Warn("Rampe: bitte „Z1“, „Z2“ oder „Steigung“ angeben!\n");
      return std::nullopt;
    }
    // The flags tell a typed 0 from an empty field, since both pass 0 as the value. Steigung is a
    // percentage: 2.5 is handed on as 0.025.
    p.rampSpec = {z1.value_or(0),      z2.value_or(0), z1.has_value(), z2.has_value(), steigung.value_or(0.0) * 0.01,
                  steigung.has_value()};
  }
  p.parallel = f.parallelgleis;
  if (f.parallelgleis) {
    std::optional<int32_t> abstand;
    if (!ReadMetresField(f.abstand, "Abstand", abstand, messages)) return std::nullopt;
    // At distance 0 the copy would lie exactly on the strand.
    if (abstand.value_or(0) == 0) {
      messages.Warn("Parallelgleis: bitte bei „Abstand“ einen Abstand in Metern angeben, der nicht 0 ist!\n");
      return std::nullopt;
    }
    // There is a value here, since the test above turns away an empty field as well as 0. A
    // negative distance is passed on as it is.
    p.distance = *abstand;
  }
  p.reverseCopy = f.umkehren;
  p.dropSwitches = f.weichenLoeschen;
  p.reverseStrand = f.strangUmkehren;
  p.styleMode = f.styleMode;
  // Boxes are matched by their position in kStyleBoxes but stored under the flag named there, so
  // the two orders may differ.
  for (size_t i = 0; i < kStyleBoxes.size(); ++i) p.styleFilter.flags[kStyleBoxes[i].flag] = f.styleBoxes[i];
  p.styleFilter.flags[kCustomStyleFlag] = f.customStyle;
  if (f.styleMode != kStyleNothing) {
    if (f.customStyle && !ReadStyleField(f.customStyleText, "Gleisstil", false, p.styleFilter.customStyle, messages))
      return std::nullopt;
    if (!ReadStyleField(f.targetStyleText, "nach", true, p.targetStyle, messages)) return std::nullopt;
  }
  p.removeUnneededSwitches = f.nichtBenoetigteWeichen;
  p.markerAction = f.markerAction;
  return p;
}

bool ApplyWork(const WorkParams& p, const MarkerSpec& markers, AnlageDoc& doc, Messages& messages) {
  // The parallel track is made after the ramp is laid and before the strand is reversed, so
  // changing the order changes the result. A failure ends the work without undoing earlier steps
  // here, so the document must not be saved after false.
  if (p.ramp && !ApplyRamp(doc, p.rampSpec, markers, messages)) return false;
  if (p.parallel && !ParallelStrand(doc, p.distance, p.reverseCopy, p.dropSwitches, markers, messages)) return false;
  if (p.reverseStrand && !ReverseStrand(doc, markers, messages)) return false;
  if (p.styleMode != kStyleNothing) {
    if (!ConvertStyle(p.styleFilter, p.targetStyle, doc, p.styleMode, markers, messages)) return false;
    // Runs after the style change and with the same mode; with kStyleNothing it is skipped even
    // when ticked.
    if (p.removeUnneededSwitches && !RemoveUnneededSwitches(doc, p.styleMode, markers, messages)) return false;
  }
  // Comes after the steps that are given the markers. An action starts at 0; a negative value
  // means none.
  if (p.markerAction >= 0) MarkerAction(doc, p.markerAction);
  return true;
}

PageResult ApplyWorkPage(const WorkFields& fields, const MarkerSpec& markers, const std::string& layoutPath,
                         Messages& messages, const CycleSettings& settings) {
  const std::optional<WorkParams> params = ToWorkParams(fields, messages);
  if (!params) return {};
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return ApplyWork(*params, markers, doc, messages); }, settings);
}

namespace {

// "Gleis<number>..." with the number directly after the prefix, as the host names its
// style files; the rest of the name is not looked at.
std::optional<int16_t> StyleNumberOf(std::string_view fileName) {
  constexpr std::string_view kPrefix = "Gleis";
  if (!fileName.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = fileName.substr(kPrefix.size());
  size_t digits = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
  // A digit must follow the prefix or its sign: in "Gleis-5.ini" the 5 is tested, while
  // "Gleise.ini" names no style.
  if (digits >= rest.size() || rest[digits] < '0' || rest[digits] > '9') return std::nullopt;
  return static_cast<int16_t>(ParseCInt(rest));
}

}  // namespace

std::vector<TrackStyleEntry> BuildTrackStyleList(const std::optional<std::string>& hostDir, Messages* messages) {
  std::vector<TrackStyleEntry> list;
  if (!hostDir) return list;
  for (const std::filesystem::path& file : ListHostFiles(*hostDir, "Gleise", "gleis*.ini")) {
    const std::optional<int16_t> number = StyleNumberOf(Utf8FromPath(file.filename()));
    if (!number) continue;
    IniReadOptions options;
    options.messages = messages;
    TrackStyleEntry entry{*number, ReadIniValue(file, "Gleis", "Name", options)};
    // Keeps the list sorted by number while it grows. A repeated number goes behind the earlier
    // one, so equal numbers stay in the order the files were listed.
    const auto at = std::upper_bound(list.begin(), list.end(), entry.number,
                                     [](int16_t n, const TrackStyleEntry& e) { return n < e.number; });
    list.insert(at, std::move(entry));
  }
  return list;
}

std::vector<std::string> TargetStyleItems(const std::vector<TrackStyleEntry>& styles) {
  std::vector<std::string> items;
  // Holds without a host folder and also when no file there gave a number.
  if (styles.empty()) {
    items.assign(kBuiltInTargetStyles.begin(), kBuiltInTargetStyles.end());
    return items;
  }
  for (const TrackStyleEntry& e : styles)
    items.push_back(e.name ? fmt::format("{:4d} {}", e.number, *e.name) : fmt::format("{:4d}", e.number));
  return items;
}

std::optional<std::vector<std::string>> StylesInLayout(const std::string& layoutPath, Messages& messages) {
  AnlageDoc doc;
  if (!LoadPageLayout(doc, layoutPath, messages)) return std::nullopt;
  std::vector<std::string> items;
  std::unordered_set<int32_t> seen;
  for (const GleisRec& t : doc.tracks)
    if (seen.insert(t.style).second) items.push_back(fmt::format("{:03d}", t.style));
  // Padding to three digits makes text order the same as number order from 0 to 999: "007" comes
  // before "012".
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace nahtstein
