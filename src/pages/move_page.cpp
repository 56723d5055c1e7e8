/*
 * Converts the typed shifts of the page into MoveParams and applies them to the layout inside the
 * shared load and save cycle.
 */
#include "pages/move_page.h"

#include "document/anlage_doc.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"

namespace nahtstein {

std::optional<MoveParams> ToMoveParams(const MoveFields& f, Messages& messages) {
  std::optional<int32_t> dx, dy, dz, zSet;
  if (!ReadMetresField(f.x, "X", dx, messages) || !ReadMetresField(f.y, "Y", dy, messages) ||
      !ReadMetresField(f.z, "Z", dz, messages) || !ReadMetresField(f.zSet, "Z-Wert setzen auf", zSet, messages))
    return std::nullopt;
  MoveParams p;
  p.moveTracks = f.gleise;
  p.moveImmos = f.immobilien;
  p.moveCameras = f.kameras;
  p.dx = dx.value_or(0);
  p.dy = dy.value_or(0);
  p.dz = dz.value_or(0);
  // Passed on as an optional, unlike the shifts: a typed 0 sets the height to 0, while an empty
  // text sets none.
  p.zSet = zSet;
  return p;
}

PageResult ApplyMovePage(const MoveFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings) {
  const std::optional<MoveParams> params = ToMoveParams(fields, messages);
  if (!params) return {};
  // The move reports no failure, so the lambda returns true even when no group is ticked.
  return RunPageOperation(
      layoutPath, messages,
      [&](AnlageDoc& doc) {
        MoveLayout(doc, *params);
        return true;
      },
      settings);
}

}  // namespace nahtstein
