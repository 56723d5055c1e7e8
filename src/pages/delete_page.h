// Fields of the "Löschen" page: what its controls hold.
#pragma once

#include <optional>
#include <string>

#include "operations/delete.h"
#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;
struct MarkerSpec;

struct DeleteFields {
  bool immobilien = false;                         // "Immobilien"
  bool gleise = false;                             // "Gleise"
  bool rollmaterial = false;                       // "Rollmaterial"
  std::string xmin, ymin, zmin, xmax, ymax, zmax;  // metres as typed; empty: that side open
  // "ausgewählten Bereich löschen" (true) or "... stehen lassen / Rest löschen" (false).
  // Set only by clicking the buttons, and true before either has been clicked.
  bool inside = true;
  bool gleisstrang = false;  // "markierten Gleisstrang löschen"
};

// The page's number rules: a non-empty text is metres (support/numbers.h), to layout
// units rounded to the nearest unit; an empty min text gives kOpenBoxMin, an empty max
// text kOpenBoxMax. Min and max are taken as they are, never swapped. None after a
// warning naming the field whose text is no number.
std::optional<DeleteParams> ToDeleteParams(const DeleteFields& fields, Messages& messages);

// The page operation inside the apply cycle; the strand comes from markerSpec.
PageResult ApplyDeletePage(const DeleteFields& fields, const MarkerSpec& markerSpec, const std::string& layoutPath,
                           Messages& messages, const CycleSettings& settings = {});

}  // namespace nahtstein
