/*
 * Builds the lists the page's combos show and applies the page's choices to a layout document. The
 * host's buffer-stop titles are gathered in a BufferStopCatalog that the caller keeps; it has to
 * be filled beforehand through BufferStopComboItems or FillBufferStopCatalog, since ApplyKonv only
 * reads it. ApplyKonvPage runs ApplyKonv inside the page cycle. LayoutModelTitles and
 * TrackValuesFromLayout each load a document of their own and only read it, so they show what the
 * file holds.
 */
#include "pages/convert_page.h"

#include <algorithm>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "geometry/track_shape.h"
#include "operations/convert.h"
#include "operations/strand.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

std::optional<std::vector<std::string>> HostBufferStopTitles() {
  const std::optional<std::string> host = HostInstallDir();
  // None differs from an empty list: it tells FillBufferStopCatalog that no folder was looked at,
  // so searched stays as it was.
  if (!host) return std::nullopt;
  std::vector<std::string> titles;
  for (const std::filesystem::path& file : ListHostFiles(*host, "Prellbock", "*.mod")) {
    std::optional<std::string> cp1252 = Utf8ToCp1252(Utf8FromPath(file.filename()));
    if (cp1252) titles.push_back(BaseName(*cp1252));
  }
  return titles;
}

bool FillBufferStopCatalog(BufferStopCatalog& catalog) {
  // Titles once found are kept and the folder is not listed again, so none is added twice. A
  // catalog still empty is tried again at each call.
  if (catalog.Empty()) {
    if (std::optional<std::vector<std::string>> titles = HostBufferStopTitles()) {
      // Set even when the list is empty, so that ApplyKonv then refuses a typed title instead of
      // letting it pass.
      catalog.searched = true;
      for (const std::string& title : *titles) {
        catalog.titles.push_back(title);
        catalog.models.Add(title);
      }
    }
  }
  return !catalog.Empty();
}

std::optional<std::vector<std::string>> BufferStopComboItems(BufferStopCatalog& catalog) {
  if (catalog.Empty() && !HostInstallDir()) return std::nullopt;
  if (!FillBufferStopCatalog(catalog)) return std::vector<std::string>{};
  std::vector<std::string> sorted = catalog.titles;
  SortComboItems(sorted);
  // Inserted after sorting, so it stands at index 0 whatever the titles are.
  sorted.insert(sorted.begin(), std::string());
  return sorted;
}

bool ApplyKonv(const KonvParams& params, const BufferStopCatalog& bufferStops, const MarkerSpec& spec, AnlageDoc& doc,
               Messages& messages) {
  // A typed buffer-stop title must name one of the host's models: a placed model naming a
  // file that does not exist would stand in the layout. Without the host folder there is
  // nothing to look in.
  const std::string& stop = params.bufferStopTitle;
  if (!stop.empty() && (bufferStops.searched || !bufferStops.Empty()) && !bufferStops.models.Contains(stop)) {
    messages.Warn(BufferStopNotFoundMessage(stop));
    return false;
  }
  // Comes after the title check, so a refused title leaves the document untouched.
  ResolveLinks(doc);
  const int mode = params.useMarker ? kConvertStrand : kConvertLayout;
  bool ok = true;
  switch (params.conversion) {
    case kKonvToImmo:
      ok = ConvertModelsToImmos(doc, mode, params.modelName, spec, messages);
      break;
    case kKonvToTrack:
      ok = ConvertModelsToTrack(doc, mode, params.modelName, spec, messages);
      break;
    case kKonvBufferStopModels:
      ok = ConvertBufferStopModels(doc, mode, params.modelName, bufferStops.models, spec, messages);
      break;
    // With no selection or the empty item ok stays true, so buffer stops can still be added on
    // their own.
    default:
      break;
  }
  if (!ok) return false;
  if (!params.bufferStopTitle.empty()) return AddBufferStops(doc, mode, params.bufferStopTitle, spec, messages);
  return true;
}

PageResult ApplyKonvPage(const KonvParams& params, const BufferStopCatalog& bufferStops, const MarkerSpec& spec,
                         const std::string& layoutPath, Messages& messages, const CycleSettings& settings) {
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return ApplyKonv(params, bufferStops, spec, doc, messages); },
      settings);
}

void SortComboItems(std::vector<std::string>& items) {
  std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    if (LessIgnoreAsciiCase(a, b)) return true;
    // Bytes decide only when neither text is less than the other ignoring case: "ABC" and "abc"
    // tie there, then 'A' (65) before 'a' (97) puts "ABC" first.
    return !LessIgnoreAsciiCase(b, a) && a < b;
  });
}

std::optional<std::vector<std::string>> LayoutModelTitles(const std::string& layoutPath, Messages& messages) {
  AnlageDoc doc;
  if (!LoadPageLayout(doc, layoutPath, messages)) return std::nullopt;
  StringSet seen;
  std::vector<std::string> titles;
  for (const GleisRec& t : doc.tracks) {
    if (!t.model() || seen.Contains(*t.model())) continue;
    seen.Add(*t.model());
    titles.emplace_back(ModelTitle(*t.model()));
  }
  SortComboItems(titles);
  return titles;
}

KonvTrackValues TrackValues(const AnlageDoc& doc, size_t track) {
  const GleisRec& t = doc.tracks[track];
  KonvTrackValues v;
  v.lengthText = FormatFixed(TrackLength(t) * 0.01, 3);
  // One to four ends give index 0 to 3, so 3 ends select "Weiche"; 0 or 5 ends give -1, which
  // keeps the index inside the list.
  v.kindIndex = t.endCount >= 1 && t.endCount <= static_cast<int>(kKonvKindItems.size()) ? t.endCount - 1 : -1;
  return v;
}

KonvTrackLookup TrackValuesFromLayout(const std::string& layoutPath, std::string_view nrText, Messages& messages) {
  KonvTrackLookup lookup;
  if (nrText.empty()) {
    messages.Warn("Bitte bei „Nr.“ die Nummer eines Gleises eingeben.\n");
    return lookup;
  }
  std::optional<int32_t> nr;
  if (!ReadWholeField(nrText, "Nr.", nr, messages)) return lookup;
  AnlageDoc doc;
  // A layout that stopped loading half-way would show values of a half-read element.
  if (!LoadPageLayout(doc, layoutPath, messages)) return lookup;
  // Set before the search, so a number that is not found still tells the caller that the layout
  // was read.
  lookup.layoutOk = true;
  // Ids are 1..65535; another number names no element rather than wrapping onto one.
  std::optional<size_t> found;
  // The range test has to come before the cast, which would cut 65541 down to 5.
  if (*nr >= 1 && *nr <= 65535) found = FindTrack(doc, static_cast<uint16_t>(*nr));
  if (found)
    lookup.values = TrackValues(doc, *found);
  else
    messages.Warn(TrackNumberNotFoundMessage(*nr));
  return lookup;
}

}  // namespace nahtstein
