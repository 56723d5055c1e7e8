/*
 * Turns a layout document into plan geometry for drawing and for finding what lies under a point.
 * BuildScene converts the elements whose id is not 0 into paths, corners and bounds, notes which
 * scene entry each became, and builds the two grids last, once the overall bounds are complete.
 * HitTrack takes candidates from the track grid and then measures the exact distance. The overlay
 * functions preview an operation on the const document or on a copy, so the caller's document
 * stays unchanged.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "geometry/track_shape.h"
#include "operations/join.h"
#include "operations/strand.h"
#include "support/numbers.h"
#include "support/text.h"

#include <fmt/format.h>

namespace nahtstein {

namespace {

constexpr double kPi = 3.141592653589793;
// An arc is drawn in steps of at most this turn, and with at least two steps.
constexpr double kArcStep = kPi / 36;  // 5 degrees
constexpr int kMaxArcSteps = 72;

// The scene is a plan seen from above, so the height is dropped.
ScenePoint At(const Pos3& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// The point where end `otherEnd` of element `other` lies: its start for end 1, its end
// point for end 2 and further ends of a two-point record.
std::optional<ScenePoint> EndPoint(const AnlageDoc& doc, int32_t other, uint16_t otherEnd) {
  // A neighbour that was not found, or an index past the tracks, gives no point instead of a read
  // out of range.
  if (other < 0 || static_cast<size_t>(other) >= doc.tracks.size()) return std::nullopt;
  const GleisRec& n = doc.tracks[static_cast<size_t>(other)];
  if (otherEnd == 1) return At(n.startPos);
  if (otherEnd == 2) return At(n.endPos);
  return std::nullopt;
}

// A straight track becomes its two end points. An arc turning 47 degrees needs 9.4 steps of 5
// degrees, so 10 steps and 11 points; one of 3 degrees is raised to 2 steps, so that it still
// shows a bend.
std::vector<ScenePoint> Curve(const GleisRec& t, const TrackShape& shape) {
  int steps = 1;
  if (shape.arc) {
    const double turn = std::fabs(2 * shape.halfTurn);
    steps = std::clamp(static_cast<int>(std::ceil(turn / kArcStep)), 2, kMaxArcSteps);
  }
  std::vector<ScenePoint> path;
  path.reserve(static_cast<size_t>(steps) + 1);
  path.push_back(At(t.startPos));
  for (int i = 1; i < steps; ++i) {
    const CurvePoint p = TrackPointAt(t, shape, static_cast<double>(i) / steps);
    path.push_back({p.x, p.y});
  }
  // Only the inner points are computed. Both ends are the stored positions, so the path meets the
  // record exactly.
  path.push_back(At(t.endPos));
  return path;
}

std::array<ScenePoint, 4> Corners(const ImmoRec& m) {
  double dx = m.dir.x, dy = m.dir.y;
  const double norm = std::hypot(dx, dy);
  // Written as !(norm > 0) so that NaN is caught along with zero. Such an element is drawn along
  // the x axis instead of being divided by an unusable length.
  if (!(norm > 0) || !std::isfinite(norm)) {
    dx = 1;
    dy = 0;
  } else {
    dx /= norm;
    dy /= norm;
  }
  const double hl = m.length / 2.0, hw = m.width / 2.0;
  const ScenePoint c = At(m.pos);
  auto corner = [&](double a, double b) { return ScenePoint{c.x + a * dx - b * dy, c.y + a * dy + b * dx}; };
  // The corners go round the outline, which Outline relies on. With direction (0, 1), length 10,
  // width 4 and centre (0, 0) they are (2, -5), (2, 5), (-2, 5), (-2, -5).
  return {corner(-hl, -hw), corner(hl, -hw), corner(hl, hw), corner(-hl, hw)};
}

double SegmentDistance(ScenePoint p, ScenePoint a, ScenePoint b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  // f is where p projects onto the segment, 0 at a and 1 at b; a segment without length uses a.
  // For a (0, 0), b (10, 0) and p (13, 4), f is 1.3, clamped to 1, and the distance is 5.
  double f = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
  f = std::clamp(f, 0.0, 1.0);
  return std::hypot(p.x - (a.x + f * vx), p.y - (a.y + f * vy));
}

}  // namespace

std::string TrackLabel(const SceneTrack& t) {
  return fmt::format("Gleis Nr. {} ({}), Länge {} m", t.id, GleisTypeName(t.type), MetresWithComma(t.length));
}

void SceneRect::Add(ScenePoint p) {
  // The first point sets all four limits; later ones only widen them.
  if (Empty()) {
    minX = maxX = p.x;
    minY = maxY = p.y;
    return;
  }
  minX = std::min(minX, p.x);
  maxX = std::max(maxX, p.x);
  minY = std::min(minY, p.y);
  maxY = std::max(maxY, p.y);
}

void SceneRect::Add(const SceneRect& r) {
  // An empty rectangle has no real corners, and adding its limits would distort this one.
  if (r.Empty()) return;
  Add(ScenePoint{r.minX, r.minY});
  Add(ScenePoint{r.maxX, r.maxY});
}

// Clamping puts the upper edge, which computes to cols_, into the last column, and points outside
// into the border cells. Needs a grid with at least one cell.
int SceneGrid::Col(double x) const { return std::clamp(static_cast<int>((x - bounds_.minX) / cellW_), 0, cols_ - 1); }
int SceneGrid::Row(double y) const { return std::clamp(static_cast<int>((y - bounds_.minY) / cellH_), 0, rows_ - 1); }

void SceneGrid::Build(const std::vector<SceneRect>& items, const SceneRect& bounds) {
  items_ = items;
  bounds_ = bounds;
  start_.clear();
  cells_.clear();
  // Zero columns mark an empty grid, which Query checks before it computes a cell.
  if (bounds.Empty() || items.empty()) {
    cols_ = rows_ = 0;
    return;
  }
  // About one item per cell, at most 1024 cells a side.
  const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(items.size()))), 1, 1024);
  cols_ = rows_ = side;
  // At least 1 wide, so that bounds without extent do not lead to a division by zero in Col and
  // Row.
  cellW_ = std::max((bounds.maxX - bounds.minX) / cols_, 1.0);
  cellH_ = std::max((bounds.maxY - bounds.minY) / rows_, 1.0);
  std::vector<uint32_t> count(static_cast<size_t>(cols_) * rows_ + 1, 0);
  auto each = [&](const SceneRect& r, auto&& f) {
    if (r.Empty()) return;
    for (int row = Row(r.minY); row <= Row(r.maxY); ++row)
      for (int col = Col(r.minX); col <= Col(r.maxX); ++col) f(static_cast<size_t>(row) * cols_ + col);
  };
  // Counts the entries of each cell one slot further on, so that the running sum turns them into
  // start positions. Cells with 2, 0 and 1 entries give 0, 2, 0, 1 and then 0, 2, 2, 3: cell 0
  // owns places 0 and 1, cell 1 none, cell 2 place 2.
  for (const SceneRect& r : items) each(r, [&](size_t cell) { ++count[cell + 1]; });
  for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
  // Kept before the fill below, which moves each count on as it places items.
  start_ = count;
  cells_.resize(count.back());
  for (uint32_t i = 0; i < items.size(); ++i) each(items[i], [&](size_t cell) { cells_[count[cell]++] = i; });
}

std::vector<uint32_t> SceneGrid::Query(const SceneRect& r) const {
  std::vector<uint32_t> out;
  if (cols_ == 0 || !r.Intersects(bounds_)) return out;
  if (r.minX <= bounds_.minX && r.minY <= bounds_.minY && r.maxX >= bounds_.maxX && r.maxY >= bounds_.maxY) {
    // Everything is in view.
    for (uint32_t i = 0; i < items_.size(); ++i)
      if (!items_[i].Empty()) out.push_back(i);
    return out;
  }
  for (int row = Row(r.minY); row <= Row(r.maxY); ++row)
    for (int col = Col(r.minX); col <= Col(r.maxX); ++col) {
      const size_t cell = static_cast<size_t>(row) * cols_ + col;
      for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k)
        if (items_[cells_[k]].Intersects(r)) out.push_back(cells_[k]);
    }
  // An item that spans several cells is found once in each. Sorting and removing repeats gives
  // each item once, in the same ascending order as the full view above.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

Scene BuildScene(const AnlageDoc& doc) {
  Scene scene;
  // These map a document index to a scene index; skipped elements keep kNoEntry.
  scene.trackEntry.assign(doc.tracks.size(), Scene::kNoEntry);
  scene.immoEntry.assign(doc.immos.size(), Scene::kNoEntry);
  scene.rollEntry.assign(doc.rolls.size(), Scene::kNoEntry);

  // Neighbours by id (the first element with each id), for branches and vehicles.
  const std::vector<int32_t> firstTrack = FirstTrackIndexById(doc);

  scene.tracks.reserve(doc.tracks.size());
  // Indexed like doc.tracks, not scene.tracks, because the vehicles below look up shapes by
  // document index.
  std::vector<TrackShape> shapes(doc.tracks.size());
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    const GleisRec& t = doc.tracks[i];
    if (t.id == 0) continue;
    SceneTrack s;
    s.index = i;
    s.id = t.id;
    s.type = t.type;
    s.endCount = t.endCount;
    s.name = t.name;
    if (t.model()) s.model = *t.model();
    shapes[i] = ComputeShape(t);
    s.length = shapes[i].length;
    s.arc = shapes[i].arc;
    s.path = Curve(t, shapes[i]);
    // Ends 1 and 2 are the ends of the path itself; each further linked end becomes a line to the
    // neighbour's point. Links are stored from 0, so end 3 is links[2].
    for (int end = 3; end <= LinkedEndCount(t); ++end) {
      const GleisLink& link = t.links[static_cast<size_t>(end - 1)];
      if (link.otherId == 0) continue;
      if (const auto p = EndPoint(doc, firstTrack[link.otherId], link.otherEnd)) s.branches.push_back({end, *p});
    }
    if (t.endCount == 1) s.bufferStop = At(BufferStopPoint(t));
    s.marker = IsStartMarker(t) || IsMarker(t);
    s.connector = IsConnectorTrack(t);
    for (const ScenePoint& p : s.path) s.bounds.Add(p);
    // Branches count towards the bounds, since HitTrack measures them too and the grid must offer
    // the track there.
    for (const SceneBranch& b : s.branches) s.bounds.Add(b.to);
    scene.bounds.Add(s.bounds);
    scene.trackEntry[i] = static_cast<uint32_t>(scene.tracks.size());
    scene.tracks.push_back(std::move(s));
  }

  scene.immos.reserve(doc.immos.size());
  for (size_t i = 0; i < doc.immos.size(); ++i) {
    const ImmoRec& m = doc.immos[i];
    if (m.id == 0) continue;
    SceneImmo s;
    s.index = i;
    s.id = m.id;
    s.name = m.name;
    s.pos = At(m.pos);
    s.corners = Corners(m);
    s.connector = EqualsIgnoreAsciiCase(m.name, kConnectorModel);
    for (const ScenePoint& p : s.corners) s.bounds.Add(p);
    scene.bounds.Add(s.bounds);
    scene.immoEntry[i] = static_cast<uint32_t>(scene.immos.size());
    scene.immos.push_back(std::move(s));
  }

  for (size_t i = 0; i < doc.rolls.size(); ++i) {
    const RollRec& r = doc.rolls[i];
    if (r.id == 0) continue;
    SceneRoll v;
    v.index = i;
    v.id = r.id;
    v.name = r.name;
    v.trackId = r.trackId;
    const int32_t t = firstTrack[r.trackId];
    if (t != kNoIndex) {
      const TrackShape& shape = shapes[static_cast<size_t>(t)];
      // The share of the track already covered: 30 on a length of 120 gives 0.25. Positions past
      // an end are held at that end; clamp lets NaN through, hence the isfinite check below.
      const double f = shape.length > 0 ? std::clamp(double{r.trackPos} / shape.length, 0.0, 1.0) : 0.0;
      const CurvePoint p = TrackPointAt(doc.tracks[static_cast<size_t>(t)], shape, std::isfinite(f) ? f : 0.0);
      v.placed = true;
      v.pos = {p.x, p.y};
    }
    scene.rollEntry[i] = static_cast<uint32_t>(scene.rolls.size());
    scene.rolls.push_back(std::move(v));
  }

  for (int c = 0; c < static_cast<int>(doc.cameras.size()); ++c)
    scene.cameras.push_back({c, At(doc.cameras[static_cast<size_t>(c)].pos)});

  // The rectangles follow the order of scene.tracks and then scene.immos, so the numbers a grid
  // returns are indexes into those lists.
  std::vector<SceneRect> rects;
  rects.reserve(scene.tracks.size());
  for (const SceneTrack& t : scene.tracks) rects.push_back(t.bounds);
  scene.trackGrid.Build(rects, scene.bounds);
  rects.clear();
  for (const SceneImmo& m : scene.immos) rects.push_back(m.bounds);
  scene.immoGrid.Build(rects, scene.bounds);
  return scene;
}

std::optional<size_t> HitTrack(const Scene& scene, ScenePoint p, double tolerance) {
  const SceneRect probe{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
  std::optional<size_t> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (uint32_t k : scene.trackGrid.Query(probe)) {
    const SceneTrack& t = scene.tracks[k];
    double d = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < t.path.size(); ++i) d = std::min(d, SegmentDistance(p, t.path[i - 1], t.path[i]));
    for (const SceneBranch& b : t.branches) d = std::min(d, SegmentDistance(p, t.path.front(), b.to));
    // Strictly nearer, so at equal distance the track with the lower scene index wins. The result
    // is an index into scene.tracks, not into the document.
    if (d <= tolerance && d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

bool DeleteOverlay(const AnlageDoc& doc, const DeleteParams& params, const MarkerSpec& spec, Messages& messages,
                   SceneOverlay& overlay) {
  overlay.box = params.box;
  overlay.boxInside = params.inside;
  DeleteSelection selection;
  const bool ok = ListDeleteArea(doc, params, spec, messages, selection);
  // Taken over even when ok is false, so the overlay shows whatever was selected.
  overlay.deleteTracks = std::move(selection.tracks);
  overlay.deleteImmos = std::move(selection.immos);
  overlay.deleteRolls = std::move(selection.rolls);
  return ok;
}

bool StrandOverlay(const AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, SceneOverlay& overlay) {
  // ListStrand works on a copy, which keeps doc untouched.
  AnlageDoc copy = doc;
  return ListStrand(copy, spec, messages, overlay.strand);
}

namespace {

std::vector<ScenePoint> Outline(const ImmoRec& m) {
  const auto corners = Corners(m);
  std::vector<ScenePoint> out(corners.begin(), corners.end());
  // Repeats the first corner to close the line: five points for four sides.
  out.push_back(corners.front());
  return out;
}

}  // namespace

void MoveOverlay(const AnlageDoc& doc, const MoveParams& params, SceneOverlay& overlay) {
  AnlageDoc moved = doc;
  MoveLayout(moved, params);
  // Compares moved and original elements by index, which relies on MoveLayout keeping their order.
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    const GleisRec& t = moved.tracks[i];
    if (t.id != 0 && (t.startPos != doc.tracks[i].startPos || t.endPos != doc.tracks[i].endPos))
      overlay.moved.push_back(Curve(t, ComputeShape(t)));
  }
  for (size_t i = 0; i < doc.immos.size(); ++i)
    if (moved.immos[i].id != 0 && moved.immos[i].pos != doc.immos[i].pos)
      overlay.moved.push_back(Outline(moved.immos[i]));
}

bool JoinOverlay(const AnlageDoc& doc, const AnlageDoc& second, bool direct, Messages& messages,
                 SceneOverlay& overlay) {
  if (!direct) {
    // Set before the join is tried, so the connector shows even when the join is refused.
    if (const auto c = FindConnector(doc)) overlay.connector = At(c->pos);
  }
  AnlageDoc a = doc;
  AnlageDoc b = second;
  // The counts before the join: what lies beyond them afterwards is taken as added from the second
  // layout.
  const size_t firstTrack = a.tracks.size(), firstImmo = a.immos.size();
  if (!JoinLayouts(a, b, direct ? JoinMode::kDirect : JoinMode::kAtConnectors, messages)) return false;
  for (size_t i = firstTrack; i < a.tracks.size(); ++i)
    if (a.tracks[i].id != 0) overlay.joined.push_back(Curve(a.tracks[i], ComputeShape(a.tracks[i])));
  for (size_t i = firstImmo; i < a.immos.size(); ++i)
    if (a.immos[i].id != 0) overlay.joined.push_back(Outline(a.immos[i]));
  return true;
}

}  // namespace nahtstein
