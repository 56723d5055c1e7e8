// Attribute changes of the Bearbeiten page: the track-style converter, the clean-up of
// switches whose branches are not all connected, and what becomes of the start marker.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "format/gleis_rec.h"

namespace nahtstein {

class AnlageDoc;
class Messages;
struct MarkerSpec;

// Where the converter and the clean-up work (the page's radio buttons).
enum StyleMode : int {
  kStyleNothing = 0,
  kStyleWholeLayout = 1,
  kStyleMarkedStrand = 2,
};

struct StyleFilter {
  // flags[s] for s = 0..8: style s is converted; flags[9]: customStyle is converted too.
  std::array<bool, 10> flags{};
  int32_t customStyle = 0;
  bool Matches(int32_t style) const {
    return (style >= 0 && style <= 8 && flags[static_cast<size_t>(style)]) || (flags[9] && style == customStyle);
  }
  friend bool operator==(const StyleFilter&, const StyleFilter&) = default;
};

// Sets style = target on the matching elements of the layout or of the marked strand.
// Only the style changes; the types that follow from it are set when the layout is
// written. Fails only in strand mode, with the walk's messages.
bool ConvertStyle(const StyleFilter& filter, int32_t target, AnlageDoc& doc, int mode, const MarkerSpec& markers,
                  Messages& messages);

// A switch whose branches are not all connected becomes a simpler element: connected
// branches move down to the lowest free end (with the neighbour's back link), then the
// end count drops to the connected ones, named "Gleis" or "Weiche". Points, directions
// and switch settings stay. Elements with other end counts are left alone.
void CompactEnds(std::span<GleisRec> tracks, size_t index);

// CompactEnds on every element with more than two ends, in list order or along the
// marked strand (each element before the walk leaves it). Fails only in strand mode.
bool RemoveUnneededSwitches(AnlageDoc& doc, int mode, const MarkerSpec& markers, Messages& messages);

enum MarkerActionKind : int {
  kMarkerKeep = 0,     // "Beibehalten"
  kMarkerDelete = 1,   // "Löschen"
  kMarkerConvert = 2,  // "Umwandeln"
};

// The first start marker in list order is removed or turned into plain track; any other
// action, or no marker, does nothing. Never fails.
void MarkerAction(AnlageDoc& doc, int action);

}  // namespace nahtstein
