/*
 * Maps layout coordinates to pixels and turns a scene with its overlay into calls on a painter.
 * The view holds a size, a centre and a scale; ToPixels and ToLayout undo one another, and Fit,
 * ZoomAt and Pan only alter centre and scale. PaintScene takes the view's visible rectangle,
 * fetches the models and tracks that meet it from the scene's grids, sorts them by look and paints
 * from bottom to top: models, tracks, vehicles and cameras, overlays, scale bar. The size has to
 * be set before Fit, which derives the scale from it.
 */
#include "scene/scene_paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace nahtstein {

// Centre and scale stay, so a resized window keeps its middle and shows more or less around it.
void SceneView::SetSize(double width, double height) {
  width_ = width;
  height_ = height;
}

// The scale is taken as given and must be above zero, because ToLayout, Visible and Pan divide by
// it.
void SceneView::Set(ScenePoint centre, double scale) {
  centre_ = centre;
  scale_ = scale;
}

// Layout y grows to the north and pixel y downwards, hence the minus. In a view of 800 x 600
// centred on (0, 0) at scale 0.5, the point (100, 100) lands on pixel (450, 250).
PixelPoint SceneView::ToPixels(ScenePoint p) const {
  return {width_ / 2.0 + (p.x - centre_.x) * scale_, height_ / 2.0 - (p.y - centre_.y) * scale_};
}

ScenePoint SceneView::ToLayout(PixelPoint p) const {
  return {centre_.x + (p.x - width_ / 2.0) / scale_, centre_.y - (p.y - height_ / 2.0) / scale_};
}

SceneRect SceneView::Visible() const {
  return {centre_.x - width_ / 2.0 / scale_, centre_.y - height_ / 2.0 / scale_, centre_.x + width_ / 2.0 / scale_,
          centre_.y + height_ / 2.0 / scale_};
}

void SceneView::Fit(const SceneRect& bounds) {
  SceneRect r = bounds;
  if (r.Empty()) r = {0, 0, 1000, 1000};
  // The minimum of 100 units keeps a single point or a straight line from dividing by zero. The
  // smaller of the two scales is used, so that both directions fit.
  const double w = std::max(r.maxX - r.minX, 100.0), h = std::max(r.maxY - r.minY, 100.0);
  scale_ = std::min((width_ - 20) / w, (height_ - 20) / h);
  // A view of 20 pixels or less in one direction gives a scale of zero or below, which the later
  // divisions could not bear.
  if (!(scale_ > 0)) scale_ = 0.01;
  centre_ = {(r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2};
}

void SceneView::ZoomAt(PixelPoint at, double steps) {
  // The layout point under the cursor is read before and after the scale changes, and the centre
  // moves by the difference. This also holds where the clamp cuts a step short, since the second
  // reading uses the scale really in force.
  const ScenePoint before = ToLayout(at);
  scale_ = std::clamp(scale_ * std::pow(1.25, steps), 1e-6, 100.0);
  const ScenePoint after = ToLayout(at);
  centre_.x += before.x - after.x;
  centre_.y += before.y - after.y;
}

void SceneView::Pan(double dx, double dy) {
  // The centre moves against the drawing: 10 pixels to the right at scale 0.5 take it 20 units
  // west.
  centre_.x -= dx / scale_;
  centre_.y += dy / scale_;
}

ScaleBar ScaleBarFor(double pixelsPerUnit) {
  const double metrePixels = pixelsPerUnit * 100;
  // The power of ten whose bar is more than 10 and at most 100 pixels long, so that 1, 2, 5 or 10
  // times it reaches 60. At 0.5 pixels per unit a metre has 50 pixels, the power is 1, and 2 m
  // give a bar of 100 pixels.
  const double power = std::pow(10.0, std::floor(std::log10(100 / metrePixels)));
  double metres = power * 10;
  for (double m : {1.0, 2.0, 5.0})
    if (m * power * metrePixels >= 60) {
      metres = m * power;
      break;
    }
  ScaleBar bar;
  bar.metres = metres;
  bar.pixels = metres * metrePixels;
  if (metres >= 1) {
    bar.label = fmt::format("{:.0f} m", metres);
  } else {
    bar.label = fmt::format("{:.2f} m", metres);
    std::replace(bar.label.begin(), bar.label.end(), '.', ',');
  }
  return bar;
}

namespace {

constexpr PaintColour kWhite{0xff, 0xff, 0xff};
constexpr PaintColour kBlack{0, 0, 0};
constexpr PaintColour kGrey{0xa0, 0xa0, 0xa4};  // the toolkits' standard grey
constexpr PaintColour kRed{0xd0, 0, 0};

PaintPen Pen(PaintColour colour, double width, bool dashed = false, bool roundCap = false) {
  return PaintPen{colour, width, dashed, roundCap};
}

}  // namespace

PaintStats PaintScene(ScenePainter& painter, const Scene& scene, const SceneOverlay& overlay, const SceneView& view,
                      std::optional<size_t> selected) {
  PaintStats stats;
  painter.Clear(kWhite);
  painter.Antialias(true);
  const auto map = [&](ScenePoint p) { return view.ToPixels(p); };
  const SceneRect visible = view.Visible();
  const ScenePoint a{visible.minX, visible.minY};
  const ScenePoint b{visible.maxX, visible.maxY};
  const double scale = view.scale();
  const double pixel = 1 / scale;  // one pixel in layout units

  // Indexed by document index, as the overlay's lists are; an index past the end is ignored. Bits,
  // because an element can be in both lists.
  std::vector<uint8_t> mark(scene.trackEntry.size(), 0);  // 1 delete, 2 strand
  for (size_t i : overlay.deleteTracks)
    if (i < mark.size()) mark[i] |= 1;
  for (size_t i : overlay.strand)
    if (i < mark.size()) mark[i] |= 2;

  std::vector<bool> modelGone(scene.immoEntry.size(), false);
  for (size_t i : overlay.deleteImmos)
    if (i < modelGone.size()) modelGone[i] = true;
  const auto models = scene.immoGrid.Query(visible);
  const auto tracks = scene.trackGrid.Query(visible);
  // Counted by bounds, so a curve that itself misses the view can still be included.
  stats.immos = models.size();
  stats.tracks = tracks.size();
  const bool detail = scale * 100 > 0.5;  // one metre above half a pixel: curves, branches, vehicles
  // Many records in view: no smoothing, one-pixel lines and dots (the fast paths of the
  // painters), and everything of one look in one call.
  const bool crowded = tracks.size() + models.size() >= 8000;
  painter.Antialias(!crowded);

  // Placed models below the track; those smaller than two pixels as dots.
  enum { kPlainModel, kConnectorModel, kGoneModel, kModelLooks };
  constexpr PaintColour modelFill[kModelLooks] = {{0xd8, 0xd0, 0xc0}, {0xa0, 0xc8, 0xf0}, {0xf0, 0xa0, 0xa0}};
  constexpr PaintColour modelLine[kModelLooks] = {{0x80, 0x60, 0x40}, {0x00, 0x70, 0xc0}, {0xd0, 0, 0}};
  std::vector<PixelPoint> dots[kModelLooks];
  for (uint32_t k : models) {
    const SceneImmo& m = scene.immos[k];
    const int look = modelGone[m.index] ? kGoneModel : m.connector ? kConnectorModel : kPlainModel;
    // Both sides must be below two pixels; a long thin model keeps its outline.
    if ((m.bounds.maxX - m.bounds.minX) < 2 * pixel && (m.bounds.maxY - m.bounds.minY) < 2 * pixel) {
      dots[look].push_back(map(m.pos));
      continue;
    }
    PixelPoint poly[4];
    for (size_t i = 0; i < 4; ++i) poly[i] = map(m.corners[i]);
    painter.SetBrush(modelFill[look]);
    painter.SetPen(Pen(modelLine[look], 0));
    painter.Polygon(poly);
  }
  painter.NoBrush();
  for (int look = 0; look < kModelLooks; ++look) {
    if (dots[look].empty()) continue;
    painter.SetPen(Pen(modelLine[look], crowded ? 1 : 2));
    painter.Points(dots[look]);
  }

  enum { kPlain, kMarker, kConnector, kStrand, kGone, kSelected, kTrackLooks };
  constexpr PaintColour trackColour[kTrackLooks] = {{0x33, 0x33, 0x33}, {0xc0, 0x70, 0x00}, {0x00, 0x70, 0xc0},
                                                    {0x00, 0x80, 0x00}, {0xd0, 0x00, 0x00}, {0xff, 0x00, 0xff}};
  constexpr double trackWidth[kTrackLooks] = {1.5, 2, 2, 3.5, 3.5, 4};
  std::vector<PixelLine> lines[kTrackLooks], branches[kTrackLooks];
  std::vector<PixelPoint> stops[kTrackLooks];
  // Each test below overrides the ones before it, so deletion hides the strand colour and
  // selection hides both. The selection is compared with the position in scene.tracks, not with
  // the document index.
  for (uint32_t k : tracks) {
    const SceneTrack& t = scene.tracks[k];
    int look = kPlain;
    if (t.marker) look = kMarker;
    if (t.connector) look = kConnector;
    if (mark[t.index] & 2) look = kStrand;
    if (mark[t.index] & 1) look = kGone;
    if (selected && *selected == k) look = kSelected;
    // Without detail a curve shrinks to the chord between its ends. The path needs at least one
    // point, as front and back are read unchecked.
    if (!detail || t.path.size() == 2) {
      lines[look].push_back({map(t.path.front()), map(t.path.back())});
    } else {
      PixelPoint from = map(t.path.front());
      for (size_t i = 1; i < t.path.size(); ++i) {
        const PixelPoint to = map(t.path[i]);
        lines[look].push_back({from, to});
        from = to;
      }
    }
    if (!detail) continue;
    for (const SceneBranch& br : t.branches) branches[look].push_back({map(t.path.front()), map(br.to)});
    if (t.bufferStop) stops[look].push_back(map(*t.bufferStop));
  }
  // Looks are painted in enum order, so plain track lies lowest and the selected element on top,
  // whatever order the grid returned.
  for (int look = 0; look < kTrackLooks; ++look) {
    if (!lines[look].empty()) {
      const double width = crowded && look == kPlain ? 1 : trackWidth[look];
      painter.SetPen(Pen(trackColour[look], width, false, true));
      painter.Lines(lines[look]);
    }
    if (!branches[look].empty()) {
      painter.SetPen(Pen(trackColour[look], 1, true));
      painter.Lines(branches[look]);
    }
    if (!stops[look].empty()) {
      painter.SetPen(Pen(trackColour[look], 6, false, true));
      painter.Points(stops[look]);
    }
  }
  painter.Antialias(true);

  if (detail) {
    std::vector<bool> vehicleGone(scene.rollEntry.size(), false);
    for (size_t i : overlay.deleteRolls)
      if (i < vehicleGone.size()) vehicleGone[i] = true;
    painter.NoPen();
    for (const SceneRoll& v : scene.rolls) {
      // Vehicles are in no grid, so each is tested here by its centre.
      if (!v.placed || v.pos.x < a.x || v.pos.x > b.x || v.pos.y < a.y || v.pos.y > b.y) continue;
      painter.SetBrush(vehicleGone[v.index] ? kRed : PaintColour{0x20, 0x50, 0xc0});
      painter.Ellipse(map(v.pos), 3.5, 3.5);
    }
    painter.NoBrush();
    painter.SetPen(Pen(kGrey, 1));
    for (const SceneCamera& c : scene.cameras) {
      const PixelPoint p = map(c.pos);
      painter.Rect({p.x - 4, p.y - 4}, {p.x + 4, p.y + 4});
    }
  }

  // Overlays: the box, the second layout in place, the moved outlines, the seam.
  if (overlay.box) {
    const DeleteBox& box = *overlay.box;
    // An open side of the box lies far outside the view. Cutting it one pixel beyond the edge
    // keeps the coordinates small and the cut side out of sight.
    const double x0 = std::max<double>(box.min.x, a.x - pixel), x1 = std::min<double>(box.max.x, b.x + pixel);
    const double y0 = std::max<double>(box.min.y, a.y - pixel), y1 = std::min<double>(box.max.y, b.y + pixel);
    if (x0 <= x1 && y0 <= y1) {
      painter.SetPen(Pen(kRed, 1, true));
      painter.SetBrush({0xd0, 0, 0, 24});
      painter.Rect(map({x0, y1}), map({x1, y0}));
      painter.NoBrush();
    }
  }
  std::vector<PixelPoint> poly;
  // The buffer is refilled for each line, so the painter must be done with the points when
  // Polyline returns.
  const auto outlines = [&](const std::vector<std::vector<ScenePoint>>& all, PaintColour colour) {
    painter.SetPen(Pen(colour, 1.5));
    for (const auto& line : all) {
      poly.clear();
      for (const ScenePoint& p : line) poly.push_back(map(p));
      painter.Polyline(poly);
    }
  };
  outlines(overlay.joined, {0x00, 0x70, 0xc0, 180});
  outlines(overlay.moved, {0x00, 0x90, 0x90, 200});
  if (overlay.connector) {
    // The ring stays hollow because the brush is off by now, whichever branches above ran.
    painter.SetPen(Pen({0x00, 0x70, 0xc0}, 2));
    painter.Ellipse(map(*overlay.connector), 9, 9);
  }

  const ScaleBar bar = ScaleBarFor(scale);
  const PixelPoint origin{12, view.height() - 14};
  painter.SetPen(Pen(kBlack, 2));
  const PixelLine barLines[] = {{origin, {origin.x + bar.pixels, origin.y}},
                                {{origin.x, origin.y - 4}, {origin.x, origin.y + 4}},
                                {{origin.x + bar.pixels, origin.y - 4}, {origin.x + bar.pixels, origin.y + 4}}};
  for (const PixelLine& line : barLines) painter.Lines({&line, 1});
  painter.Text({origin.x + bar.pixels + 6, origin.y + 5}, bar.label);
  return stats;
}

}  // namespace nahtstein
