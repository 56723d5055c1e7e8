/*
 * Checks how a vehicle is turned on its track and how a placement is moved along linked elements.
 * A placement is a distance from end 1, a flag that is 1 when facing end 2 and 0 when facing end
 * 1, and an element id. Turning flips the flag, moves the vehicle by its wheelbase in the new
 * direction and then repairs the couplings of the train. Both operations report failure by
 * returning false and must then leave their input as it was. The layouts are short rows, switches
 * and loops whose lengths make the expected positions easy to add up.
 */
#include "operations/turn.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand_fixtures.h"

namespace nahtstein {
namespace {

using test::ChainDoc;
using test::Connect;
using test::MakeTrack;

// Sets no couplings; tests that need a train fill in the ids and side bytes on both vehicles
// themselves.
RollRec Vehicle(uint16_t id, uint16_t trackId, float trackPos, uint8_t placeFlag, float wheelbase) {
  RollRec r;
  r.id = id;
  r.name = "Wagen";
  r.mass = 10;
  r.trackId = trackId;
  r.trackPos = trackPos;
  r.placeFlag = placeFlag;
  r.wheelbase = wheelbase;
  return r;
}

// Every coupling names a vehicle whose coupling at the named side names this one back
// at this one's side.
void ExpectTrainConsistent(const AnlageDoc& doc) {
  // Couplings hold ids, not indices, so the vehicle is searched for. An id that no vehicle has
  // throws, which the test framework reports as a failure.
  auto byId = [&](uint16_t id) -> const RollRec& {
    for (const RollRec& r : doc.rolls)
      if (r.id == id) return r;
    throw std::runtime_error("no vehicle");
  };
  for (const RollRec& r : doc.rolls) {
    for (int side = 1; side <= 2; ++side) {
      const uint16_t other = side == 1 ? r.frontId : r.rearId;
      if (other == 0) continue;
      const uint8_t otherSide = side == 1 ? r.frontSide : r.rearSide;
      const RollRec& o = byId(other);
      // A side byte of 1 means the front, and any other value means the rear.
      const uint16_t back = otherSide == 1 ? o.frontId : o.rearId;
      const uint8_t backSide = otherSide == 1 ? o.frontSide : o.rearSide;
      EXPECT_EQ(back, r.id) << "vehicle " << r.id << " side " << side;
      // The byte is reduced to 1 or 2 before comparing, because side 2 may be stored as 0 or as 2.
      EXPECT_EQ(backSide == 1 ? 1 : 2, side) << "vehicle " << r.id << " side " << side;
    }
  }
}

// At 500 with flag 0 and wheelbase 300 the flag becomes 1 and the position 800; with flag 1 the
// vehicle ends at 200. A sum that lands exactly on an end point stays on the element. From 1990,
// 30 more leaves 20 on element 2, but 300 more would need 2290 where the track ends at 2200, so
// nothing changes.
TEST(TurnVehicle, MovesByTheWheelbaseInTheNewFacing) {
  struct Case {
    const char* what;
    float pos;
    uint8_t flag;
    float wheelbase;
    uint16_t track;  // expected
    float newPos;
    uint8_t newFlag;
  };
  // Elements 1 (x 0..2000) and 2 (2000..2200), end 2 of 1 on end 1 of 2; 2 ends open.
  const Case cases[] = {
      {"wheelbase 0", 500, 0, 0, 1, 500, 1},
      {"facing end 1, turned forward", 500, 0, 300, 1, 800, 1},
      {"facing end 2, turned backward", 500, 1, 300, 1, 200, 0},
      {"ending exactly on the end point", 1700, 0, 300, 1, 2000, 1},
      {"ending exactly on the start point", 300, 1, 300, 1, 0, 0},
      {"crossing onto the neighbour", 1990, 0, 30, 2, 20, 1},
      {"crossing two boundaries is an open end", 1990, 0, 300, 1, 1990, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnlageDoc doc;
    doc.tracks = {MakeTrack(1, 1, {0, 0, 0}, {2000, 0, 0}), MakeTrack(2, 1, {2000, 0, 0}, {2200, 0, 0})};
    Connect(doc.tracks[0], 2, doc.tracks[1], 1);
    doc.rolls = {Vehicle(7, 1, c.pos, c.flag, c.wheelbase)};
    const bool ok = TurnVehicle(doc, 0);
    // The expected result is read from the row's text: a row whose description contains "open end"
    // must fail, so rewording one can change what is tested.
    const bool expectOk = std::string(c.what).find("open end") == std::string::npos;
    EXPECT_EQ(ok, expectOk);
    EXPECT_EQ(doc.rolls[0].trackId, c.track);
    EXPECT_FLOAT_EQ(doc.rolls[0].trackPos, c.newPos);
    EXPECT_EQ(doc.rolls[0].placeFlag, c.newFlag);
  }
}

TEST(TurnVehicle, LeavesASwitchEnteredAtEndOneByItsSetting) {
  struct Case {
    int32_t type;
    uint16_t switchPos, switchPos2, expectTrack;
  };
  // 1 (length 200) -> end 1 of switch 2 (length 1000); ends 2, 3, 4 lead to 3, 4, 5.
  const Case cases[] = {{3, 1, 0, 3}, {3, 0, 0, 4}, {4, 1, 0, 3}, {4, 0, 0, 4}, {4, 1, 1, 5}, {4, 0, 1, 5}};
  // With a second setting of 1 the three-way switch leads to end 4 whatever the first one says.
  // Otherwise the first setting picks end 2 for 1 and end 3 for 0.
  for (const Case& c : cases) {
    AnlageDoc doc;
    doc.tracks = {MakeTrack(1, 1, {0, 0, 0}, {200, 0, 0}), MakeTrack(2, c.type, {200, 0, 0}, {1200, 0, 0}),
                  MakeTrack(3, 1, {1200, 0, 0}, {2200, 0, 0}), MakeTrack(4, 1, {1200, 0, 0}, {2200, 500, 0}),
                  MakeTrack(5, 1, {1200, 0, 0}, {2200, -500, 0})};
    GleisRec& sw = doc.tracks[1];
    sw.switchPos = c.switchPos;
    sw.switchPos2 = c.switchPos2;
    Connect(doc.tracks[0], 2, sw, 1);
    Connect(sw, 2, doc.tracks[2], 1);
    Connect(sw, 3, doc.tracks[3], 1);
    if (c.type == 4) Connect(sw, 4, doc.tracks[4], 1);
    // Turned towards end 2, the vehicle uses 100 to leave element 1 and 1000 to cross the switch.
    // The last 50 of the 1150 place it at 50 on whichever branch was chosen.
    doc.rolls = {Vehicle(1, 1, 100, 0, 1150)};
    ASSERT_TRUE(TurnVehicle(doc, 0)) << c.type << " " << c.switchPos << c.switchPos2;
    EXPECT_EQ(doc.rolls[0].trackId, c.expectTrack) << c.type << " " << c.switchPos << c.switchPos2;
    EXPECT_FLOAT_EQ(doc.rolls[0].trackPos, 50);
    EXPECT_EQ(doc.rolls[0].placeFlag, 1);
  }
}

// A negative distance moves against the facing. From 100 on element 2, going back 300 leaves 200
// to cover on element 1. Entered at its end 2, that gives 1000 - 200 = 800 with the flag
// unchanged. Entered at its end 1, it gives 200, and the flag flips because the vehicle now faces
// that end.
TEST(MoveAlongTrack, BackwardCrossingsKeepTheFacingAlongTheTrack) {
  struct Case {
    const char* what;
    bool reversedNeighbour;  // element 1 linked by its end 1 instead of its end 2
    RollPlacement from;
    double d;
    RollPlacement to;
  };
  const Case cases[] = {
      {"backward into a neighbour in line", false, {100, 1, 2}, -300, {800, 1, 1}},
      {"backward into a reversed neighbour", true, {100, 1, 2}, -300, {200, 0, 1}},
      {"forward into a reversed neighbour", true, {100, 0, 2}, 300, {200, 1, 1}},
      {"backward within the element", false, {500, 0, 2}, -300, {800, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnlageDoc doc;
    doc.tracks = {MakeTrack(1, 1, {-1000, 0, 0}, {0, 0, 0}), MakeTrack(2, 1, {0, 0, 0}, {2000, 0, 0})};
    if (c.reversedNeighbour) {
      // Covers the same stretch as the other variant, but with end 1 at the joint, so end 1 meets
      // end 1.
      doc.tracks[0] = MakeTrack(1, 1, {0, 0, 0}, {-1000, 0, 0}, {-1, 0, 0});
      Connect(doc.tracks[0], 1, doc.tracks[1], 1);
    } else {
      Connect(doc.tracks[0], 2, doc.tracks[1], 1);
    }
    RollPlacement p = c.from;
    ASSERT_TRUE(MoveAlongTrack(doc, p, c.d));
    EXPECT_EQ(p.trackId, c.to.trackId);
    EXPECT_FLOAT_EQ(p.trackPos, c.to.trackPos);
    EXPECT_EQ(p.placeFlag, c.to.placeFlag);
  }
}

TEST(MoveAlongTrack, FailsWithoutChangeAtOpenEndsUnknownElementsAndEndlessWalks) {
  AnlageDoc chain = ChainDoc(3);
  AnlageDoc loop = ChainDoc(3, true);
  AnlageDoc flat;  // a loop of three zero-length elements
  for (uint16_t id = 1; id <= 3; ++id) flat.tracks.push_back(MakeTrack(id, 1, {5, 5, 0}, {5, 5, 0}));
  // The modulo links the last element back to the first. Crossing an element of length zero uses
  // up no distance, so the distance alone can never end this walk.
  for (int i = 0; i < 3; ++i) Connect(flat.tracks[i], 2, flat.tracks[(i + 1) % 3], 1);
  const double inf = std::numeric_limits<double>::infinity();
  // Every ordered comparison with NaN is false, so a walk cannot rely on the remaining distance to
  // stop.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    AnlageDoc* doc;
    RollPlacement from;
    double d;
  };
  const Case cases[] = {
      {"forward off the open end", &chain, {500, 1, 3}, 600},
      {"backward off the open end", &chain, {500, 1, 1}, -600},
      {"an element that does not exist", &chain, {500, 1, 9}, 10},
      {"element id 0", &chain, {500, 1, 0}, 0},
      {"huge distance on a loop", &loop, {500, 1, 1}, 1e12},
      {"infinite distance on a loop", &loop, {500, 1, 1}, inf},
      {"NaN on a loop", &loop, {500, 1, 1}, nan},
      {"loop of zero-length elements", &flat, {0, 1, 1}, 10},
  };
  for (const Case& c : cases) {
    RollPlacement p = c.from;
    EXPECT_FALSE(MoveAlongTrack(*c.doc, p, c.d)) << c.what;
    EXPECT_EQ(p, c.from) << c.what;
  }
}

TEST(MoveAlongTrack, CrossesAsManyBoundariesAsAStrandWalkSteps) {
  AnlageDoc doc;
  // More elements than the limit allows crossings, so the failure below comes from the limit and
  // not from an open end.
  const int n = kMaxTrackCrossings + 5;
  for (int i = 0; i < n; ++i)
    doc.tracks.push_back(MakeTrack(static_cast<uint16_t>(i + 1), 1, {i * 10, 0, 0}, {(i + 1) * 10, 0, 0}));
  for (int i = 0; i + 1 < n; ++i) Connect(doc.tracks[i], 2, doc.tracks[i + 1], 1);
  RollPlacement p{0, 1, 1};
  // Each element is 10 long, so this crosses exactly kMaxTrackCrossings boundaries and stops at 5
  // on the next element. The second walk needs one crossing more and fails.
  ASSERT_TRUE(MoveAlongTrack(doc, p, 10.0 * kMaxTrackCrossings + 5));
  EXPECT_EQ(p.trackId, kMaxTrackCrossings + 1);
  EXPECT_FLOAT_EQ(p.trackPos, 5);
  RollPlacement q{0, 1, 1};
  EXPECT_FALSE(MoveAlongTrack(doc, q, 10.0 * (kMaxTrackCrossings + 1) + 5));
}

TEST(TurnVehicle, KeepsATrainConnectedTheSameWay) {
  // 1 - 2 - 3 on one element; 2 is turned.
  AnlageDoc doc = ChainDoc(1);
  // The wheelbase of 100 makes vehicle 2 move as well: turned from 400, it ends at 300.
  doc.rolls = {Vehicle(1, 1, 200, 1, 0), Vehicle(2, 1, 400, 1, 100), Vehicle(3, 1, 700, 1, 0)};
  // Side 2 as layouts hold it: 0.
  doc.rolls[0].rearId = 2, doc.rolls[0].rearSide = 1;
  doc.rolls[1].frontId = 1, doc.rolls[1].frontSide = 0;
  doc.rolls[1].rearId = 3, doc.rolls[1].rearSide = 1;
  doc.rolls[2].frontId = 2, doc.rolls[2].frontSide = 0;
  ExpectTrainConsistent(doc);
  ASSERT_TRUE(TurnVehicle(doc, 1));
  ExpectTrainConsistent(doc);
  EXPECT_EQ(doc.rolls[0].rearSide, 0);   // now at 2's side 2
  EXPECT_EQ(doc.rolls[2].frontSide, 1);  // now at 2's side 1
  // The turned vehicle swaps its front and rear couplings whole, with their side bytes unchanged.
  // Only the bytes in its neighbours that point at it are flipped.
  EXPECT_EQ(doc.rolls[1].frontId, 3);
  EXPECT_EQ(doc.rolls[1].frontSide, 1);
  EXPECT_EQ(doc.rolls[1].rearId, 1);
  EXPECT_EQ(doc.rolls[1].rearSide, 0);
  EXPECT_EQ(doc.rolls[1].placeFlag, 0);
  EXPECT_FLOAT_EQ(doc.rolls[1].trackPos, 300);
  // Turning back restores every coupling, byte for byte.
  ASSERT_TRUE(TurnVehicle(doc, 1));
  EXPECT_EQ(doc.rolls[0].rearSide, 1);
  EXPECT_EQ(doc.rolls[2].frontSide, 0);
  EXPECT_EQ(doc.rolls[1].frontId, 1);
  EXPECT_EQ(doc.rolls[1].rearId, 3);
}

TEST(TurnVehicle, FlipsSideBytesByMeaningAndWritesZeroOrOne) {
  // 1 reads as side 1 and becomes 0 (side 2); 0, 2 and any other value read as side 2 and
  // become 1.
  for (const auto& [before, after] : {std::pair<uint8_t, uint8_t>{1, 0}, {0, 1}, {2, 1}, {7, 1}}) {
    AnlageDoc doc = ChainDoc(1);
    // Vehicle 2 is given no coupling back to vehicle 1, yet the byte in vehicle 1 must still flip
    // when vehicle 2 is turned.
    doc.rolls = {Vehicle(1, 1, 200, 1, 0), Vehicle(2, 1, 400, 1, 0)};
    doc.rolls[0].frontId = 2, doc.rolls[0].frontSide = before;
    ASSERT_TRUE(TurnVehicle(doc, 1));
    // The cast prints the byte as a number and not as a character.
    EXPECT_EQ(doc.rolls[0].frontSide, after) << int(before);
  }
}

TEST(TurnVehicle, AFailedWalkChangesNothing) {
  AnlageDoc doc = ChainDoc(2);
  // Turned towards end 2, vehicle 1 would have to reach 1400 and runs off the last element.
  doc.rolls = {Vehicle(1, 2, 900, 0, 500), Vehicle(2, 2, 300, 0, 0)};
  doc.rolls[0].rearId = 2, doc.rolls[0].rearSide = 1;
  // A side byte of 2 would turn into 1 if the couplings were touched before the walk had
  // succeeded.
  doc.rolls[1].frontId = 1, doc.rolls[1].frontSide = 2;
  // Comparing the written bytes covers the whole document and not just the two vehicles.
  const std::vector<uint8_t> before = doc.Serialize();
  EXPECT_FALSE(TurnVehicle(doc, 0));
  EXPECT_EQ(doc.Serialize(), before);
}

}  // namespace
}  // namespace nahtstein
