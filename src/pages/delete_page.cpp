/*
 * Turns the typed fields into DeleteParams and, once all six bounds could be read, runs DeleteArea
 * on the layout through the page cycle. A refused text ends the operation before the layout is
 * loaded and returns a default PageResult.
 */
#include "pages/delete_page.h"

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"

namespace nahtstein {

std::optional<DeleteParams> ToDeleteParams(const DeleteFields& f, Messages& messages) {
  const struct {
    const std::string& text;
    const char* label;
    int32_t open;
  } bounds[] = {{f.xmin, "Xmin", kOpenBoxMin}, {f.ymin, "Ymin", kOpenBoxMin}, {f.zmin, "Zmin", kOpenBoxMin},
                {f.xmax, "Xmax", kOpenBoxMax}, {f.ymax, "Ymax", kOpenBoxMax}, {f.zmax, "Zmax", kOpenBoxMax}};
  // Filled in the order of the rows above: 0 to 2 are the min corner, 3 to 5 the max corner.
  // Reordering the rows means changing the indices below.
  int32_t values[std::size(bounds)];
  for (size_t i = 0; i < std::size(bounds); ++i) {
    std::optional<int32_t> units;
    if (!ReadMetresField(bounds[i].text, bounds[i].label, units, messages)) return std::nullopt;
    // Only an empty text takes the open value; a typed 0 stays 0.
    values[i] = units.value_or(bounds[i].open);
  }
  DeleteParams p;
  p.deleteImmos = f.immobilien;
  p.deleteTracks = f.gleise;
  p.deleteRolls = f.rollmaterial;
  p.box.min = {values[0], values[1], values[2]};
  p.box.max = {values[3], values[4], values[5]};
  p.inside = f.inside;
  p.deleteStrand = f.gleisstrang;
  return p;
}

PageResult ApplyDeletePage(const DeleteFields& fields, const MarkerSpec& markerSpec, const std::string& layoutPath,
                           Messages& messages, const CycleSettings& settings) {
  const std::optional<DeleteParams> params = ToDeleteParams(fields, messages);
  if (!params) return {};
  return RunPageOperation(
      layoutPath, messages, [&](AnlageDoc& doc) { return DeleteArea(doc, *params, markerSpec, messages); }, settings);
}

}  // namespace nahtstein
