#include "pages/edit_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "document/anlage_doc.h"
#include "operations/parallel.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/ini_file.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"

namespace nahtstein {

WorkParams ToWorkParams(const WorkFields& f) {
  WorkParams p;
  p.ramp = f.rampe;
  p.rampSpec.z1 = MetresTextToUnits(f.z1);
  p.rampSpec.hasZ1 = !f.z1.empty();
  p.rampSpec.z2 = MetresTextToUnits(f.z2);
  p.rampSpec.hasZ2 = !f.z2.empty();
  p.rampSpec.slope = ParseCDouble(f.steigung) * 0.01;
  p.rampSpec.hasSlope = !f.steigung.empty();
  p.parallel = f.parallelgleis;
  const float abstand = static_cast<float>(ParseCDouble(f.abstand));
  const float units = abstand * 100.0f;
  p.distance = SaturatingTruncToInt32(units);
  p.reverseCopy = f.umkehren;
  p.dropSwitches = f.weichenLoeschen;
  p.reverseStrand = f.strangUmkehren;
  p.styleMode = f.styleMode;
  for (size_t i = 0; i < kStyleBoxes.size(); ++i) p.styleFilter.flags[kStyleBoxes[i].flag] = f.styleBoxes[i];
  p.styleFilter.flags[kCustomStyleFlag] = f.customStyle;
  p.styleFilter.customStyle = ParseCInt(f.customStyleText);
  p.targetStyle = ParseCInt(f.targetStyleText);
  p.removeUnneededSwitches = f.nichtBenoetigteWeichen;
  p.markerAction = f.markerAction;
  return p;
}

bool ApplyWork(const WorkParams& p, const MarkerSpec& markers, AnlageDoc& doc, Messages& messages) {
  if (p.ramp && !ApplyRamp(doc, p.rampSpec, markers, messages)) return false;
  if (p.parallel && !ParallelStrand(doc, p.distance, p.reverseCopy, p.dropSwitches, markers, messages)) return false;
  if (p.reverseStrand && !ReverseStrand(doc, markers, messages)) return false;
  if (p.styleMode != kStyleNothing) {
    if (!ConvertStyle(p.styleFilter, p.targetStyle, doc, p.styleMode, markers, messages)) return false;
    if (p.removeUnneededSwitches && !RemoveUnneededSwitches(doc, p.styleMode, markers, messages)) return false;
  }
  if (p.markerAction >= 0) MarkerAction(doc, p.markerAction);
  return true;
}

PageResult ApplyWorkPage(const WorkFields& fields, const MarkerSpec& markers, const std::string& layoutPath,
                         Messages& messages, const CycleSettings& settings) {
  const WorkParams params = ToWorkParams(fields);
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return ApplyWork(params, markers, doc, messages); }, settings);
}

namespace {

// "Gleis<number>..." with the number directly after the prefix, as the host names its
// style files; the rest of the name is not looked at.
std::optional<int16_t> StyleNumberOf(std::string_view fileName) {
  constexpr std::string_view kPrefix = "Gleis";
  if (!fileName.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = fileName.substr(kPrefix.size());
  size_t digits = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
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
    const auto at = std::upper_bound(list.begin(), list.end(), entry.number,
                                     [](int16_t n, const TrackStyleEntry& e) { return n < e.number; });
    list.insert(at, std::move(entry));
  }
  return list;
}

std::vector<std::string> TargetStyleItems(const std::vector<TrackStyleEntry>& styles) {
  std::vector<std::string> items;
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
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace nahtstein
