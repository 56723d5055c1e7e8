// Painting the scene, free of any toolkit: the view (which part of the layout is seen at
// which scale), the scale bar, and the drawing itself as calls on a small painter that
// each window implements with its toolkit's own calls (QPainter, GDI). So both windows
// draw the same marks in the same colours, and what the drawing shows is decided once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scene/scene.h"

namespace nahtstein {

// A point in view pixels: x to the right, y downwards.
struct PixelPoint {
  double x = 0, y = 0;
};
struct PixelLine {
  PixelPoint from, to;
};

struct PaintColour {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const PaintColour&, const PaintColour&) = default;
};

struct PaintPen {
  PaintColour colour;
  double width = 0;  // pixels; 0: one pixel whatever the scale
  bool dashed = false;
  bool roundCap = false;  // else square
};

// What the drawing needs of a toolkit's painter. Lines, outlines and points take the pen
// (points are dots of the pen's width); polygons, ellipses and rectangles are filled with
// the brush and outlined with the pen.
class ScenePainter {
 public:
  virtual ~ScenePainter() = default;
  virtual void Antialias(bool on) = 0;
  virtual void Clear(PaintColour colour) = 0;  // the whole view
  virtual void SetPen(const PaintPen& pen) = 0;
  virtual void NoPen() = 0;
  virtual void SetBrush(PaintColour colour) = 0;
  virtual void NoBrush() = 0;
  virtual void Lines(std::span<const PixelLine> lines) = 0;
  virtual void Points(std::span<const PixelPoint> points) = 0;
  virtual void Polyline(std::span<const PixelPoint> points) = 0;
  virtual void Polygon(std::span<const PixelPoint> points) = 0;
  virtual void Ellipse(PixelPoint centre, double rx, double ry) = 0;
  virtual void Rect(PixelPoint topLeft, PixelPoint bottomRight) = 0;
  // Text in the pen's colour, its baseline starting at `at`.
  virtual void Text(PixelPoint at, std::string_view utf8) = 0;
};

// Which part of the layout a view of width x height pixels shows: the layout point at the
// view's centre and the pixels per layout unit. North is up.
class SceneView {
 public:
  void SetSize(double width, double height);
  double width() const { return width_; }
  double height() const { return height_; }
  double scale() const { return scale_; }
  ScenePoint centre() const { return centre_; }
  void Set(ScenePoint centre, double scale);

  PixelPoint ToPixels(ScenePoint p) const;
  ScenePoint ToLayout(PixelPoint p) const;
  // The layout rectangle in view.
  SceneRect Visible() const;

  // All of r in view with a margin of 10 pixels; an empty r counts as 10 m square at the
  // origin, a narrower one as at least 1 m wide and high.
  void Fit(const SceneRect& r);
  // Zooms by 1.25 per step (120 wheel units), keeping the layout point under `at` where it is.
  void ZoomAt(PixelPoint at, double steps);
  // Moves the drawing by (dx, dy) pixels.
  void Pan(double dx, double dy);

 private:
  double width_ = 0, height_ = 0;
  double scale_ = 1;  // pixels per layout unit
  ScenePoint centre_;
};

// The scale bar: 1, 2 or 5 times a power of ten metres, 60 to 150 pixels long at the
// given scale; the label as the pages write lengths ("10 m", "0,50 m").
struct ScaleBar {
  double metres = 0;
  double pixels = 0;
  std::string label;
};
ScaleBar ScaleBarFor(double pixelsPerUnit);

// What the drawing put on the view: the records in view after culling.
struct PaintStats {
  size_t tracks = 0;
  size_t immos = 0;
};

// Draws the scene and its overlay in the view: placed models, track elements (what the
// overlay deletes in red, the strand in green, the selected element in magenta), vehicles
// and cameras when one metre is more than half a pixel, then the Löschen box, the second
// layout of a join, the moved outlines, the seam and the scale bar.
PaintStats PaintScene(ScenePainter& painter, const Scene& scene, const SceneOverlay& overlay, const SceneView& view,
                      std::optional<size_t> selected);

}  // namespace nahtstein
