/*
 * Converts between the dialog's list index and the stored direction, which is one lower for
 * forward and backward: index 3 is direction 2.
 */
#include "pages/marker_dialog.h"

#include <algorithm>

#include "support/numbers.h"

namespace nahtstein {

MarkerSpec StoreMarkerDialog(const MarkerDialogFields& fields) {
  if (fields.index < 1 || fields.index > 3 || fields.startText.empty()) return {};
  const int32_t start = ParseCInt(fields.startText);
  if (fields.index == 1) return {start, 1, start};
  // An empty end is stored as -1, which FillMarkerDialog turns back into an empty text.
  const int32_t end = fields.endText.empty() ? -1 : ParseCInt(fields.endText);
  return {start, static_cast<int16_t>(fields.index - 1), end};
}

MarkerDialogFields FillMarkerDialog(const MarkerSpec& spec) {
  MarkerDialogFields f;
  if (spec.direction <= kStrandFromMarkers) return f;
  f.startText = std::to_string(spec.startId);
  // Equal ids mean a single track, whatever the direction.
  if (spec.endId == spec.startId) {
    f.index = 1;
    return f;
  }
  f.index = std::min<int>(spec.direction, 2) + 1;
  if (spec.endId >= 0) f.endText = std::to_string(spec.endId);
  return f;
}

}  // namespace nahtstein
