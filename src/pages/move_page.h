// Fields of the "Verschieben" page: what its controls hold.
#pragma once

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

// The page's number rules: each text read like atof, x 100, truncated toward zero;
// zSet is present exactly when its text is not empty.
MoveParams ToMoveParams(const MoveFields& fields);

// The page operation inside the apply cycle.
PageResult ApplyMovePage(const MoveFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings = {});

}  // namespace nahtstein
