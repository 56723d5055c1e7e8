// The "Marker definieren" dialog without its toolkit: what its controls hold, the rule
// that stores them into the program's MarkerSpec on every change, the rule that fills
// the controls when the dialog is created, and which edits are enabled.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "operations/strand.h"

namespace nahtstein {

// Items of the list "Start:", in index order.
inline constexpr std::array<std::string_view, 4> kMarkerModeItems = {"aus Anlage", "nur ein Gleis", "+ (vorwärts)",
                                                                     "-  (rückwärts)"};

struct MarkerDialogFields {
  int index = 0;          // 0 "aus Anlage", 1 "nur ein Gleis", 2 forward, 3 backward
  std::string startText;  // "Start:"
  std::string endText;    // "Ende:"
  friend bool operator==(const MarkerDialogFields&, const MarkerDialogFields&) = default;
};

// The storing rule; the texts are whole numbers (support/numbers.h). A text that is none
// leaves the marker settings with a refusal naming its field, which every strand operation shows
// instead of walking. An index outside 1..3 counts as "aus Anlage".
MarkerSpec StoreMarkerDialog(const MarkerDialogFields& fields);
// The filling rule, applied only when the dialog is created.
MarkerDialogFields FillMarkerDialog(const MarkerSpec& spec);

inline bool MarkerStartEnabled(int index) { return index > 0; }
inline bool MarkerEndEnabled(int index) { return index > 1; }

}  // namespace nahtstein
