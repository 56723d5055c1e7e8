#include "ops/move.h"

#include "anlage/anlage_doc.h"

namespace nahtstein {

namespace {

// Coordinates add with 32-bit wrap-around, as the format's integers do, without UB.
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void Shift(Pos3& p, const MoveParams& m) {
  p.x = Add(p.x, m.dx);
  p.y = Add(p.y, m.dy);
  p.z = Add(p.z, m.dz);
}

}  // namespace

void MoveLayout(AnlageDoc& doc, const MoveParams& params) {
  if (params.moveTracks) {
    for (auto& t : doc.tracks) {
      Shift(t.startPos, params);
      Shift(t.endPos, params);
      if (params.zSet) t.startPos.z = t.endPos.z = *params.zSet;
      // The extension point of a many-ended element is a point of the element like its
      // ends (the rigid transform moves it too), so it follows the shift and the height.
      if (t.type == 11) {
        Shift(t.extPoint, params);
        if (params.zSet) t.extPoint.z = *params.zSet;
      }
    }
  }
  if (params.moveImmos) {
    for (auto& m : doc.immos) {
      Shift(m.pos, params);
      if (params.zSet) m.pos.z = Add(*params.zSet, -100);
    }
  }
  if (params.moveCameras) {
    for (auto& c : doc.cameras) {
      Shift(c.pos, params);
      if (params.zSet) c.pos.z = *params.zSet;
      UpdateViewDistance(c);
    }
  }
}

}  // namespace nahtstein
