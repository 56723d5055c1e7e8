#include "operations/delete.h"

#include <chrono>

#include <gtest/gtest.h>

#include "operations/strand_fixtures.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::ChainDoc;
using test::Connect;
using test::MakeImmo;
using test::MakeTrack;
using test::MarkerTrack;
using test::RecordingMessages;
using W = std::vector<std::string>;
using V = std::vector<uint16_t>;

DeleteBox XRange(int32_t xmin, int32_t xmax) {
  DeleteBox b;
  b.min.x = xmin;
  b.max.x = xmax;
  return b;
}

V LiveTrackIds(const AnlageDoc& doc) {
  V ids;
  for (const GleisRec& t : doc.tracks)
    if (t.id != 0) ids.push_back(t.id);
  return ids;
}

V LiveRollIds(const AnlageDoc& doc) {
  V ids;
  for (const RollRec& r : doc.rolls)
    if (r.id != 0) ids.push_back(r.id);
  return ids;
}

RollRec Vehicle(uint16_t id, uint16_t trackId) {
  RollRec r;
  r.id = id;
  r.trackId = trackId;
  return r;
}

TEST(BoxTest, BoundsAreInclusiveAndOutsideIsTheComplement) {
  DeleteBox box;
  box.min = {0, -10, 5};
  box.max = {1000, 10, 5};
  struct Case {
    int64_t x, y, z;
    bool in;
  };
  const Case cases[] = {
      {0, 0, 5, true},      {1000, 10, 5, true}, {1001, 0, 5, false}, {-1, 0, 5, false},
      {500, -11, 5, false}, {500, 0, 4, false},  {500, 0, 6, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoxTest(box, true, c.x, c.y, c.z), c.in) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(BoxTest(box, false, c.x, c.y, c.z), !c.in);
  }
  const DeleteBox reversed = XRange(10, 0);  // min above max: nothing is inside
  EXPECT_FALSE(BoxTest(reversed, true, 5, 0, 0));
  EXPECT_TRUE(BoxTest(reversed, false, 5, 0, 0));
  const DeleteBox open;  // every int32 point is inside, also a model's height offset beyond
  EXPECT_TRUE(BoxTest(open, true, INT32_MIN + 1, INT32_MAX, INT32_MAX));
  EXPECT_FALSE(BoxTest(open, true, 0, 0, int64_t{INT32_MAX} + 100));
}

TEST(DeleteArea, PlacedModelsAreTestedAtTheirShownHeight) {
  auto doc = [] {
    AnlageDoc d;
    d.immos.push_back(MakeImmo(1, "..\\Haus", {0, 0, -100}));
    d.immos.push_back(MakeImmo(2, "..\\Bruecken\\Bruecke1", {500, 0, -101}));
    return d;
  };
  RecordingMessages msgs;
  DeleteParams p;
  p.deleteImmos = true;
  for (bool inside : {true, false}) {
    AnlageDoc d = doc();
    p.inside = inside;
    p.box = {};
    EXPECT_TRUE(DeleteArea(d, p, {}, msgs));
    EXPECT_EQ(d.CountLiveImmos(), inside ? 0u : 2u) << "open box, inside " << inside;
  }
  AnlageDoc d = doc();
  p.inside = true;
  p.box.min.z = 0;  // model 1 is shown at 0, model 2 at -1
  d.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {500, 0, 0}));
  d.tracks[0].attachedImmo = 1;
  EXPECT_TRUE(DeleteArea(d, p, {}, msgs));
  EXPECT_EQ(d.immos[0].id, 0);
  EXPECT_EQ(d.immos[1].id, 2);
  EXPECT_EQ(d.tracks[0].id, 1);  // only "Immobilien" ticked

  // A bridge model goes like any other and leaves its element.
  p.box = {};
  EXPECT_TRUE(DeleteArea(d, p, {}, msgs));
  EXPECT_EQ(d.immos[1].id, 0);
  EXPECT_EQ(d.tracks[0].attachedImmo, kNoIndex);
  EXPECT_TRUE(msgs.all.empty());
}

TEST(DeleteArea, TrackNeedsBothEndsToPass) {
  AnlageDoc start;
  start.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  start.tracks.push_back(MakeTrack(2, 1, {0, 0, 0}, {1001, 0, 0}));     // crosses the boundary
  start.tracks.push_back(MakeTrack(3, 1, {2000, 0, 0}, {3000, 0, 0}));  // outside
  Connect(start.tracks[0], 2, start.tracks[2], 1);
  RecordingMessages msgs;
  DeleteParams p;
  p.deleteTracks = true;
  p.box = XRange(0, 1000);
  for (bool inside : {true, false}) {
    AnlageDoc doc = start;
    p.inside = inside;
    EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
    EXPECT_EQ(LiveTrackIds(doc), inside ? (V{2, 3}) : (V{1, 2}));
    const GleisRec& survivor = doc.tracks[inside ? 2 : 0];
    EXPECT_EQ(survivor.links[inside ? 0 : 1].otherId, 0) << "the neighbour's end is opened";
  }
  // Min above max in delete-outside mode: everything of the ticked kinds goes.
  AnlageDoc doc = start;
  doc.immos.push_back(MakeImmo(1, "..\\Haus", {5, 0, 0}));
  p.deleteImmos = true;
  p.inside = false;
  p.box = XRange(1000, 0);
  EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
  EXPECT_TRUE(LiveTrackIds(doc).empty());
  EXPECT_EQ(doc.CountLiveImmos(), 0u);
}

TEST(DeleteArea, VehiclesByTheirElementOrWithTheirElement) {
  // Train 10-11-12: 10's rear on 11's side 1, 11's rear on 12's side 1. 11 stands on the
  // element in the box, the others outside; 13 stands on an element that does not exist.
  AnlageDoc start;
  start.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  start.tracks.push_back(MakeTrack(2, 1, {5000, 0, 0}, {6000, 0, 0}));
  const std::pair<uint16_t, uint16_t> placed[] = {{10, 2}, {11, 1}, {12, 2}, {13, 99}};
  for (auto [id, track] : placed) start.rolls.push_back(Vehicle(id, track));
  start.rolls[0].rearId = 11;
  start.rolls[0].rearSide = 1;
  start.rolls[1].frontId = 10;
  start.rolls[1].frontSide = 2;
  start.rolls[1].rearId = 12;
  start.rolls[1].rearSide = 1;
  start.rolls[2].frontId = 11;
  start.rolls[2].frontSide = 2;
  RecordingMessages msgs;

  DeleteParams p;
  p.box = XRange(0, 1000);
  p.deleteRolls = true;
  AnlageDoc doc = start;
  EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
  EXPECT_EQ(LiveRollIds(doc), (V{10, 12, 13}));
  EXPECT_EQ(LiveTrackIds(doc), (V{1, 2}));
  EXPECT_EQ(doc.rolls[0].rearId, 12);  // the train is closed over the gap
  EXPECT_EQ(doc.rolls[0].rearSide, 1);
  EXPECT_EQ(doc.rolls[2].frontId, 10);
  EXPECT_EQ(doc.rolls[2].frontSide, 2);

  p.inside = false;  // the vehicle without element stays in this mode too
  doc = start;
  EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
  EXPECT_EQ(LiveRollIds(doc), (V{11, 13}));

  for (bool rolls : {false, true}) {  // with "Gleise" the vehicles go with their element
    p.inside = true;
    p.deleteTracks = true;
    p.deleteRolls = rolls;
    doc = start;
    EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
    EXPECT_EQ(LiveTrackIds(doc), (V{2}));
    EXPECT_EQ(LiveRollIds(doc), (V{10, 12, 13}));
  }
  EXPECT_TRUE(msgs.all.empty());
}

TEST(DeleteArea, NothingTickedChangesNothing) {
  AnlageDoc doc = ChainDoc(3);
  RecordingMessages msgs;
  DeleteParams p;
  p.box = XRange(10, 0);
  p.inside = false;
  EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
  EXPECT_EQ(LiveTrackIds(doc), (V{1, 2, 3}));
}

// Marker 1, then 2, 3, 4, a stopping marker 5, then 6; 7 is elsewhere.
AnlageDoc MarkedStrand() {
  AnlageDoc doc = test::StrandBetween(3, kMarker01Model, "\\Bruecken\\_Marker02.mod");
  doc.tracks.push_back(test::StraightAt(7, 20));
  return doc;
}

TEST(DeleteMarkedStrand, RemovesBetweenMarkersAndOpensTheirEnds) {
  AnlageDoc doc = MarkedStrand();
  doc.rolls.push_back(Vehicle(1, 3));
  doc.rolls.push_back(Vehicle(2, 6));
  RecordingMessages msgs;
  DeleteParams p;
  p.deleteStrand = true;
  EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
  EXPECT_EQ(LiveTrackIds(doc), (V{1, 5, 6, 7}));
  EXPECT_EQ(doc.tracks[0].links[1].otherId, 0);
  EXPECT_EQ(doc.tracks[4].links[0].otherId, 0);
  EXPECT_EQ(doc.tracks[4].links[1].otherId, 6);
  EXPECT_EQ(LiveRollIds(doc), (V{2}));
  EXPECT_TRUE(msgs.all.empty());
}

TEST(DeleteMarkedStrand, EndElementIsTheLastRemoved) {
  struct Case {
    MarkerSpec spec;
    bool ok;
    V left;
  };
  const Case cases[] = {
      {{3, 1, 3}, true, {1, 2, 4, 5}},  // "nur ein Gleis"
      {{2, 1, 3}, true, {1, 4, 5}},
      {{4, 2, -1}, true, {1, 5}},           // backward up to the start marker
      {{1, 1, -1}, true, {1, 2, 3, 4, 5}},  // a marker as start: nothing
      {{2, 1, 40}, false, {}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = ChainDoc(5);
    doc.tracks[0] = MarkerTrack(1);
    Connect(doc.tracks[0], 2, doc.tracks[1], 1);
    RecordingMessages msgs;
    EXPECT_EQ(DeleteMarkedStrand(doc, c.spec, msgs), c.ok);
    if (c.ok) {
      EXPECT_EQ(LiveTrackIds(doc), c.left);
    }
    EXPECT_EQ(msgs.Warnings(), c.ok ? (W{}) : (W{std::string(kEndMarkerNotReached)}));
  }
}

// Marker 1 -> A 2 -> switch 3 (end 1 in, end 2 out) -> B 4 -> C 5 -> back into the switch
// at end 3; element 6 lies elsewhere.
AnlageDoc BalloonLoop() {
  AnlageDoc doc;
  doc.tracks.push_back(MarkerTrack(1));
  doc.tracks.push_back(test::StraightAt(2, 1));
  doc.tracks.push_back(MakeTrack(3, 3, {2000, 0, 0}, {3000, 0, 0}, {1, 0, 0}, "Weiche"));
  doc.tracks[2].switchPos = 1;
  doc.tracks.push_back(test::StraightAt(4, 3));
  doc.tracks.push_back(test::StraightAt(5, 4));
  doc.tracks.push_back(test::StraightAt(6, 9));
  auto& t = doc.tracks;
  Connect(t[0], 2, t[1], 1);
  Connect(t[1], 2, t[2], 1);
  Connect(t[2], 2, t[3], 1);
  Connect(t[3], 2, t[4], 1);
  Connect(t[4], 2, t[2], 3);
  return doc;
}

TEST(DeleteMarkedStrand, WalkSeesTheLinksOpenedByEarlierRemovals) {
  // Removing the switch opens C's end towards it, so the walk ends at C instead of running
  // round the loop.
  AnlageDoc doc = BalloonLoop();
  RecordingMessages msgs;
  EXPECT_TRUE(DeleteMarkedStrand(doc, {}, msgs));
  EXPECT_EQ(LiveTrackIds(doc), (V{1, 6}));
  EXPECT_TRUE(msgs.all.empty());
  // With an end element set, that open end is a failure.
  AnlageDoc again = BalloonLoop();
  EXPECT_FALSE(DeleteMarkedStrand(again, {2, 1, 6}, msgs));
  EXPECT_EQ(msgs.Warnings(), W{std::string(kEndMarkerNotReached)});
}

TEST(DeleteArea, FailingStrandFailsTheWholeOperation) {
  AnlageDoc doc = ChainDoc(3);
  RecordingMessages msgs;
  DeleteParams p;
  p.deleteTracks = p.deleteImmos = p.deleteStrand = true;
  EXPECT_FALSE(DeleteArea(doc, p, {}, msgs));
  EXPECT_EQ(msgs.Warnings(), W{std::string(kMarkerNotFound)});
}

TEST(DeleteArea, BoxVehiclesThenStrandLeaveOtherCouplingsAlone) {
  // Vehicle 1 stands on strand element 3 and is deleted by the box; when the strand
  // removes element 3 it must not be removed again (that would couple the loose vehicle
  // 3 to what 1 was coupled to).
  AnlageDoc doc = MarkedStrand();
  doc.tracks[2].startPos = {-5, 0, 0};
  doc.tracks[2].endPos = {-1, 0, 0};
  doc.rolls.push_back(Vehicle(1, 3));
  doc.rolls[0].frontId = 2;
  doc.rolls[0].frontSide = 2;
  doc.rolls.push_back(Vehicle(2, 7));
  doc.rolls[1].rearId = 1;
  doc.rolls[1].rearSide = 1;
  doc.rolls.push_back(Vehicle(3, 7));
  RecordingMessages msgs;
  DeleteParams p;
  p.deleteRolls = p.deleteStrand = true;
  p.box = XRange(-10, 0);
  EXPECT_TRUE(DeleteArea(doc, p, {}, msgs));
  EXPECT_EQ(LiveRollIds(doc), (V{2, 3}));
  EXPECT_EQ(doc.rolls[1].rearId, 0);
  EXPECT_EQ(doc.rolls[2].frontId, 0);
  EXPECT_EQ(doc.rolls[2].rearId, 0);
}

TEST(DeleteArea, FullLayoutIsLinearInItsRecords) {
  AnlageDoc start = ChainDoc(65535);
  start.tracks[0] = MarkerTrack(1);
  Connect(start.tracks[0], 2, start.tracks[1], 1);
  for (uint16_t id = 1; id < 65535; ++id) {
    start.immos.push_back(MakeImmo(id, "..\\Haus", {id * 1000, 5, 0}));
    start.rolls.push_back(Vehicle(id, id));
  }
  RecordingMessages msgs;
  using Clock = std::chrono::steady_clock;

  AnlageDoc doc = start;
  DeleteParams box;
  box.deleteTracks = box.deleteImmos = true;
  auto t0 = Clock::now();
  EXPECT_TRUE(DeleteArea(doc, box, {}, msgs));
  std::chrono::duration<double> took = Clock::now() - t0;
  EXPECT_TRUE(LiveTrackIds(doc).empty());
  EXPECT_TRUE(LiveRollIds(doc).empty());
  EXPECT_LT(took.count(), 5.0);  // milliseconds when linear, minutes with a scan per record

  doc = start;
  DeleteParams strand;
  strand.deleteStrand = true;
  t0 = Clock::now();
  EXPECT_TRUE(DeleteArea(doc, strand, {2, 1, 5002}, msgs));
  took = Clock::now() - t0;
  EXPECT_EQ(doc.CountLiveTracks(), 65535u - 5001u);
  EXPECT_EQ(doc.tracks[5002].links[0].otherId, 0);
  EXPECT_LT(took.count(), 5.0);
  EXPECT_TRUE(msgs.all.empty());
}

}  // namespace
}  // namespace nahtstein
