#include "operations/move.h"

#include "document/anlage_doc.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

void Shift(Pos3& p, const MoveParams& m) {
  p.x = WrapAdd(p.x, m.dx);
  p.y = WrapAdd(p.y, m.dy);
  p.z = WrapAdd(p.z, m.dz);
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
      if (t.type == kGleisMehrfach) {
        Shift(t.ext().point, params);
        if (params.zSet) t.ext().point.z = *params.zSet;
      }
    }
  }
  if (params.moveImmos) {
    for (auto& m : doc.immos) {
      Shift(m.pos, params);
      if (params.zSet) m.pos.z = StoredImmoZ(*params.zSet);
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
