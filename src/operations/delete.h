// Deleting what lies inside or outside a box, and the marked strand of track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/punkt.h"

namespace nahtstein {

class AnlageDoc;
class Messages;
class RecordRemover;
struct MarkerSpec;

inline constexpr int32_t kOpenBoxMin = -2147483647;
inline constexpr int32_t kOpenBoxMax = 2147483647;

// Corners in layout units. A min above its max leaves nothing inside in that axis.
struct DeleteBox {
  Pos3 min{kOpenBoxMin, kOpenBoxMin, kOpenBoxMin};
  Pos3 max{kOpenBoxMax, kOpenBoxMax, kOpenBoxMax};
  friend bool operator==(const DeleteBox&, const DeleteBox&) = default;
};

struct DeleteParams {
  bool deleteImmos = false;
  bool deleteTracks = false;
  bool deleteRolls = false;
  DeleteBox box;
  bool inside = true;  // delete what is inside the box; false: what is outside it
  bool deleteStrand = false;
  friend bool operator==(const DeleteParams&, const DeleteParams&) = default;
};

// Inclusive bounds. Passes when p is in the box and `inside` is set, or p is outside it
// and `inside` is not. Coordinates are 64-bit so that a placed model's height offset
// cannot overflow.
bool BoxTest(const DeleteBox& box, bool inside, int64_t x, int64_t y, int64_t z);
inline bool BoxTest(const DeleteBox& box, bool inside, const Pos3& p) { return BoxTest(box, inside, p.x, p.y, p.z); }

// The page's operation on a loaded document. Placed models are tested at their shown
// height (stored z + 100), elements at both ends, vehicles at both ends of their element;
// with deleteTracks the vehicles go with their elements. Fails only when the strand walk
// fails; the document is then to be discarded.
bool DeleteArea(AnlageDoc& doc, const DeleteParams& params, const MarkerSpec& spec, Messages& messages);

// What DeleteArea removes from doc, as list indices in list order: DeleteArea itself run
// on a copy, so that the records that go with others (vehicles on a removed element, the
// model it carries) are listed too. doc is not changed. False where DeleteArea fails (the
// walk's message is shown); the lists then hold what went before the failure.
struct DeleteSelection {
  std::vector<size_t> tracks, immos, rolls;
};
bool ListDeleteArea(const AnlageDoc& doc, const DeleteParams& params, const MarkerSpec& spec, Messages& messages,
                    DeleteSelection& selection);

// Removes every element of the marked strand (markers excepted). The last element is
// recognised before it is removed; the walk steps on through the removed element's own
// links. Fails with the walk's messages.
bool DeleteMarkedStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages);
bool DeleteMarkedStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, RecordRemover& remover);

}  // namespace nahtstein
