// The "Konvertieren" page without its toolkit: its fields, the apply function, the
// buffer-stop titles of the host, the model list of the layout, and the values the group
// "Gleis" shows for one element.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_cycle.h"
#include "support/string_set.h"

namespace nahtstein {

class AnlageDoc;
class Messages;
struct MarkerSpec;

// Items of "konvertieren nach" in index order; "Prellbock" is offered only when the host
// has buffer-stop models.
inline constexpr std::array<std::string_view, 4> kKonvConversionItems = {"", "Immobilie", "Gleis", "Prellbock"};
enum KonvConversion : int32_t {
  kKonvNoSelection = -1,
  kKonvEmptyItem = 0,
  kKonvToImmo = 1,
  kKonvToTrack = 2,
  kKonvBufferStopModels = 3,
};
// Items of "Ändern in:"; the index is the element's end count - 1.
inline constexpr std::array<std::string_view, 4> kKonvKindItems = {"Abstellgleis", "Gleis", "Weiche", "Dreierweiche"};

// The page's input after data exchange. Texts are Windows-1252.
struct KonvParams {
  int32_t conversion = kKonvNoSelection;  // a KonvConversion
  bool useMarker = false;                 // "Marker benutzen": the marked strand instead of the whole layout
  std::string modelName;                  // group "GBO": a model title, empty for all
  std::string bufferStopTitle;            // group "Prellbock": empty for no buffer stops
};

// The buffer-stop models the page found in the host's "Prellbock" folder. Kept for the
// run of the program and handed to the conversions; empty until the page has found any.
struct BufferStopCatalog {
  std::vector<std::string> titles;  // in the order found
  StringSet models;                 // the same titles, for case-insensitive look-ups
  bool searched = false;            // the host's folder was looked at (it may hold none)
  bool Empty() const { return titles.empty(); }
};

// The base names of "Prellbock/*.mod" below the host folder, sorted by file name; none
// when the host folder is not known. Names Windows-1252 cannot hold are left out.
std::optional<std::vector<std::string>> HostBufferStopTitles();
// Fills an empty catalog from the host's titles; true when it holds titles afterwards.
bool FillBufferStopCatalog(BufferStopCatalog& catalog);
// What the page's combo "Prellbock" offers, filling an empty catalog first: none while the
// host folder is not known (nothing is decided; the page looks again later); no items when
// the host has no buffer-stop model (the combo is disabled and "konvertieren nach" offers
// no "Prellbock"); else an empty item and the titles in the combo's order.
std::optional<std::vector<std::string>> BufferStopComboItems(BufferStopCatalog& catalog);

// The page's changes to a loaded document, in order: links resolved, the chosen
// conversion, then buffer stops when a title is chosen. The first failure ends it; a
// buffer-stop title that is none of the host's models is refused first, with
// "Prellbock-Modell %s nicht gefunden!", unless the host folder is not known.
bool ApplyKonv(const KonvParams& params, const BufferStopCatalog& bufferStops, const MarkerSpec& spec, AnlageDoc& doc,
               Messages& messages);
// The same inside the apply cycle: load, change, save; nothing written on failure.
PageResult ApplyKonvPage(const KonvParams& params, const BufferStopCatalog& bufferStops, const MarkerSpec& spec,
                         const std::string& layoutPath, Messages& messages, const CycleSettings& settings = {});

// Items of the model combo: the ModelTitle (operations/convert.h) of each model that no
// earlier element carries (ignoring case), sorted ignoring case. None after "Anlage %s nicht OK!".
std::optional<std::vector<std::string>> LayoutModelTitles(const std::string& layoutPath, Messages& messages);
// The combo order: ignoring ASCII case, then by bytes.
void SortComboItems(std::vector<std::string>& items);

// What the group "Gleis" shows for one element.
struct KonvTrackValues {
  std::string lengthText;  // "Länge:", metres with three decimals
  int kindIndex = -1;      // "Ändern in:" index, -1 for no selection
};
struct KonvTrackLookup {
  bool layoutOk = false;                  // false after "Anlage %s nicht OK!" or a refused number
  std::optional<KonvTrackValues> values;  // none after a warning
};
// "Werte aus Anlage": the element whose id is nrText, a whole number. Refuses an empty or
// unreadable text before loading, and warns "Gleis Nr. %d nicht gefunden!" when no
// element has the number.
KonvTrackLookup TrackValuesFromLayout(const std::string& layoutPath, std::string_view nrText, Messages& messages);
KonvTrackValues TrackValues(const AnlageDoc& doc, size_t track);

}  // namespace nahtstein
