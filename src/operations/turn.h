// Turning a vehicle around on its track ("Rollmat. drehen").
//
// A vehicle's placement names its reference point: the element under it (trackId), the
// distance from that element's start point measured along it (trackPos) and the facing
// (placeFlag not 0: from end 1 towards the other end, as if it had entered at end 1; 0:
// towards end 1). Turning reverses the facing, moves the reference point forward by the
// wheelbase along the connected track, switches following their setting, and lets the
// couplings change sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nahtstein {

class AnlageDoc;
struct RollRec;

struct RollPlacement {
  float trackPos = 0.0f;
  uint8_t placeFlag = 0;
  uint16_t trackId = 0;
  friend bool operator==(const RollPlacement&, const RollPlacement&) = default;
};

RollPlacement PlacementOf(const RollRec& r);
void SetPlacement(RollRec& r, const RollPlacement& p);

// A walk may cross at most this many element boundaries, as many steps as a strand walk
// takes; a longer one (a huge or endless distance on a loop, a loop of zero-length
// elements) fails.
inline constexpr int kMaxTrackCrossings = 5001;

// Several turns on one document: resolves the links and indexes the element ids once,
// so that trying many vehicles stays linear in the layout's size.
class RollTurner {
 public:
  explicit RollTurner(AnlageDoc& doc);

  // Moves the placement along the track by the signed distance d (layout units;
  // positive: forward in the facing direction). False, and the placement unchanged, at
  // an open end, for an element id that no element has, or after kMaxTrackCrossings.
  bool Move(RollPlacement& placement, double d) const;
  // Turns doc.rolls[index]: facing reversed, moved by its wheelbase, the couplings that
  // name it flipped to its other side, its own couplings swapped. False when the walk
  // fails; the document is then as before.
  bool Turn(size_t index);

 private:
  AnlageDoc& doc_;
  std::vector<int32_t> firstIndex_;  // per element id: its first index in doc.tracks
};

// One-shot forms of the above.
bool MoveAlongTrack(AnlageDoc& doc, RollPlacement& placement, double d);
bool TurnVehicle(AnlageDoc& doc, size_t index);

// The side byte of a coupling that now touches the coupled vehicle's other side. A 1 means
// side 1 and any other value side 2 (as deleting a vehicle reads it); the side is written
// as layouts hold it, 0 or 1: 1 (side 1) becomes 0 (side 2), any other value (side 2)
// becomes 1.
inline uint8_t OtherSide(uint8_t side) { return side == 1 ? 0 : 1; }

}  // namespace nahtstein
