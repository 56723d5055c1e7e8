// Fields of the "Verschieben" page: what its controls hold.
#pragma once

#include <optional>
#include <string>

#include "operations/move.h"
#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;

struct MoveFields {
  bool gleise = false;      // "Gleise"
  bool immobilien = false;  // "Immobilien"
  bool kameras = false;     // "Kameras"
  std::string x, y, z;      // group "Verschieben um", metres as typed
  std::string zSet;         // group "Z-Wert setzen auf", "Z:"; empty: height kept
};

// The page's number rules: each text is metres (support/numbers.h), to layout units
// rounded to the nearest unit; an empty shift is 0, and zSet is present exactly when its
// text is not empty. None after a warning naming the field whose text is no number.
std::optional<MoveParams> ToMoveParams(const MoveFields& fields, Messages& messages);

// The page operation inside the apply cycle.
PageResult ApplyMovePage(const MoveFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings = {});

}  // namespace nahtstein
