/*
 * Turns the texts of the vehicle page into checked parameters and runs the edit through the shared
 * load, change and save cycle. Conversion and checks come first, so that refused input ends the
 * run before the layout is loaded. The fill functions go the other way, from a layout or a model
 * file into the same text fields, and assign nothing until all that can fail is behind them. Names
 * stay in Windows-1252 within the fields and are converted where they meet UTF-8 paths.
 */
#include "pages/roll_page.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "operations/rol_exact_values.h"
#include "pages/failure_text.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole number within [lo, hi]: digits with an optional sign, nothing else.
std::optional<int64_t> WholeNumber(std::string_view text, int64_t lo, int64_t hi) {
  std::string_view s = Trimmed(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Counted without the sign but with leading zeros. The limit also keeps the casts and the
  // negation below from overflowing, as 12 digits lie far within int64_t.
  if (s.empty() || s.size() > 12) return std::nullopt;  // 12 digits are beyond every range here
  uint64_t magnitude = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  // Text left over after the digits refuses the whole: "12a" stops at the a. A second sign, as in
  // "+-5", fails too, because from_chars takes no minus for an unsigned type.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  // The signed value is tested, so "-5" fails a range that starts at 0, while "-0" passes as 0.
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// Both ends belong to the range; int64_t holds the limits of uint32_t and int32_t alike.
struct Range {
  int64_t lo, hi;
};

Range RangeOf(RollNumberKind kind) {
  switch (kind) {
    case RollNumberKind::kUnsigned:
      return {0, std::numeric_limits<uint32_t>::max()};
    case RollNumberKind::kSigned:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // Leaves the switch for the last return: no negative mass, and nothing above what int32_t
    // holds.
    case RollNumberKind::kMass:
      break;
  }
  return {0, std::numeric_limits<int32_t>::max()};
}

std::string_view WithoutColon(std::string_view label) {
  if (!label.empty() && label.back() == ':') label.remove_suffix(1);
  return label;
}

// Case-insensitive order as the sorted combo boxes show their items; equal names keep
// their order.
void SortForList(std::vector<std::string>& items) { std::stable_sort(items.begin(), items.end(), LessIgnoreAsciiCase); }

std::optional<AnlageDoc> LoadForPage(const std::string& path, Messages& messages) {
  // Built in place, so that the load fills the very document that is handed back.
  std::optional<AnlageDoc> doc(std::in_place);
  if (!LoadPageLayout(*doc, path, messages)) return std::nullopt;
  return doc;
}

}  // namespace

std::optional<RollParams> ToRollParams(const RollFields& f, Messages& messages) {
  std::optional<int64_t> values[kRollValueFields.size()];
  for (size_t i = 0; i < kRollValueFields.size(); ++i) {
    const RollValueField& field = kRollValueFields[i];
    // Leaves values[i] unset, which becomes an empty optional in the parameters. A text of blanks
    // alone is not empty: WholeNumber finds no digits in it and it is refused.
    if ((f.*field.text).empty()) continue;
    const Range range = RangeOf(field.kind);
    const std::optional<int64_t> v = WholeNumber(f.*field.text, range.lo, range.hi);
    if (!v) {
      messages.Warn(fmt::format("Das Feld „{}“ braucht eine ganze Zahl von {} bis {}.", WithoutColon(field.label),
                                range.lo, range.hi));
      return std::nullopt;
    }
    values[i] = v;
  }
  // The second argument only names the target type. The cast loses nothing, because each value was
  // already held to the range of its field's kind, which fits the type asked for below.
  const auto as = [&values]<typename T>(size_t i, T) -> std::optional<T> {
    if (!values[i]) return std::nullopt;
    return static_cast<T>(*values[i]);
  };
  RollParams p;
  p.mode = f.mode;
  p.oldName = f.oldName;
  p.oldRolFile = f.oldRolFile;
  p.newName = f.newName;
  p.newRolFile = f.newRolFile;
  // The indexes follow the order of kRollValueFields. A field moved there must be moved here as
  // well, or its value lands in another parameter.
  p.wheelbase = as(0, uint32_t{});
  p.overhangFront = as(1, int32_t{});
  p.overhangRear = as(2, int32_t{});
  p.mass = as(3, int32_t{});
  p.driveForce = as(4, uint32_t{});
  p.brakeForce = as(5, uint32_t{});
  p.friction = as(6, uint32_t{});
  return p;
}

PageResult ApplyRollPage(const RollFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings) {
  const std::optional<RollParams> params = ToRollParams(fields, messages);
  if (!params || !CheckRollParams(*params, messages)) return {};
  // The change refers to it, so it has to live until RunPageOperation returns.
  HostRollDataSheets sheets;
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return ApplyRollOperation(doc, *params, sheets, messages); },
      settings);
}

bool ExactValuesFromLayout(RollFields& fields, const std::string& layoutPath, Messages& messages) {
  std::optional<AnlageDoc> doc = LoadForPage(layoutPath, messages);
  if (!doc) return false;
  // Records with id 0 are passed over, as in the two lists below. Where several vehicles share the
  // name, the first in record order wins.
  const auto it = std::find_if(doc->rolls.begin(), doc->rolls.end(), [&](const RollRec& r) {
    return r.id != 0 && EqualsIgnoreAsciiCase(r.name, fields.oldName);
  });
  if (it == doc->rolls.end()) {
    messages.Warn(RollNotFoundMessage(fields.oldName));
    return false;
  }
  const RollRec& r = *it;
  // A negative value gets its minus sign here even for an unsigned field; ToRollParams refuses
  // that text until it is edited or cleared.
  const auto rounded = [](float v) { return fmt::format("{}", RoundHalfAway(v)); };
  fields.brakeForce = rounded(r.brakeForce);
  fields.driveForce = rounded(r.driveForce);
  fields.wheelbase = rounded(r.wheelbase);
  fields.friction = rounded(r.friction);
  fields.overhangRear = rounded(r.overhangRear);
  fields.overhangFront = rounded(r.overhangFront);
  fields.mass = fmt::format("{}", r.mass);
  // Both file texts get the same name, so the new one starts out as no change; newName keeps what
  // was typed.
  fields.oldRolFile = r.rolFile;
  fields.newRolFile = r.rolFile;
  return true;
}

bool FillFromRolFile(RollFields& fields, Messages& messages) {
  const std::optional<RolFile> rol = ReadHostRolFile(fields.newRolFile, fields.oldRolFile, messages);
  if (!rol) {
    messages.Warn(WithHostDirHint(kHostNotInstalled));
    return false;
  }
  TellRolFile(*rol, messages);
  // TellRolFile has run by now for complete and incomplete files alike. Only a complete one
  // reaches the fields, so they are never filled in part.
  if (!rol->complete()) return false;
  const RolExactValues values = ExactValuesOf(rol->data);
  fields.wheelbase = fmt::format("{}", values.wheelbase);
  fields.overhangFront = fmt::format("{}", values.overhangFront);
  fields.overhangRear = fmt::format("{}", values.overhangRear);
  fields.mass = fmt::format("{}", values.mass);
  fields.driveForce = fmt::format("{}", values.driveForce);
  fields.brakeForce = fmt::format("{}", values.brakeForce);
  fields.friction = fmt::format("{}", values.friction);
  return true;
}

// The five flags stand in the order of RollEnabling: oldName, newName, oldRolFile, newRolFile,
// browse. So kChangeOne closes only oldRolFile, and kChangeAll closes both names. A new mode needs
// its own case, or it falls to the last return and enables everything.
RollEnabling RollControlsEnabled(RollMode mode) {
  switch (mode) {
    case RollMode::kNone:
      return {};
    case RollMode::kChangeOne:
      return {true, true, false, true, true};
    case RollMode::kDeleteOne:
      return {true, false, false, false, false};
    case RollMode::kChangeAll:
      return {false, false, true, true, true};
    case RollMode::kDeleteAll:
      return {false, false, true, false, false};
    case RollMode::kTurn:
      return {true, false, false, false, false};
  }
  return {};
}

std::optional<std::string> RolFileBrowseStart(const RollFields& fields, Messages& messages) {
  const std::optional<std::string> host = HostInstallDir();
  if (!host) {
    messages.Warn(WithHostDirHint(kHostNotInstalled));
    return std::nullopt;
  }
  const std::string name = fields.oldRolFile.empty() ? std::string("*.rol") : Cp1252ToUtf8(fields.oldRolFile);
  if (!fields.oldRolFile.empty())
    if (auto file = ResolveHostFile(*host, "Rollmaterial/" + name)) return Utf8FromPath(file->make_preferred());
  // Reached when no old file is stored or it was not found. The path is then put together from the
  // folder and a name, and need not exist.
  const auto folder = ResolveHostFile(*host, "Rollmaterial");
  const std::filesystem::path base = folder ? *folder : PathFromUtf8(*host) / "Rollmaterial";
  // A stored name may carry Windows folders; the chooser gets the last part only.
  const std::string_view part = std::string_view(name).substr(name.find_last_of("\\/") + 1);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so part is the whole
  // name; for "A\B.rol" it is "B.rol".
  return Utf8FromPath((base / PathFromUtf8(part)).make_preferred());
}

bool TakeChosenRolFile(RollFields& fields, const std::string& utf8Path, Messages& messages) {
  const std::string fileName = Utf8FromPath(PathFromUtf8(utf8Path).filename());
  if (fileName.empty()) return false;
  // Converted before the field is assigned, so that a name that does not fit leaves the earlier
  // text in place.
  std::optional<std::string> cp1252 = Utf8ToCp1252(fileName);
  if (!cp1252) {
    messages.Warn(fmt::format("Der Dateiname „{}“ enthält ein Zeichen, das Windows-1252 nicht darstellen kann.",
                              ShownPath(fileName)));
    return false;
  }
  fields.newRolFile = std::move(*cp1252);
  return true;
}

std::optional<std::vector<std::string>> FillNameList(const std::string& layoutPath, Messages& messages) {
  std::optional<AnlageDoc> doc = LoadForPage(layoutPath, messages);
  if (!doc) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(doc->rolls.size());
  for (const RollRec& r : doc->rolls)
    if (r.id != 0) names.push_back(r.name);
  SortForList(names);
  return names;
}

std::optional<std::vector<std::string>> FillRolFileList(const std::string& layoutPath, Messages& messages) {
  std::optional<AnlageDoc> doc = LoadForPage(layoutPath, messages);
  if (!doc) return std::nullopt;
  std::vector<std::string> files;
  // Holds views, not copies, so doc must stay alive and its records unchanged while the set is in
  // use. With "A.rol" followed by "a.rol" the second insert fails and only "A.rol" is listed.
  std::unordered_set<std::string_view, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual> seen;
  for (const RollRec& r : doc->rolls)
    if (r.id != 0 && seen.insert(r.rolFile).second) files.push_back(r.rolFile.str());
  // Sorting comes after the duplicates are gone, so that record order decides which spelling
  // stays.
  SortForList(files);
  return files;
}

}  // namespace nahtstein
