/*
 * Writes a scene and its overlay as one SVG document in metres. The frame is worked out first,
 * because the viewBox, the stroke width and the cutting of the delete box all depend on it. Each
 * group is then appended to one string, and document order is painting order: tracks, models,
 * vehicles, cameras, overlay. Looks are given as CSS classes on the elements and resolved by the
 * style block in the head. Overlay lists hold document indices, so they are turned into flags by
 * document index before the scene's records are walked.
 */
#include "scene/svg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "support/numbers.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// Layout units to SVG user units: metres to the centimetre, y pointing down. Adding 0.0
// turns a negative zero into 0, so that no "-0.00" appears.
double X(double x) { return std::round(x) / 100.0 + 0.0; }
// North has to point up while SVG counts downwards, so y 250 becomes -2.50.
double Y(double y) { return std::round(-y) / 100.0 + 0.0; }

// Works byte by byte, which is sound for UTF-8 because the bytes of a multi-byte character never
// equal one of these four. Apostrophes pass unchanged, so attribute values must stay in double
// quotes.
std::string Xml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A name from the file: shown with control characters escaped, so that it is valid XML.
std::string Name(std::string_view cp1252) { return Xml(ShownName(cp1252)); }

// The points (100, 200) and (350, 200) give "M1.00 -2.00 L3.50 -2.00". No points give an empty
// string.
std::string PathData(const std::vector<ScenePoint>& pts) {
  std::string d;
  for (size_t i = 0; i < pts.size(); ++i)
    d += fmt::format("{}{:.2f} {:.2f}", i == 0 ? "M" : " L", X(pts[i].x), Y(pts[i].y));
  return d;
}

// One flag per document index below n. Indices past the end are dropped and repeated ones do no
// harm, so callers can look up a record without searching the list.
std::vector<bool> Marks(size_t n, const std::vector<size_t>& indices) {
  std::vector<bool> m(n, false);
  for (size_t i : indices)
    if (i < n) m[i] = true;
  return m;
}

// The part of the layout the picture shows, in layout units, and what follows from it.
struct Frame {
  // Without the margin, which FrameOf adds to the viewBox and AppendOverlay adds again when it
  // cuts the box.
  SceneRect view;
  double margin = 0;
  double x0 = 0, y0 = 0, w = 0, h = 0;  // the viewBox, in metres
  double stroke = 0;
};

// Starts from the scene's bounds and widens them by the delete box and by the appended layout of a
// join, so that both are in the picture even where they lie outside the present layout.
Frame FrameOf(const Scene& scene, const SceneOverlay& overlay) {
  Frame f;
  f.view = scene.bounds;
  SceneRect& view = f.view;
  if (overlay.box) {
    // An open side of the box does not widen the picture.
    const DeleteBox& b = *overlay.box;
    auto finite = [](int32_t v) { return v != kOpenBoxMin && v != kOpenBoxMax; };
    // Each side is added as a point on the existing lower or left edge, so it widens the picture
    // in its own direction only. While the view is still empty the other coordinate counts as 0.
    if (finite(b.min.x)) view.Add(ScenePoint{double(b.min.x), view.Empty() ? 0.0 : view.minY});
    if (finite(b.max.x)) view.Add(ScenePoint{double(b.max.x), view.Empty() ? 0.0 : view.minY});
    if (finite(b.min.y)) view.Add(ScenePoint{view.Empty() ? 0.0 : view.minX, double(b.min.y)});
    if (finite(b.max.y)) view.Add(ScenePoint{view.Empty() ? 0.0 : view.minX, double(b.max.y)});
  }
  for (const auto& line : overlay.joined)
    for (const ScenePoint& p : line) view.Add(p);
  // Nothing to show still needs an area. This one gets a margin of 200, hence a viewBox of -2 -12
  // 14 14 and a stroke of 14 / 800 = 0.0175.
  if (view.Empty()) view = {0, 0, 1000, 1000};
  // Three percent of the larger side, but at least 2 m. The minimum also keeps width and height
  // above zero for a single point, which the division for the picture's height relies on.
  f.margin = std::max({(view.maxX - view.minX) * 0.03, (view.maxY - view.minY) * 0.03, 200.0});
  f.x0 = X(view.minX - f.margin);
  // The viewBox starts at its top left corner, and after the flip the top is the northern edge, so
  // maxY is used and not minY.
  f.y0 = Y(view.maxY + f.margin);
  f.w = (view.maxX - view.minX + 2 * f.margin) / 100.0;
  f.h = (view.maxY - view.minY + 2 * f.margin) / 100.0;
  // Strokes scale with the picture, so that a large layout does not drown in ink.
  f.stroke = std::max(f.w, f.h) / 800.0;
  return f;
}

// The XML declaration, the <svg> element's start with its viewBox, the title and the styles.
void AppendHead(std::string& out, const Frame& f, const std::string& title) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The height follows the proportions of the viewBox at a width of 1200: a layout twice as wide
  // as high gets 600. The clamp keeps very long or very tall layouts at a usable size.
  out += fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"{:.2f} {:.2f} {:.2f} {:.2f}\" width=\"1200\" "
      "height=\"{:.0f}\">\n",
      f.x0, f.y0, f.w, f.h, std::clamp(1200.0 * f.h / f.w, 100.0, 4000.0));
  out += fmt::format("<title>{}</title>\n", Xml(title));
  // Doubled braces are literal braces to fmt. The order of the rules matters: the .gleis variants
  // weigh the same in CSS, so for an element with several classes the later rule wins, and
  // deletion overrides strand, connector and marker.
  out += fmt::format(
      "<style>\n"
      ".gleis{{fill:none;stroke:#333;stroke-width:{0:.3f}}}\n"
      ".abzweig{{fill:none;stroke:#333;stroke-width:{1:.3f};stroke-dasharray:{2:.3f}}}\n"
      ".gleis.marker{{stroke:#c07000}} .gleis.nahtstein{{stroke:#0070c0}}\n"
      ".gleis.strang{{stroke:#008000;stroke-width:{3:.3f}}} .gleis.loeschen{{stroke:#d00000;stroke-width:{3:.3f}}}\n"
      ".prellbock{{fill:#333}}\n"
      ".immobilie{{fill:#d8d0c0;stroke:#806040;stroke-width:{1:.3f}}} .immobilie.nahtstein{{fill:#a0c8f0}}\n"
      ".immobilie.loeschen{{fill:#f0a0a0;stroke:#d00000}}\n"
      ".rollmaterial{{fill:#2050c0}} .rollmaterial.loeschen{{fill:#d00000}}\n"
      ".kamera{{fill:none;stroke:#808080;stroke-width:{1:.3f}}}\n"
      ".loeschbereich{{fill:#d00000;fill-opacity:0.08;stroke:#d00000;stroke-width:{1:.3f};stroke-dasharray:{2:.3f}}}\n"
      ".anlage2{{fill:none;stroke:#0070c0;stroke-width:{0:.3f};stroke-opacity:0.7}}\n"
      ".nahtsteinpunkt{{fill:none;stroke:#0070c0;stroke-width:{1:.3f}}}\n"
      "</style>\n",
      f.stroke, f.stroke / 2, f.stroke * 4, f.stroke * 2.5);
}

// Group "gleise": each element's curve, its branches and its buffer stop.
void AppendTracks(std::string& out, const Scene& scene, const SceneOverlay& overlay, double stroke) {
  const auto deleteTrack = Marks(scene.trackEntry.size(), overlay.deleteTracks);
  const auto strandTrack = Marks(scene.trackEntry.size(), overlay.strand);
  out += "<g id=\"gleise\">\n";
  // Flags are looked up by document index, while data-nr carries the element's own number; the two
  // must not be mixed. A path must have a point wherever there are branches, since they start at
  // its front.
  for (const SceneTrack& t : scene.tracks) {
    std::string cls = "gleis";
    if (t.marker) cls += " marker";
    if (t.connector) cls += " nahtstein";
    if (strandTrack[t.index]) cls += " strang";
    if (deleteTrack[t.index]) cls += " loeschen";
    std::string d = PathData(t.path);
    out += fmt::format("<g class=\"{}\" data-nr=\"{}\"><title>{}</title><path class=\"{}\" d=\"{}\"/>", cls, t.id,
                       Xml(TrackLabel(t)), cls, d);
    for (const SceneBranch& b : t.branches)
      out += fmt::format("<path class=\"abzweig\" d=\"M{:.2f} {:.2f} L{:.2f} {:.2f}\"/>", X(t.path.front().x),
                         Y(t.path.front().y), X(b.to.x), Y(b.to.y));
    if (t.bufferStop)
      out += fmt::format("<circle class=\"prellbock\" cx=\"{:.2f}\" cy=\"{:.2f}\" r=\"{:.3f}\"/>", X(t.bufferStop->x),
                         Y(t.bufferStop->y), stroke * 3);
    out += "</g>\n";
  }
  out += "</g>\n";
}

// Group "immobilien": each placed model as its outline.
void AppendImmos(std::string& out, const Scene& scene, const SceneOverlay& overlay) {
  const auto deleteModel = Marks(scene.immoEntry.size(), overlay.deleteImmos);
  out += "<g id=\"immobilien\">\n";
  for (const SceneImmo& m : scene.immos) {
    std::string cls = "immobilie";
    if (m.connector) cls += " nahtstein";
    if (deleteModel[m.index]) cls += " loeschen";
    std::string pts;
    // The corners keep their order, and the polygon closes itself, so the first one is not
    // repeated.
    for (const ScenePoint& p : m.corners) pts += fmt::format("{}{:.2f},{:.2f}", pts.empty() ? "" : " ", X(p.x), Y(p.y));
    out += fmt::format(
        "<polygon class=\"{}\" data-nr=\"{}\" points=\"{}\"><title>Immobilie Nr. {} \"{}\"</title></polygon>\n", cls,
        m.id, pts, m.id, Name(m.name));
  }
  out += "</g>\n";
}

// Group "rollmaterial": each vehicle whose element exists, at its place on it.
void AppendRolls(std::string& out, const Scene& scene, const SceneOverlay& overlay, double stroke) {
  const auto deleteVehicle = Marks(scene.rollEntry.size(), overlay.deleteRolls);
  out += "<g id=\"rollmaterial\">\n";
  for (const SceneRoll& v : scene.rolls) {
    // Without an element there is no valid position to draw.
    if (!v.placed) continue;
    std::string cls = "rollmaterial";
    if (deleteVehicle[v.index]) cls += " loeschen";
    out += fmt::format(
        "<circle class=\"{}\" data-nr=\"{}\" cx=\"{:.2f}\" cy=\"{:.2f}\" r=\"{:.3f}\"><title>Rollmaterial Nr. {} "
        "\"{}\" auf Gleis Nr. {}</title></circle>\n",
        cls, v.id, X(v.pos.x), Y(v.pos.y), stroke * 4, v.id, Name(v.name), v.trackId);
  }
  out += "</g>\n";
}

// Group "kameras": a square about each camera's position.
void AppendCameras(std::string& out, const Scene& scene, double stroke) {
  out += "<g id=\"kameras\">\n";
  // The position is the square's centre, so the corner is set back by half of its side of eight
  // strokes. Numbers are shown from 1, the index counts from 0.
  for (const SceneCamera& c : scene.cameras)
    out += fmt::format(
        "<rect class=\"kamera\" data-nr=\"{}\" x=\"{:.2f}\" y=\"{:.2f}\" width=\"{:.3f}\" "
        "height=\"{:.3f}\"><title>Kamera "
        "{}</title></rect>\n",
        c.index + 1, X(c.pos.x) - stroke * 4, Y(c.pos.y) - stroke * 4, stroke * 8, stroke * 8, c.index + 1);
  out += "</g>\n";
}

// The overlay: the Löschen box (group "loeschbereich", cut to the picture), the second
// layout of a join ("anlage2") and its seam ("nahtstein").
void AppendOverlay(std::string& out, const SceneOverlay& overlay, const Frame& f) {
  if (overlay.box) {
    const DeleteBox& b = *overlay.box;
    const SceneRect& view = f.view;
    // The cut goes to the edge of the picture, margin included, so an open side runs to the border
    // and not to an enormous coordinate. The margin keeps lo below hi, as std::clamp demands.
    const double lo = view.minX - f.margin, hi = view.maxX + f.margin, bo = view.minY - f.margin,
                 to = view.maxY + f.margin;
    auto clampX = [&](int32_t v) { return std::clamp(double(v), lo, hi); };
    auto clampY = [&](int32_t v) { return std::clamp(double(v), bo, to); };
    const double bx0 = clampX(b.min.x), bx1 = clampX(b.max.x), by0 = clampY(b.min.y), by1 = clampY(b.max.y);
    out += "<g id=\"loeschbereich\">\n";
    // A box with its sides in the wrong order would give a negative width or height, so the group
    // then stays empty.
    if (bx0 <= bx1 && by0 <= by1)
      out += fmt::format(
          "<rect class=\"loeschbereich\" x=\"{:.2f}\" y=\"{:.2f}\" width=\"{:.2f}\" "
          "height=\"{:.2f}\"><title>{}</title></rect>\n",
          X(bx0), Y(by1), (bx1 - bx0) / 100.0, (by1 - by0) / 100.0,
          overlay.boxInside ? "ausgewählten Bereich löschen" : "ausgewählten Bereich stehen lassen, Rest löschen");
    out += "</g>\n";
  }
  if (!overlay.joined.empty()) {
    out += "<g id=\"anlage2\">\n";
    for (const auto& line : overlay.joined) out += fmt::format("<path class=\"anlage2\" d=\"{}\"/>\n", PathData(line));
    out += "</g>\n";
  }
  if (overlay.connector)
    out += fmt::format(
        "<g id=\"nahtstein\"><circle class=\"nahtsteinpunkt\" cx=\"{:.2f}\" cy=\"{:.2f}\" "
        "r=\"{:.3f}\"><title>Nahtstein "
        "bei X {} Y {}</title></circle></g>\n",
        X(overlay.connector->x), Y(overlay.connector->y), f.stroke * 10, MetresWithComma(overlay.connector->x),
        MetresWithComma(overlay.connector->y));
}

}  // namespace

// The title is expected as UTF-8 and is escaped here, so it must not be escaped beforehand.
std::string WriteSvg(const Scene& scene, const SceneOverlay& overlay, const std::string& title) {
  const Frame frame = FrameOf(scene, overlay);
  std::string out;
  // A rough guess to save reallocations; the string still grows when names or curves need more.
  out.reserve(256 + scene.tracks.size() * 160 + scene.immos.size() * 160);
  AppendHead(out, frame, title);
  AppendTracks(out, scene, overlay, frame.stroke);
  AppendImmos(out, scene, overlay);
  AppendRolls(out, scene, overlay, frame.stroke);
  AppendCameras(out, scene, frame.stroke);
  AppendOverlay(out, overlay, frame);
  out += "</svg>\n";
  return out;
}

}  // namespace nahtstein
