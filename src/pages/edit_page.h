// The "Bearbeiten" page without its toolkit: what its controls hold, their conversion
// into WorkParams, the operations in their fixed order, and the lists of its two combos.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/ramp.h"
#include "operations/track_style.h"
#include "pages/page_cycle.h"

namespace nahtstein {

class AnlageDoc;
class Messages;
struct MarkerSpec;

// The style check boxes of "Gleisstil Konverter" in page order, and the filter flag each sets.
struct StyleBox {
  std::string_view label;
  size_t flag;
};
inline constexpr std::array<StyleBox, 5> kStyleBoxes = {
    {{"Gleise", 0}, {"el. Gleise", 1}, {"Strassen", 2}, {"el. Strassen", 3}, {"Wasserwege", 8}}};
inline constexpr size_t kCustomStyleFlag = 9;  // the box without text before the free combo

// Items of "nach:" while the host has no style files.
inline constexpr std::array<std::string_view, 5> kBuiltInTargetStyles = {"0 Gleis", "1 el. Gleis", "2 Strasse",
                                                                         "3 el. Strasse", "8 Wasserweg"};
// Items of the list "Marker", in index order (the index is the marker action).
inline constexpr std::array<std::string_view, 3> kMarkerActionItems = {"Beibehalten", "Löschen", "Umwandeln"};

struct WorkFields {
  bool rampe = false;                   // "Rampe"
  std::string z1, z2, steigung;         // "Z1:", "Z2:" in metres, "Steigung:" in percent
  bool parallelgleis = false;           // "Parallelgleis"
  std::string abstand = "0";            // "Abstand:" in metres
  bool umkehren = false;                // "umkehren" beside "2.Gleis"
  bool weichenLoeschen = false;         // "Weichen löschen"
  bool strangUmkehren = false;          // "markierten Gleisstrang umkehren"
  std::array<bool, 5> styleBoxes{};     // kStyleBoxes in order
  bool customStyle = false;             // the box without text
  std::string customStyleText;          // its combo
  std::string targetStyleText;          // "nach:"
  bool nichtBenoetigteWeichen = false;  // "nicht benötigte Weichen löschen"
  int styleMode = kStyleNothing;        // "Nichts", "ganze Anlage", "Marker benutzen"; none chosen: 0
  int markerAction = -1;                // index in "Marker"; -1: no selection
};

struct WorkParams {
  bool ramp = false;
  RampSpec rampSpec;
  bool parallel = false;
  int32_t distance = 0;
  bool reverseCopy = false;
  bool dropSwitches = false;
  bool reverseStrand = false;
  int styleMode = kStyleNothing;
  StyleFilter styleFilter;
  int32_t targetStyle = 0;
  bool removeUnneededSwitches = false;
  int32_t markerAction = -1;
};

// The page's number rules (support/numbers.h), for the fields of the operations that are
// chosen: Z1, Z2 and Abstand are metres, to layout units rounded to the nearest unit, the
// gradient is percent (x 0.01); a height or gradient counts as given when its text is not
// empty. The style combos hold a whole number, "nach:" optionally followed by a blank and
// the style's name; an empty one is style 0. None after a warning naming the field: a
// text that is no number, a ramp with neither height nor gradient, a parallel track at
// distance 0.
std::optional<WorkParams> ToWorkParams(const WorkFields& fields, Messages& messages);

// The operations in their fixed order: ramp, parallel track, reversal, style conversion
// with the switch clean-up, marker action. Each walks the strand afresh on the document
// as the earlier ones left it; the first that fails ends it.
bool ApplyWork(const WorkParams& params, const MarkerSpec& markers, AnlageDoc& doc, Messages& messages);

// The page operation inside the apply cycle.
PageResult ApplyWorkPage(const WorkFields& fields, const MarkerSpec& markers, const std::string& layoutPath,
                         Messages& messages, const CycleSettings& settings = {});

struct TrackStyleEntry {
  int16_t number = 0;
  std::optional<std::string> name;  // key Name of section Gleis (Windows-1252)
  friend bool operator==(const TrackStyleEntry&, const TrackStyleEntry&) = default;
};

// The host's style files "Gleise/gleis*.ini" whose names read "Gleis<number>.ini" (that
// case, the number directly after "Gleis"), sorted by number, equal numbers in the order
// found. Empty without a host folder or style files. A style file too large to be one
// (kMaxHostTextFileSize) gives its number without a name, reported through messages
// when given.
std::vector<TrackStyleEntry> BuildTrackStyleList(const std::optional<std::string>& hostDir,
                                                 Messages* messages = nullptr);
// The items of "nach:": "%4d" and, with a name, a blank and the name; the built-in items
// for an empty list. Windows-1252.
std::vector<std::string> TargetStyleItems(const std::vector<TrackStyleEntry>& styles);

// The items of the free style combo: every style of the layout's elements as "%03d",
// sorted as the combo sorts them. None after "Anlage %s nicht OK!" when it does not load.
std::optional<std::vector<std::string>> StylesInLayout(const std::string& layoutPath, Messages& messages);

}  // namespace nahtstein
