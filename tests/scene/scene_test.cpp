/*
 * Checks how a layout document becomes the drawable scene and how the preview overlays for
 * deleting, walking a strand and moving are worked out. Each test builds a small document in
 * memory, passes it to BuildScene or an overlay function, and compares the result with
 * hand-computed points, with the geometry functions, or with the real operation run on a second
 * document. Records are numbered by id from 1, while overlays and entry tables use positions from
 * 0, so id 2 is usually position 1. An id of 0 marks a deleted record that still takes up its
 * position in the list.
 */
#include "scene/scene.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "geometry/track_shape.h"
#include "operations/delete.h"
#include "operations/strand_fixtures.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeImmo;
using test::MakeTrack;
using test::RecordingMessages;

// Adds up the straight pieces between neighbouring points, so a path of one point or none has
// length 0. For points on an arc the sum stays below the arc's length, which is why the caller
// compares it with a tolerance.
double PathLength(const std::vector<ScenePoint>& p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i) s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  return s;
}

TEST(SceneTrack, CurvesRunFromStartToEndAndFollowTheElementGeometry) {
  struct Case {
    Pos3 end;
    bool arc;
    ScenePoint middle;  // the curve's point halfway along
  };
  // Offset of the 45 degree point on a circle of radius 1000, about 707.1. With the centre at (0,
  // 1000), the middle of the quarter circle lies at (707.1, 292.9).
  const double h = 1000 * std::sqrt(0.5);
  const Case cases[] = {
      {{1000, 0, 0}, false, {500, 0}},
      {{1000, 1000, 0}, true, {h, 1000 - h}},    // quarter circle about (0, 1000)
      {{1000, -1000, 0}, true, {h, -1000 + h}},  // the same to the right
      {{-500, 0, 0}, false, {-250, 0}},          // behind the start: straight
  };
  for (const Case& c : cases) {
    AnlageDoc doc;
    doc.tracks.push_back(MakeTrack(7, 1, {0, 0, 0}, c.end));
    const Scene scene = BuildScene(doc);
    ASSERT_EQ(scene.tracks.size(), 1u);
    const SceneTrack& t = scene.tracks[0];
    SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
    EXPECT_EQ(t.id, 7);
    EXPECT_EQ(t.arc, c.arc);
    EXPECT_DOUBLE_EQ(t.length, TrackLength(doc.tracks[0]));
    EXPECT_DOUBLE_EQ(t.path.front().x, 0);
    EXPECT_DOUBLE_EQ(t.path.back().x, c.end.x);
    EXPECT_DOUBLE_EQ(t.path.back().y, c.end.y);
    // The drawn chords come within 0.2 % of the arc length, and the last chord ends
    // where the element's end direction points.
    EXPECT_NEAR(PathLength(t.path), t.length, t.length * 0.002);
    // The midpoint comes from the element's shape and not from the path, because the chords need
    // not have a corner exactly halfway along.
    const CurvePoint mid = TrackPointAt(doc.tracks[0], ComputeShape(doc.tracks[0]), 0.5);
    EXPECT_NEAR(mid.x, c.middle.x, 0.01);
    EXPECT_NEAR(mid.y, c.middle.y, 0.01);
    const Punkt3 e = EndDirection(doc.tracks[0]);
    // Start of the last chord; this needs a path of at least two points, for straight elements
    // too.
    const ScenePoint& a = t.path[t.path.size() - 2];
    const ScenePoint& b = t.path.back();
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // The dot product divided by the chord's length is the cosine of the angle between the last
    // chord and the end direction. 0.999 allows about 2.5 degrees. A chord is off by half the
    // angle it spans, so a quarter circle in equal chords needs at least 18 of them.
    EXPECT_GT(((b.x - a.x) * e.x + (b.y - a.y) * e.y) / chord, 0.999);
  }
}

TEST(SceneTrack, SwitchBranchesDeadEndsAndMarks) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, kGleisWeiche, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Weiche"));
  doc.tracks.push_back(MakeTrack(2, kGleisGleis, {1000, 0, 0}, {2000, 0, 0}));
  doc.tracks.push_back(MakeTrack(3, kGleisGleis, {900, 300, 0}, {1800, 600, 0}));
  doc.tracks.push_back(MakeTrack(4, kGleisAbstell, {2000, 0, 0}, {3000, 0, 0}, {1, 0, 0}, "Abstellgleis"));
  doc.tracks.push_back(MakeTrack(5, kGleisGleis, {0, 500, 0}, {100, 500, 0}, {1, 0, 0}, "_NAHTSTEIN02"));
  doc.tracks.push_back(test::MarkerTrack(6));
  // The third end is the one that branches off; end 2 is the element's own far end.
  doc.tracks[0].endCount = 3;
  doc.tracks[3].endCount = 1;
  // This connection at end 2 must give no branch, since the element's own path already leads
  // there. Only the one at end 3 counts, hence a single branch below.
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  Connect(doc.tracks[0], 3, doc.tracks[2], 1);
  const Scene scene = BuildScene(doc);
  ASSERT_EQ(scene.tracks.size(), 6u);
  ASSERT_EQ(scene.tracks[0].branches.size(), 1u);
  EXPECT_EQ(scene.tracks[0].branches[0].end, 3);
  EXPECT_DOUBLE_EQ(scene.tracks[0].branches[0].to.x, 900);
  EXPECT_DOUBLE_EQ(scene.tracks[0].branches[0].to.y, 300);
  // The expected place comes from the same geometry function the document side uses, so the drawn
  // stop can't drift away from it.
  const Pos3 stop = BufferStopPoint(doc.tracks[3]);
  ASSERT_TRUE(scene.tracks[3].bufferStop);
  EXPECT_DOUBLE_EQ(scene.tracks[3].bufferStop->x, stop.x);
  EXPECT_FALSE(scene.tracks[1].bufferStop);
  EXPECT_TRUE(scene.tracks[4].connector);
  EXPECT_TRUE(scene.tracks[5].marker);
  EXPECT_FALSE(scene.tracks[1].marker || scene.tracks[1].connector);
  // The label gives the length in metres with a decimal comma: 1000 units become 10,00 m, so one
  // unit is a centimetre.
  EXPECT_EQ(TrackLabel(scene.tracks[0]), "Gleis Nr. 1 (Weiche), Länge 10,00 m");
}

// A branch runs from the element's start to where its neighbour's end lies: the start of
// the neighbour for its end 1, its end point for end 2; a neighbour's further end has no
// point of its own and gives no branch.
TEST(SceneTrack, BranchesEndWhereTheNeighbourTouches) {
  const struct {
    uint16_t otherEnd;
    // Empty where no branch is expected.
    std::optional<ScenePoint> to;
  } cases[] = {{1, ScenePoint{900, 300}}, {2, ScenePoint{1800, 600}}, {3, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.otherEnd);
    AnlageDoc doc;
    doc.tracks.push_back(MakeTrack(1, kGleisWeiche, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Weiche"));
    doc.tracks.push_back(MakeTrack(2, kGleisWeiche, {900, 300, 0}, {1800, 600, 0}, {1, 0, 0}, "Weiche"));
    Connect(doc.tracks[0], 3, doc.tracks[1], c.otherEnd);
    const Scene scene = BuildScene(doc);
    if (!c.to) {
      EXPECT_TRUE(scene.tracks[0].branches.empty());
      // The checks below index branches[0], which doesn't exist in this case.
      continue;
    }
    ASSERT_EQ(scene.tracks[0].branches.size(), 1u);
    EXPECT_EQ(scene.tracks[0].branches[0].end, 3);
    EXPECT_DOUBLE_EQ(scene.tracks[0].branches[0].to.x, c.to->x);
    EXPECT_DOUBLE_EQ(scene.tracks[0].branches[0].to.y, c.to->y);
  }
}

// A deleted record of any kind (id 0) is not drawn and has no entry, and the records
// after it keep their own entries.
TEST(SceneRecords, DeletedRecordsOfEveryKindAreLeftOut) {
  AnlageDoc doc;
  for (uint16_t id : {1, 2}) {
    doc.tracks.push_back(MakeTrack(id, kGleisGleis, {0, id * 1000, 0}, {1000, id * 1000, 0}));
    doc.immos.push_back(MakeImmo(id, "Haus", {id * 1000, 5000, 0}));
    RollRec r;
    r.id = id;
    // Both vehicles stand on element 2, so the surviving one still has its element once element 1
    // is deleted.
    r.trackId = 2;
    doc.rolls.push_back(r);
  }
  // Only the ids are cleared; the records stay at position 0 of their lists, so the survivors keep
  // position 1.
  doc.tracks[0].id = doc.immos[0].id = doc.rolls[0].id = 0;
  const Scene scene = BuildScene(doc);
  ASSERT_EQ(scene.tracks.size(), 1u);
  ASSERT_EQ(scene.immos.size(), 1u);
  ASSERT_EQ(scene.rolls.size(), 1u);
  EXPECT_EQ(scene.tracks[0].id, 2);
  EXPECT_EQ(scene.immos[0].id, 2);
  EXPECT_EQ(scene.rolls[0].id, 2);
  // The table leads from a position in the document to one in the scene: position 0 has no entry,
  // and position 1 is found at scene position 0, because the scene's own list closes the gap.
  EXPECT_EQ(scene.trackEntry, (std::vector<uint32_t>{Scene::kNoEntry, 0}));
  EXPECT_EQ(scene.immoEntry, (std::vector<uint32_t>{Scene::kNoEntry, 0}));
  EXPECT_EQ(scene.rollEntry, (std::vector<uint32_t>{Scene::kNoEntry, 0}));
  // The bounds hold only what is drawn.
  EXPECT_DOUBLE_EQ(scene.bounds.minY, 2000);
}

TEST(SceneRecords, ModelsVehiclesDeletedRecordsAndHits) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, kGleisGleis, {0, 0, 0}, {1000, 1000, 0}));
  doc.tracks.push_back(MakeTrack(2, kGleisGleis, {0, 0, 0}, {0, 5000, 0}));
  // The id is cleared after the element got its course along the y axis, so the hit test below can
  // probe a place where it would have been drawn.
  doc.tracks[1].id = 0;  // deleted
  ImmoRec m = MakeImmo(3, "_nahtstein0", {100, 200, 0}, {0, 1, 0});
  // The model is centred on its position (100, 200). Turned north, its width of 200 covers x 0 to
  // 200 and its length of 400 covers y 0 to 400, which gives the opposite corners checked below.
  m.length = 400;
  m.width = 200;
  doc.immos.push_back(m);
  RollRec r;
  r.id = 9;
  r.trackId = 1;
  // Vehicle places are distances along the element, not fractions: half of the quarter circle's
  // length of about 1570.8 is 785.4.
  r.trackPos = static_cast<float>(TrackLength(doc.tracks[0]) / 2);
  doc.rolls.push_back(r);
  // The same record is reused for a second vehicle; push_back has already stored a copy of the
  // first.
  r.id = 10;
  r.trackId = 44;  // no such element
  doc.rolls.push_back(r);

  const Scene scene = BuildScene(doc);
  ASSERT_EQ(scene.tracks.size(), 1u);
  EXPECT_EQ(scene.trackEntry[1], Scene::kNoEntry);
  ASSERT_EQ(scene.immos.size(), 1u);
  EXPECT_TRUE(scene.immos[0].connector);
  // Heading north: the length runs along y, the width along x.
  EXPECT_DOUBLE_EQ(scene.immos[0].corners[0].x, 200);
  EXPECT_DOUBLE_EQ(scene.immos[0].corners[0].y, 0);
  EXPECT_DOUBLE_EQ(scene.immos[0].corners[2].x, 0);
  EXPECT_DOUBLE_EQ(scene.immos[0].corners[2].y, 400);
  // A vehicle whose element doesn't exist keeps its entry in the scene and is only marked as not
  // placed.
  ASSERT_EQ(scene.rolls.size(), 2u);
  const double h = 1000 * std::sqrt(0.5);
  EXPECT_TRUE(scene.rolls[0].placed);
  EXPECT_NEAR(scene.rolls[0].pos.x, h, 0.5);
  EXPECT_NEAR(scene.rolls[0].pos.y, 1000 - h, 0.5);
  EXPECT_FALSE(scene.rolls[1].placed);
  EXPECT_EQ(scene.cameras.size(), 5u);

  // The probe lies 10 off in x and in y from the arc's middle, about 14.1 away and so within the
  // reach of 30.
  EXPECT_EQ(HitTrack(scene, {h + 10, 1000 - h - 10}, 30), std::optional<size_t>(0));
  EXPECT_EQ(HitTrack(scene, {0, 2500}, 30), std::nullopt);  // only the deleted element was there
}

// A vehicle stands on its element even where its stored place lies beyond the element's
// ends, as after a buffer stop shortened an element under standing vehicles.
TEST(SceneRecords, VehiclesStayOnTheirElement) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, kGleisGleis, {0, 0, 0}, {1000, 0, 0}));
  doc.tracks.push_back(MakeTrack(2, kGleisGleis, {0, 0, 0}, {1000, 1000, 0}));  // quarter circle about (0, 1000)
  const double arc = TrackLength(doc.tracks[1]);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    uint16_t track;
    // Values past either end, the infinities included, go to the nearer end. NaN is expected at
    // the start and needs care: it fails every ordered comparison, so std::clamp would hand it
    // back unchanged.
    float pos;
    ScenePoint at;
  } cases[] = {
      {1, 250, {250, 0}},
      {1, 1000, {1000, 0}},
      {1, 4000, {1000, 0}},
      {1, -3000, {0, 0}},
      {1, inf, {1000, 0}},
      {1, -inf, {0, 0}},
      {1, std::numeric_limits<float>::quiet_NaN(), {0, 0}},
      {2, 3 * 1000, {1000, 1000}},
      {2, static_cast<float>(-arc), {0, 0}},
  };
  for (const auto& c : cases) {
    RollRec r;
    r.id = 1;
    r.trackId = c.track;
    r.trackPos = c.pos;
    // Replaces the list, so rolls[0] is the vehicle of this case in every round.
    doc.rolls = {r};
    const Scene scene = BuildScene(doc);
    SCOPED_TRACE(testing::Message() << "element " << c.track << " at " << c.pos);
    ASSERT_TRUE(scene.rolls[0].placed);
    EXPECT_NEAR(scene.rolls[0].pos.x, c.at.x, 0.5);
    EXPECT_NEAR(scene.rolls[0].pos.y, c.at.y, 0.5);
  }
}

TEST(SceneGrid, QueryFindsExactlyTheItemsMeetingTheRect) {
  std::vector<SceneRect> items;
  SceneRect all;
  // A field of 20 by 20 rectangles, 100 apart. At 150 wide they overlap their neighbours along x
  // by 50, and at 50 high they leave gaps along y, so a query has to cope with both.
  for (int i = 0; i < 400; ++i) {
    const double x = (i % 20) * 100.0, y = (i / 20) * 100.0;
    items.push_back({x, y, x + 150, y + 50});
    all.Add(items.back());
  }
  SceneGrid grid;
  grid.Build(items, all);
  const SceneRect probe{420, 420, 760, 610};
  std::vector<uint32_t> expected;
  // Testing every item in turn gives the reference. The probe meets columns 3 to 7 in rows 4 to 6,
  // 15 items from index 83 to 127. The comparison also demands ascending order and no item twice,
  // even if it meets the probe in several cells.
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i].Intersects(probe)) expected.push_back(i);
  EXPECT_EQ(grid.Query(probe), expected);
  // Wholly outside the bounds given to Build, which end at 2050 and 1950. Such a query must come
  // back empty and not with the items at the edge.
  EXPECT_TRUE(grid.Query({5000, 5000, 6000, 6000}).empty());
}

// A layout with something of every kind on both sides of x = 2500 and a strand between
// markers: what the overlay marks must be what DeleteArea removes.
AnlageDoc MixedDoc() {
  AnlageDoc doc = test::StrandBetween(3, kMarker01Model, kMarker02Model);             // ids 1..6 along x
  doc.tracks.push_back(MakeTrack(7, kGleisGleis, {2000, 3000, 0}, {3000, 3000, 0}));  // crosses x 2500
  for (uint16_t id = 1; id <= 6; ++id) {
    // Model 3 alone is stored 100 lower, so the height case below has exactly one to find.
    doc.immos.push_back(MakeImmo(id, "Haus", {id * 1000, 2000, id == 3 ? -100 : 0}));
    RollRec r;
    r.id = id;
    r.name = "Wagen";
    r.trackId = id;
    // Couples the six vehicles into one train: vehicle 1 has nothing in front and vehicle 6
    // nothing behind, shown by 0. Deleting some of them therefore cuts through existing couplings.
    r.frontId = id > 1 ? static_cast<uint16_t>(id - 1) : 0;
    r.rearId = id < 6 ? static_cast<uint16_t>(id + 1) : 0;
    doc.rolls.push_back(r);
  }
  return doc;
}

// Gives the positions, in ascending order, of records whose id was cleared. This works because
// DeleteArea leaves deleted records in their lists; if the lists were shortened, the positions
// would no longer match those in the overlay.
template <class Rec>
std::vector<size_t> Gone(const RecordList<Rec>& after) {
  std::vector<size_t> out;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].id == 0) out.push_back(i);
  return out;
}

TEST(DeleteOverlay, MarksExactlyWhatDeleteAreaRemoves) {
  DeleteParams inside;
  inside.deleteTracks = inside.deleteImmos = true;
  inside.box.max.x = 2500;
  // Copied after the box and the flags are set, so this case keeps the limit at 2500 and still
  // deletes models; it changes only the side of the box and the other two kinds.
  DeleteParams outside = inside;
  outside.inside = false;
  outside.deleteTracks = false;
  outside.deleteRolls = true;
  DeleteParams height;
  height.deleteImmos = true;
  // Equal limits leave a layer without thickness. They apply to the shown height: measured by the
  // stored one, the five models at 0 would be picked instead of model 3.
  height.box.min.z = 0;
  height.box.max.z = 0;  // only the model stored at -100 (shown at 0)
  DeleteParams strand;
  strand.deleteStrand = true;
  strand.deleteRolls = true;
  strand.box.min.x = 5000;
  const DeleteParams cases[] = {inside, outside, height, strand};
  for (const DeleteParams& params : cases) {
    const AnlageDoc doc = MixedDoc();
    RecordingMessages messages;
    SceneOverlay overlay;
    ASSERT_TRUE(DeleteOverlay(doc, params, MarkerSpec{}, messages, overlay));
    // The real deletion gets a document of its own, since it changes what it is given; both come
    // from MixedDoc and start out equal.
    AnlageDoc run = MixedDoc();
    ASSERT_TRUE(DeleteArea(run, params, MarkerSpec{}, messages));
    EXPECT_EQ(overlay.deleteTracks, Gone(run.tracks));
    EXPECT_EQ(overlay.deleteImmos, Gone(run.immos));
    EXPECT_EQ(overlay.deleteRolls, Gone(run.rolls));
    // Without this a case that selects nothing would pass, because empty lists match too.
    EXPECT_FALSE(overlay.deleteTracks.empty() && overlay.deleteImmos.empty() && overlay.deleteRolls.empty());
    // Listing leaves the document alone.
    EXPECT_EQ(Gone(doc.tracks).size() + Gone(doc.immos).size() + Gone(doc.rolls).size(), 0u);
    EXPECT_TRUE(messages.all.empty());
  }
}

TEST(DeleteOverlay, AFailingStrandFailsWithTheWalksMessage) {
  // This chain has no marker for the default MarkerSpec to find, so the walk can't begin.
  AnlageDoc doc = test::ChainDoc(3);
  DeleteParams params;
  params.deleteStrand = true;
  RecordingMessages messages;
  SceneOverlay overlay;
  EXPECT_FALSE(DeleteOverlay(doc, params, MarkerSpec{}, messages, overlay));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string(kMarkerNotFound)});
}

TEST(StrandOverlay, ListsTheWalkOfTheMarkerSpec) {
  const AnlageDoc doc = test::ChainDoc(6);
  RecordingMessages messages;
  SceneOverlay overlay;
  // The numbers in the spec are ids: from element 2 forward to element 4, which are positions 1 to
  // 3.
  ASSERT_TRUE(StrandOverlay(doc, MarkerSpec{2, kStrandForward, 4}, messages, overlay));
  EXPECT_EQ(overlay.strand, (std::vector<size_t>{1, 2, 3}));
  // With -1 as the end, the walk runs on until the chain stops. The positions come in walking
  // order, here descending, and replace those of the call before, although the overlay is reused.
  ASSERT_TRUE(StrandOverlay(doc, MarkerSpec{5, kStrandBackward, -1}, messages, overlay));
  EXPECT_EQ(overlay.strand, (std::vector<size_t>{4, 3, 2, 1, 0}));
  EXPECT_FALSE(StrandOverlay(doc, MarkerSpec{2, kStrandForward, 99}, messages, overlay));
  // All three calls share one recorder, so the single warning also shows that the two successful
  // walks gave none.
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string(kEndMarkerNotReached)});
}

TEST(MoveOverlay, OutlinesWhatMoveLayoutMovesWhereItPutsIt) {
  AnlageDoc doc = test::ChainDoc(2);
  doc.immos.push_back(MakeImmo(1, "Haus", {0, 0, 0}));
  SceneOverlay overlay;
  MoveParams params;
  params.moveTracks = true;
  params.dx = 500;
  MoveOverlay(doc, params, overlay);
  ASSERT_EQ(overlay.moved.size(), 2u);  // the two elements, not the house
  // The first element began at 0 and the second ended at 2000; both outlines are shifted by dx =
  // 500.
  EXPECT_DOUBLE_EQ(overlay.moved[0].front().x, 500);
  EXPECT_DOUBLE_EQ(overlay.moved[1].back().x, 2500);
  EXPECT_EQ(doc.tracks[0].startPos.x, 0);
  // Emptied first, so that the outlines of the first call can't be mistaken for something the
  // default parameters select.
  overlay = {};
  MoveOverlay(doc, MoveParams{}, overlay);
  EXPECT_TRUE(overlay.moved.empty());
}

}  // namespace
}  // namespace nahtstein
