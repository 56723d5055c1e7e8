#include "pages/move_page.h"

#include "document/anlage_doc.h"
#include "pages/page_cycle.h"
#include "support/numbers.h"

namespace nahtstein {

MoveParams ToMoveParams(const MoveFields& f) {
  MoveParams p;
  p.moveTracks = f.gleise;
  p.moveImmos = f.immobilien;
  p.moveCameras = f.kameras;
  p.dx = MetresTextToUnits(f.x);
  p.dy = MetresTextToUnits(f.y);
  p.dz = MetresTextToUnits(f.z);
  if (!f.zSet.empty()) p.zSet = MetresTextToUnits(f.zSet);
  return p;
}

PageResult ApplyMovePage(const MoveFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings) {
  const MoveParams params = ToMoveParams(fields);
  return RunPageOperation(
      layoutPath, messages,
      [&](AnlageDoc& doc) {
        MoveLayout(doc, params);
        return true;
      },
      settings);
}

}  // namespace nahtstein
