/*
 * Translates between the marker dialog's controls and a MarkerSpec, in both directions. The list
 * index is the direction plus one, except that index 1 stands for a walk whose start and end are
 * the same element.
 */
#include "pages/marker_dialog.h"

#include <algorithm>

#include "pages/field_text.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

// The element number a text names; the refusal names the field when it names none.
int32_t ElementNumber(const std::string& text, std::string_view label, std::string& refusal) {
  if (const std::optional<int32_t> n = ReadTypedWholeNumber(text)) return *n;
  // The first refusal stays: if both texts are wrong, "Start" is named because it is read first.
  if (refusal.empty())
    refusal = NumberFieldMessage(label, text, "bitte eine Gleisnummer eingeben (Marker definieren).\n");
  return 0;
}

}  // namespace

MarkerSpec StoreMarkerDialog(const MarkerDialogFields& fields) {
  if (fields.index < 1 || fields.index > 3 || fields.startText.empty()) return {};
  MarkerSpec spec;
  spec.startId = ElementNumber(fields.startText, "Start", spec.refusal);
  if (fields.index == 1) {
    spec.direction = kStrandForward;
    spec.endId = spec.startId;
    return spec;
  }
  spec.direction = static_cast<int16_t>(fields.index - 1);
  // An empty end is stored as -1, which FillMarkerDialog turns back into an empty text.
  spec.endId = fields.endText.empty() ? -1 : ElementNumber(fields.endText, "Ende", spec.refusal);
  return spec;
}

MarkerDialogFields FillMarkerDialog(const MarkerSpec& spec) {
  MarkerDialogFields f;
  if (spec.direction <= kStrandFromMarkers) return f;
  f.startText = std::to_string(spec.startId);
  // Tested before the direction, so a backward walk from 5 to 5 reopens with index 1.
  if (spec.endId == spec.startId) {
    f.index = 1;
    return f;
  }
  f.index = std::min<int>(spec.direction, 2) + 1;
  if (spec.endId >= 0) f.endText = std::to_string(spec.endId);
  return f;
}

}  // namespace nahtstein
