// Shifting tracks, placed models and cameras by an offset, or setting their height.
#pragma once

#include <cstdint>
#include <optional>

namespace nahtstein {

class AnlageDoc;

struct MoveParams {
  bool moveTracks = false;
  bool moveImmos = false;
  bool moveCameras = false;
  int32_t dx = 0, dy = 0, dz = 0;  // layout units
  std::optional<int32_t> zSet;     // layout units; the height that replaces z
  friend bool operator==(const MoveParams&, const MoveParams&) = default;
};

// Adds (dx, dy, dz) to the chosen records (deleted ones included; Save leaves them out),
// then sets their height when zSet is given: tracks' start and end z (and the extension
// point of a many-ended element) to zSet, placed
// models' stored z to zSet - 100, cameras' z to zSet; cameras' view distances follow.
// Coordinates wrap as 32-bit integers do.
void MoveLayout(AnlageDoc& doc, const MoveParams& params);

}  // namespace nahtstein
