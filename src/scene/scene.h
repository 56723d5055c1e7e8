// A drawing of a loaded layout, free of any toolkit: every track element as its curve,
// placed models as turned rectangles, vehicles at their place on their element, cameras,
// and the connector and marker records picked out. Coordinates are layout units (x to the
// east, y to the north); a front end only scales, flips and paints.
//
// What an operation would touch is an overlay (SceneOverlay): it is filled by the
// operations' own functions (ListDeleteArea, ListStrand, FindConnector, JoinLayouts), so
// that the picture marks exactly what the operation changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operations/delete.h"
#include "operations/move.h"

namespace nahtstein {

class AnlageDoc;

struct ScenePoint {
  double x = 0, y = 0;
};

struct SceneRect {
  double minX = 0, minY = 0, maxX = -1, maxY = -1;  // empty when min > max
  bool Empty() const { return minX > maxX || minY > maxY; }
  void Add(ScenePoint p);
  void Add(const SceneRect& r);
  bool Intersects(const SceneRect& r) const {
    return !Empty() && !r.Empty() && minX <= r.maxX && r.minX <= maxX && minY <= r.maxY && r.minY <= maxY;
  }
};

// An end beyond the element's own curve (a switch's branch, the further ends of a
// many-ended element): drawn from the start point to where the neighbour touches it.
struct SceneBranch {
  int end = 0;  // 1-based end number
  ScenePoint to;
};

struct SceneTrack {
  size_t index = 0;  // into doc.tracks
  uint16_t id = 0;
  int32_t type = 0;
  int16_t endCount = 0;
  std::string name;  // Windows-1252, as stored
  std::optional<std::string> model;
  double length = 0;  // layout units, TrackLength
  bool arc = false;
  std::vector<ScenePoint> path;  // from startPos to endPos along the curve
  std::vector<SceneBranch> branches;
  std::optional<ScenePoint> bufferStop;  // a one-ended element: BufferStopPoint
  bool marker = false;                   // a start marker or an element that stops a walk
  bool connector = false;                // named like a connector of a join
  SceneRect bounds;
};

struct SceneImmo {
  size_t index = 0;  // into doc.immos
  uint16_t id = 0;
  std::string name;
  ScenePoint pos;
  std::array<ScenePoint, 4> corners;  // length along its heading, width across, centred on pos
  bool connector = false;
  SceneRect bounds;
};

struct SceneRoll {
  size_t index = 0;  // into doc.rolls
  uint16_t id = 0;
  std::string name;
  uint16_t trackId = 0;
  bool placed = false;  // its element exists; otherwise it is not drawn
  ScenePoint pos;       // trackPos along its element's curve
};

struct SceneCamera {
  int index = 0;  // 0..4
  ScenePoint pos;
};

// A grid over the scene's bounds: the tracks and models whose bounds meet a cell.
class SceneGrid {
 public:
  void Build(const std::vector<SceneRect>& items, const SceneRect& bounds);
  // The items whose bounds meet r, each once, in ascending order.
  std::vector<uint32_t> Query(const SceneRect& r) const;

 private:
  SceneRect bounds_;
  int cols_ = 0, rows_ = 0;
  double cellW_ = 1, cellH_ = 1;
  std::vector<SceneRect> items_;
  std::vector<uint32_t> start_, cells_;  // items by cell
  int Col(double x) const;
  int Row(double y) const;
};

struct Scene {
  std::vector<SceneTrack> tracks;  // live elements in list order
  std::vector<SceneImmo> immos;
  std::vector<SceneRoll> rolls;
  std::vector<SceneCamera> cameras;
  SceneRect bounds;
  SceneGrid trackGrid, immoGrid;
  // Scene entries by document index (kNoEntry for deleted records).
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  std::vector<uint32_t> trackEntry, immoEntry, rollEntry;
};

Scene BuildScene(const AnlageDoc& doc);

// "Gleis Nr. 12 (Weiche), Länge 10,25 m" (UTF-8), as the picture labels an element.
std::string TrackLabel(const SceneTrack& t);

// The track element whose curve (or branch) passes within `tolerance` of p, the nearest
// one; none when there is none.
std::optional<size_t> HitTrack(const Scene& scene, ScenePoint p, double tolerance);

// What an operation would touch, by document index.
struct SceneOverlay {
  std::optional<DeleteBox> box;  // the Löschen box
  bool boxInside = true;
  std::vector<size_t> deleteTracks, deleteImmos, deleteRolls;
  std::vector<size_t> strand;                   // elements of the marked strand, walk order
  std::optional<ScenePoint> connector;          // where the join's seam lies in this layout
  std::vector<std::vector<ScenePoint>> joined;  // curves and outlines of the appended layout, in place
  std::vector<std::vector<ScenePoint>> moved;   // curves and outlines of what Verschieben moves, moved
};

// The overlay of the Löschen page: the box and what DeleteArea would remove. False with
// the strand walk's message where DeleteArea would fail.
bool DeleteOverlay(const AnlageDoc& doc, const DeleteParams& params, const MarkerSpec& spec, Messages& messages,
                   SceneOverlay& overlay);
// The marked strand (a copy of doc is walked). False with the walk's message.
bool StrandOverlay(const AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, SceneOverlay& overlay);
// The join of `second` onto doc: the first layout's connector and the second layout's
// curves and outlines where JoinLayouts puts them. False with the join's message.
bool JoinOverlay(const AnlageDoc& doc, const AnlageDoc& second, bool direct, Messages& messages, SceneOverlay& overlay);

// Verschieben: the elements and models MoveLayout would move, where it puts them.
void MoveOverlay(const AnlageDoc& doc, const MoveParams& params, SceneOverlay& overlay);

}  // namespace nahtstein
