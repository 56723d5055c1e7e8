#include "pages/delete_page.h"

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "pages/page_cycle.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

int32_t BoundFromText(const std::string& text, int32_t open) { return text.empty() ? open : MetresTextToUnits(text); }

}  // namespace

DeleteParams ToDeleteParams(const DeleteFields& f) {
  DeleteParams p;
  p.deleteImmos = f.immobilien;
  p.deleteTracks = f.gleise;
  p.deleteRolls = f.rollmaterial;
  p.box.min = {BoundFromText(f.xmin, kOpenBoxMin), BoundFromText(f.ymin, kOpenBoxMin),
               BoundFromText(f.zmin, kOpenBoxMin)};
  p.box.max = {BoundFromText(f.xmax, kOpenBoxMax), BoundFromText(f.ymax, kOpenBoxMax),
               BoundFromText(f.zmax, kOpenBoxMax)};
  p.inside = f.inside;
  p.deleteStrand = f.gleisstrang;
  return p;
}

PageResult ApplyDeletePage(const DeleteFields& fields, const MarkerSpec& markerSpec, const std::string& layoutPath,
                           Messages& messages, const CycleSettings& settings) {
  const DeleteParams params = ToDeleteParams(fields);
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return DeleteArea(doc, params, markerSpec, messages); }, settings);
}

}  // namespace nahtstein
