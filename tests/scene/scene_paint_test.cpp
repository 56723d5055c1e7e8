// The preview's painting through a painter that records its calls.
#include "scene/scene_paint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/delete.h"
#include "operations/strand.h"
#include "scene/scene.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

// Keeps the filled ellipses (the vehicles) with the brush they were filled with.
class RecordingPainter final : public ScenePainter {
 public:
  // Fill stays empty for an ellipse drawn while no brush was set, so an outline alone can't be
  // taken for a coloured dot.
  struct Dot {
    PixelPoint centre;
    std::optional<PaintColour> fill;
  };
  void Antialias(bool) override {}
  void Clear(PaintColour) override {}
  void SetPen(const PaintPen&) override {}
  void NoPen() override {}
  void SetBrush(PaintColour colour) override { brush_ = colour; }
  void NoBrush() override { brush_.reset(); }
  void Lines(std::span<const PixelLine>) override {}
  void Points(std::span<const PixelPoint>) override {}
  void Polyline(std::span<const PixelPoint>) override {}
  void Polygon(std::span<const PixelPoint>) override {}
  // The brush is copied at the moment of the call, so a later SetBrush or NoBrush leaves the dots
  // already kept as they are.
  void Ellipse(PixelPoint centre, double, double) override { dots.push_back({centre, brush_}); }
  void Rect(PixelPoint, PixelPoint) override {}
  void Text(PixelPoint, std::string_view) override {}

  std::vector<Dot> dots;

 private:
  std::optional<PaintColour> brush_;
};

TEST(PaintScene, VehiclesTheOverlayDeletesAreRedTheOthersNot) {
  // Three elements along x with a vehicle on each; Rollmaterial deleted inside x <= 1500.
  AnlageDoc doc;
  for (uint16_t id = 1; id <= 3; ++id) {
    const int32_t x = 1000 * (id - 1);
    doc.tracks.push_back(test::MakeTrack(id, 1, {x, 0, 0}, {x + 1000, 0, 0}));
    RollRec r;
    r.id = id;
    r.name = "Wagen";
    r.trackId = id;
    // Halfway along each element, so the vehicles stand at x 500, 1500 and 2500. The second stands
    // right on the box's limit but must survive, because its element runs on to 2000.
    r.trackPos = 500;
    doc.rolls.push_back(r);
  }
  DeleteParams params;
  params.deleteRolls = true;
  params.box.max.x = 1500;
  SceneOverlay overlay;
  test::RecordingMessages messages;
  ASSERT_TRUE(DeleteOverlay(doc, params, MarkerSpec{}, messages, overlay));
  ASSERT_EQ(overlay.deleteRolls, (std::vector<size_t>{0})) << "only the first element lies wholly in the box";

  const Scene scene = BuildScene(doc);
  SceneView view;
  view.SetSize(600, 200);
  view.Fit(scene.bounds);
  RecordingPainter painter;
  PaintScene(painter, scene, overlay, view, std::nullopt);

  // Each vehicle is one dot where it stands; red for the one Löschen takes away.
  ASSERT_EQ(scene.rolls.size(), 3u);
  for (const SceneRoll& v : scene.rolls) {
    const PixelPoint at = view.ToPixels(v.pos);
    // Dots are matched by place, not by drawing order: ToPixels gives the expected centre, and
    // half a pixel of tolerance absorbs rounding. If several ellipses share a centre, the first
    // one drawn is judged.
    const auto dot = std::find_if(painter.dots.begin(), painter.dots.end(), [&](const RecordingPainter::Dot& d) {
      return std::abs(d.centre.x - at.x) < 0.5 && std::abs(d.centre.y - at.y) < 0.5;
    });
    ASSERT_NE(dot, painter.dots.end()) << "vehicle " << v.id;
    ASSERT_TRUE(dot->fill.has_value()) << "vehicle " << v.id;
    const bool red = *dot->fill == PaintColour{0xd0, 0, 0};
    // Comparing the two conditions checks both directions: vehicle 0, the one listed in
    // overlay.deleteRolls, must be red, and a red dot for vehicle 1 or 2 fails as well.
    EXPECT_EQ(red, v.index == 0) << "vehicle " << v.id;
  }
}

}  // namespace
}  // namespace nahtstein
