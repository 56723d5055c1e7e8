// The preview's logic without a window: the view's zoom, pan and fit, the scale bar, when
// the layout is read again, and what a click selects.
#include "pages/preview_model.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "testkit/layout_builder.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::BuildLayout;
using test::LayoutSpec;
using test::MakeTrack;

TEST(PreviewView, ZoomKeepsThePointUnderThePointerAndPanMovesTheDrawing) {
  struct Case {
    PixelPoint at;
    double steps;
    double scale;  // afterwards
  };
  const Case cases[] = {
      {{100, 50}, 1, 1.25},
      {{0, 0}, -2, 0.64},
      {{400, 300}, 0.5, std::sqrt(1.25)},
      {{10, 290}, 200, 100},  // held at the largest scale
  };
  for (const Case& c : cases) {
    SceneView view;
    view.SetSize(400, 300);
    view.Set({1000, -500}, 1);
    const ScenePoint before = view.ToLayout(c.at);
    view.ZoomAt(c.at, c.steps);
    EXPECT_NEAR(view.scale(), c.scale, 1e-9) << c.steps;
    const ScenePoint after = view.ToLayout(c.at);
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
  }
  SceneView view;
  view.SetSize(400, 300);
  view.Set({0, 0}, 2);
  const PixelPoint origin = view.ToPixels({0, 0});
  view.Pan(30, -10);  // the drawing follows the pointer: right and up
  EXPECT_NEAR(view.ToPixels({0, 0}).x, origin.x + 30, 1e-9);
  EXPECT_NEAR(view.ToPixels({0, 0}).y, origin.y - 10, 1e-9);
}

TEST(PreviewView, FitShowsAllWithAMarginAndNorthUp) {
  SceneView view;
  view.SetSize(420, 220);
  view.Fit({-1000, 0, 3000, 1000});       // 40 m x 10 m
  EXPECT_NEAR(view.scale(), 0.1, 1e-12);  // (420 - 20) / 4000
  EXPECT_NEAR(view.ToPixels({-1000, 1000}).x, 10, 1e-9);
  EXPECT_NEAR(view.ToPixels({3000, 0}).x, 410, 1e-9);
  EXPECT_LT(view.ToPixels({0, 1000}).y, view.ToPixels({0, 0}).y);
  view.Fit(SceneRect{});  // nothing to show: ten metres about the origin
  EXPECT_NEAR(view.scale(), 0.2, 1e-12);
  EXPECT_NEAR(view.centre().x, 500, 1e-12);
}

TEST(PreviewView, ScaleBarIsOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double metrePixels;
    double metres;
    const char* label;
  };
  const Case cases[] = {{100, 1, "1 m"},      {30, 2, "2 m"},      {10, 10, "10 m"},
                        {250, 0.5, "0,50 m"}, {0.7, 100, "100 m"}, {0.013, 5000, "5000 m"}};
  for (const Case& c : cases) {
    const ScaleBar bar = ScaleBarFor(c.metrePixels / 100);
    EXPECT_NEAR(bar.metres, c.metres, 1e-9) << c.metrePixels;
    EXPECT_EQ(bar.label, c.label);
    EXPECT_GE(bar.pixels, 60);
    EXPECT_LE(bar.pixels, 150);
  }
}

class PreviewModelTest : public ::testing::Test {
 protected:
  void Write(size_t tracks) {
    LayoutSpec s;
    for (size_t i = 0; i < tracks; ++i) {
      const auto x = static_cast<int32_t>(1000 * i);
      s.tracks.push_back(MakeTrack(static_cast<uint16_t>(i + 1), 1, {x, 0, 0}, {x + 1000, 0, 0}));
    }
    test::WriteBytes(file_, BuildLayout(s));
  }
  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "anlage.anl";
  std::string path_ = file_.string();
};

TEST_F(PreviewModelTest, ReadsTheFileAgainOnlyWhenItChanged) {
  Write(3);
  PreviewModel model;
  model.SetViewSize(400, 300);
  EXPECT_TRUE(model.Refresh(path_, {}));
  EXPECT_EQ(model.scene().tracks.size(), 3u);
  EXPECT_FALSE(model.Refresh(path_, {})) << "nothing changed";

  Write(2);  // another program writes the layout
  EXPECT_TRUE(model.Refresh(path_, {}));
  EXPECT_EQ(model.scene().tracks.size(), 2u);

  // A request that differs is worked out again, the same one not.
  PreviewRequest request;
  request.kind = PreviewRequest::kDelete;
  request.del.deleteTracks = true;
  request.del.box.max.x = 1500;
  EXPECT_TRUE(model.Refresh(path_, request));
  EXPECT_EQ(model.overlay().deleteTracks, (std::vector<size_t>{0}));
  EXPECT_FALSE(model.Refresh(path_, request));

  // A file that cannot be read leaves nothing drawn and says why.
  std::filesystem::remove(file_);
  EXPECT_TRUE(model.Refresh(path_, request));
  EXPECT_TRUE(model.scene().tracks.empty());
  EXPECT_EQ(model.Status(), path_ + " kann nicht geöffnet werden: Datei nicht gefunden.")
      << "the load's own message, without its line end";
}

TEST_F(PreviewModelTest, AClickSelectsAndADragPans) {
  Write(3);
  PreviewModel model;
  model.SetViewSize(400, 300);
  model.Refresh(path_, {});
  const PixelPoint onSecond = model.view().ToPixels({1500, 0});
  const ScenePoint centre = model.view().centre();

  model.Press(onSecond);
  EXPECT_FALSE(model.DragTo({onSecond.x + 2, onSecond.y + 1}));  // 3 pixels: still a click
  EXPECT_TRUE(model.Release({onSecond.x + 2, onSecond.y + 1}));
  EXPECT_EQ(model.SelectedId(), 2);
  EXPECT_EQ(model.Caption(), TrackLabel(model.scene().tracks[1]));

  model.Press({10, 10});
  EXPECT_TRUE(model.DragTo({30, 10}));
  EXPECT_FALSE(model.Release({30, 10}));
  EXPECT_EQ(model.SelectedId(), 2) << "a drag keeps the selection";
  EXPECT_LT(model.view().centre().x, centre.x);

  EXPECT_FALSE(model.SelectAt({onSecond.x, onSecond.y + 50}));  // empty paper
  EXPECT_EQ(model.Caption(), "");
}

TEST_F(PreviewModelTest, TickingRollmaterialMarksTheVehiclesLoeschenRemoves) {
  // Two elements with a vehicle on each; the box holds the first element.
  LayoutSpec s;
  for (uint16_t id = 1; id <= 2; ++id) {
    const int32_t x = 1000 * (id - 1);
    s.tracks.push_back(MakeTrack(id, 1, {x, 0, 0}, {x + 1000, 0, 0}));
    test::RawRoll r;
    r.id = id;
    r.trackId = id;
    r.trackPos = 500;
    s.rolls.push_back(r);
  }
  test::WriteBytes(file_, BuildLayout(s));
  PreviewModel model;
  model.SetViewSize(400, 300);
  PreviewRequest request;
  request.kind = PreviewRequest::kDelete;
  request.del.deleteImmos = true;
  request.del.box.max.x = 1500;
  ASSERT_TRUE(model.Refresh(path_, request));
  EXPECT_TRUE(model.overlay().deleteRolls.empty());

  // "Rollmaterial" ticked as well: the request differs, the vehicle in the box is marked.
  request.del.deleteRolls = true;
  EXPECT_TRUE(model.Refresh(path_, request));
  EXPECT_TRUE(model.overlay().deleteTracks.empty());
  EXPECT_EQ(model.overlay().deleteRolls, (std::vector<size_t>{0}));
  EXPECT_EQ(model.Status(), "");
}

TEST(PreviewMarker, NumbersGoIntoAModeThatTakesThem) {
  // 0 "aus Anlage", 1 "nur ein Gleis", 2 "+ (vorwärts)", 3 "-  (rückwärts)"
  const int start[] = {2, 1, 2, 3};
  const int end[] = {2, 2, 2, 3};
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(MarkerModeForNumber(index, true), start[index]) << index;
    EXPECT_EQ(MarkerModeForNumber(index, false), end[index]) << index;
  }
}

}  // namespace
}  // namespace nahtstein
