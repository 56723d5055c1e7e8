/*
 * Tests for joining a second layout to a first, either at a marked connector in each or directly
 * at the stored coordinates. The connector tests find a specially named model or track element,
 * check the point and heading it yields and then remove it. The joining tests look at the second
 * layout's records after they were turned, shifted, given free ids and appended to the first, with
 * links and couplings following the new ids. Deleted records of the first layout keep their slot
 * with id 0, so several checks index past them. A refused join must leave the first layout's lists
 * at their old size.
 */
#include "operations/join.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::MakeImmo;
using test::MakeTrack;
using test::RecordingMessages;

// The couplings stay at the defaults of RollRec. A test that needs a train sets frontId or rearId
// and the matching side afterwards.
RollRec Roll(uint16_t id, std::string name, uint16_t trackId) {
  RollRec r;
  r.id = id;
  r.name = std::move(name);
  r.rolFile = "Wagen.rol";
  r.mass = 20;
  r.trackId = trackId;
  return r;
}

// Float results of a rotation by a multiple of a quarter turn are off by a few ulps.
void ExpectDirNear(const Punkt3& d, const Punkt3& expected) {
  EXPECT_NEAR(d.x, expected.x, 1e-6);
  EXPECT_NEAR(d.y, expected.y, 1e-6);
  EXPECT_NEAR(d.z, expected.z, 1e-6);
}

// ---------------------------------------------------------------------------------------

TEST(FindConnectorTest, TrackConnectorPointIsTheRoundedMidpointAtGroundLevel) {
  struct Case {
    Pos3 start, end;
    Pos3 expected;
  };
  // The cases pin down the rounding: 50.5 gives 51, -50.5 gives -51 and -1.5 gives -2, so halves
  // go away from zero on both sides. The heights 500 and 900 have no influence, because the point
  // gets z = -100.
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, {101, 0, 0}, {51, 0, -100}},
                                         {{0, 0, 0}, {-101, 0, 0}, {-51, 0, -100}},
                                         {{10, -3, 500}, {20, 0, 900}, {15, -2, -100}}}) {
    AnlageDoc doc;
    doc.tracks = {MakeTrack(4, 1, c.start, c.end, {1, 0, 0}, "_Nahtstein01")};
    const auto conn = FindConnector(doc);
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->pos, c.expected);
  }
}

TEST(FindConnectorTest, ReversedTrackConnectorNegatesTheHeading) {
  AnlageDoc doc;
  // An element whose name ends in 02 faces the other way than one ending in 01, so its heading is
  // negated. Upper and lower case do not matter in the name.
  doc.tracks = {MakeTrack(1, 1, {}, {100, 0, 0}, {0.6f, -0.8f, 0.0f}, "_nahtstein02")};
  const auto conn = FindConnector(doc);
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->dir, (Punkt3{-0.6f, 0.8f, -0.0f}));
}

TEST(FindConnectorTest, PlacedModelWinsAndOnlyTheRightKindsOfNamesCount) {
  AnlageDoc doc;
  // Which name counts depends on the kind of record: "_Nahtstein01" for a track element,
  // "_Nahtstein0" for a model. Track 2 and model 1 each bear the name of the other kind and must
  // be passed over.
  doc.tracks = {MakeTrack(1, 1, {}, {100, 0, 0}, {1, 0, 0}, "_NAHTSTEIN01"),
                MakeTrack(2, 1, {}, {100, 0, 0}, {1, 0, 0}, "_Nahtstein0")};
  doc.immos = {MakeImmo(1, "_Nahtstein01", {1, 1, 1}), MakeImmo(2, "_nahtSTEIN0", {7, 8, 150}, {0, 1, 0}),
               MakeImmo(3, "_Nahtstein0", {9, 9, 9})};

  auto conn = FindConnector(doc);
  ASSERT_TRUE(conn);
  // Model 2 is the first model with a fitting name, and it goes before track 1, which fits as
  // well.
  EXPECT_EQ(conn->pos, (Pos3{7, 8, 150}));
  EXPECT_EQ(conn->dir, (Punkt3{0, 1, 0}));
  // Removing sets the id to 0 and leaves the record in its slot, so the indices of the other
  // records still hold.
  RemoveConnector(doc, *conn);
  EXPECT_EQ(doc.immos[1].id, 0);
  EXPECT_EQ(doc.immos[2].id, 3);  // a second connector stays as ordinary content
  EXPECT_EQ(doc.tracks[0].id, 1);

  // Both fitting models now have id 0 but still bear their names, so the next search also shows
  // that deleted records are passed over.
  doc.immos[2].id = 0;
  conn = FindConnector(doc);  // now the track element named in capitals
  ASSERT_TRUE(conn);
  RemoveConnector(doc, *conn);
  EXPECT_EQ(doc.tracks[0].id, 0);
  EXPECT_EQ(doc.tracks[1].id, 2);
  EXPECT_FALSE(FindConnector(doc));  // neither "_Nahtstein0" track nor "_Nahtstein01" model
}

TEST(FindConnectorTest, TrackConnectorTakesItsVehiclesAndOpensItsNeighbours) {
  AnlageDoc doc;
  GleisRec before = MakeTrack(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec seam = MakeTrack(2, 1, {0, 0, 0}, {100, 0, 0}, {1, 0, 0}, "_Nahtstein01");
  // End 2 of the first element meets end 1 of the connector, so its links[1] is the one that has
  // to be cleared.
  test::Connect(before, 2, seam, 1);
  doc.tracks = {before, seam};
  // Lok stands on the connector and is deleted with it. Wagen stands on the neighbour and is
  // coupled by its front to Lok, so it must survive with that coupling cleared, or it would refer
  // to a deleted vehicle.
  doc.rolls = {Roll(1, "Lok", 2), Roll(2, "Wagen", 1)};
  doc.rolls[1].frontId = 1, doc.rolls[1].frontSide = 2;
  const auto conn = FindConnector(doc);
  ASSERT_TRUE(conn);
  RemoveConnector(doc, *conn);
  EXPECT_EQ(doc.rolls[0].id, 0);
  EXPECT_EQ(doc.rolls[1].frontId, 0);
  EXPECT_EQ(doc.tracks[0].links[1], GleisLink{});
}

// ---------------------------------------------------------------------------------------

TEST(JoinLayoutsTest, SecondLayoutTurnsAboutItsConnectorOntoTheFirst) {
  AnlageDoc a, b;
  a.immos = {MakeImmo(1, "_Nahtstein0", {1000, 2000, 150}, {1, 0, 0})};
  // Heading (0, 1) turned onto (1, 0): a quarter turn clockwise about (100, 0).
  b.tracks = {MakeTrack(1, 1, {100, -50, 0}, {100, 50, 0}, {0, 1, 0}, "_Nahtstein01"),
              MakeTrack(2, 1, {100, 0, 0}, {100, 200, 40}, {0, 1, 0})};
  b.immos = {MakeImmo(1, "Haus", {100, 100, -100}, {0, 1, 0})};
  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kAtConnectors, messages));
  EXPECT_TRUE(messages.all.empty());

  // The second layout's connector is left out altogether and not appended as a deleted record, so
  // one element arrives.
  ASSERT_EQ(a.tracks.size(), 1u);
  // z shift: 150 - (-100)
  EXPECT_EQ(a.tracks[0].startPos, (Pos3{1000, 2000, 250}));
  // Relative to the connector point the turn maps (x, y) to (y, -x). This end lies at (0, 200)
  // from it, turns to (200, 0) and lands at 1000 + 200 in x, while its z of 40 rises by 250.
  EXPECT_EQ(a.tracks[0].endPos, (Pos3{1200, 2000, 290}));
  ExpectDirNear(a.tracks[0].startDir, {1, 0, 0});
  ASSERT_EQ(a.immos.size(), 2u);
  // The first layout's own connector keeps its slot as a deleted record, so Haus comes at index 1.
  EXPECT_EQ(a.immos[0].id, 0);
  // Haus lies (0, 100) from the connector point, which turns into (100, 0). Its height of -100
  // rises by 250 to 150.
  EXPECT_EQ(a.immos[1].pos, (Pos3{1100, 2000, 150}));
  ExpectDirNear(a.immos[1].dir, {1, 0, 0});
}

TEST(JoinLayoutsTest, TwoTrackConnectorsShiftNotInHeight) {
  AnlageDoc a, b;
  // The elements lie at 700 and 30, but both connector points get z = -100, so the height shift is
  // 0 and the appended element stays at 30. The midpoints agree in x and y too, so nothing shifts
  // there either.
  a.tracks = {MakeTrack(1, 1, {0, 0, 700}, {100, 0, 700}, {1, 0, 0}, "_Nahtstein01")};
  b.tracks = {MakeTrack(1, 1, {0, 0, 30}, {100, 0, 30}, {1, 0, 0}, "_Nahtstein01"),
              MakeTrack(2, 1, {100, 0, 30}, {200, 0, 30})};
  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kAtConnectors, messages));
  ASSERT_EQ(a.tracks.size(), 2u);
  EXPECT_EQ(a.tracks[1].startPos, (Pos3{100, 0, 30}));
  EXPECT_EQ(a.tracks[1].id, 1);  // the removed connector's id is free again
}

TEST(JoinLayoutsTest, AnglesBelowAThousandthOfARadianOnlyShift) {
  // A turn by this angle would move the track end at x = 10000 sideways by about 9 units and would
  // alter the direction floats. The exact comparisons below would then fail.
  const float tiny = 0.0009f;
  AnlageDoc a, b;
  a.immos = {MakeImmo(1, "_Nahtstein0", {500, 0, 0}, {1, 0, 0})};
  b.immos = {MakeImmo(1, "_Nahtstein0", {0, 0, 0}, {std::cos(tiny), std::sin(tiny), 0}),
             MakeImmo(2, "Baum", {1000, 1000, 0}, {0.3f, 0.7f, 0.1f})};
  b.tracks = {MakeTrack(1, 1, {0, 5000, 0}, {10000, 5000, 0}, {0.25f, 0.5f, 0})};
  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kAtConnectors, messages));
  EXPECT_EQ(a.immos[1].pos, (Pos3{1500, 1000, 0}));
  EXPECT_EQ(a.immos[1].dir, (Punkt3{0.3f, 0.7f, 0.1f}));
  EXPECT_EQ(a.tracks[0].startPos, (Pos3{500, 5000, 0}));
  EXPECT_EQ(a.tracks[0].endPos, (Pos3{10500, 5000, 0}));
  EXPECT_EQ(a.tracks[0].startDir, (Punkt3{0.25f, 0.5f, 0}));
}

// The number before the colon tells which of the two layouts has no connector.
TEST(JoinLayoutsTest, MissingConnectorsAreReportedAndNothingIsAppended) {
  {
    AnlageDoc a, b;
    b.immos = {MakeImmo(1, "_Nahtstein0", {})};
    RecordingMessages messages;
    EXPECT_FALSE(JoinLayouts(a, b, JoinMode::kAtConnectors, messages));
    EXPECT_EQ(messages.Warnings(), std::vector<std::string>{"1: Nahtstein nicht gefunden!\n"});
    EXPECT_TRUE(a.immos.empty());
  }
  {
    AnlageDoc a, b;  // an empty second layout has no connector either
    a.immos = {MakeImmo(1, "_Nahtstein0", {})};
    RecordingMessages messages;
    EXPECT_FALSE(JoinLayouts(a, b, JoinMode::kAtConnectors, messages));
    EXPECT_EQ(messages.Warnings(), std::vector<std::string>{"2: Nahtstein nicht gefunden!\n"});
    EXPECT_EQ(a.immos.size(), 1u);
  }
}

TEST(JoinLayoutsTest, DirectAppendsAtStoredCoordinatesWithConnectorsAsContent) {
  AnlageDoc a, b;
  a.immos = {MakeImmo(1, "_Nahtstein0", {5, 5, 5})};
  a.rolls = {Roll(1, "Lok", 0)};
  // The ids 1 and 4 become 2 and 3, the lowest ones free in the first layout. The record with id 0
  // is not carried over.
  b.immos = {MakeImmo(1, "_Nahtstein0", {7, 7, 7}), MakeImmo(0, "deleted", {}), MakeImmo(4, "Haus", {1, 2, 3})};
  b.rolls = {Roll(1, "lok", 0)};
  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kDirect, messages));
  ASSERT_EQ(a.immos.size(), 3u);
  EXPECT_EQ(a.immos[0].id, 1);
  EXPECT_EQ(a.immos[1].id, 2);
  EXPECT_EQ(a.immos[1].pos, (Pos3{7, 7, 7}));
  EXPECT_EQ(a.immos[2].id, 3);
  EXPECT_EQ(a.immos[2].pos, (Pos3{1, 2, 3}));
  // Vehicle names are compared without regard to case, so "lok" clashes with "Lok" and receives a
  // number.
  EXPECT_EQ(a.rolls[1].name, "lok_2");

  // Joining directly needs no connector, so an empty second layout succeeds and adds nothing,
  // unlike in the test before.
  AnlageDoc empty;
  ASSERT_TRUE(JoinLayouts(a, empty, JoinMode::kDirect, messages));
  EXPECT_EQ(a.immos.size(), 3u);
  EXPECT_TRUE(messages.all.empty());
}

TEST(JoinLayoutsTest, AppendedRecordsGetFreeIdsAndTheirReferencesFollow) {
  AnlageDoc a, b;
  // With the ids 1 to 11 taken, b's elements 5 and 7 become 12 and 13. Among the vehicles 1 and 3
  // are taken, so b's 2, 1 and 6 become 2, 4 and 5, in list order.
  for (uint16_t id = 1; id <= 11; ++id) a.tracks.push_back(MakeTrack(id, 1, {}, {100, 0, 0}));
  a.rolls = {Roll(1, "Lok", 3), Roll(3, "Wagen", 3)};

  GleisRec t5 = MakeTrack(5, 1, {}, {100, 0, 0});
  GleisRec t7 = MakeTrack(7, 3, {100, 0, 0}, {200, 0, 0});
  test::Connect(t5, 2, t7, 1);
  t5.links[0] = {9, 2, 0};  // element 9 is not part of b
  t7.links[2] = {5, 1, 0};
  // This and the next value are indices into b's lists. They mean nothing once the records sit in
  // a's lists, so the join has to reset them to kNoIndex.
  t5.attachedImmo = 0;
  t5.links[1].other = 1;
  b.tracks = {t5, t7};
  b.immos = {MakeImmo(3, "..\\Bruecken\\B1", {50, 0, 0})};
  // A two-vehicle train standing on 7 and a vehicle coupled to a vehicle b does not have.
  b.rolls = {Roll(2, "Lok", 7), Roll(1, "Wagen_1", 7), Roll(6, "Einzel", 99)};
  b.rolls[0].rearId = 1, b.rolls[0].rearSide = 1;
  b.rolls[1].frontId = 2, b.rolls[1].frontSide = 2;
  b.rolls[2].frontId = 40, b.rolls[2].frontSide = 1;

  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kDirect, messages));
  ASSERT_EQ(a.tracks.size(), 13u);
  const GleisRec& c5 = a.tracks[11];
  const GleisRec& c7 = a.tracks[12];
  EXPECT_EQ(c5.id, 12);
  EXPECT_EQ(c7.id, 13);
  // Element 9 exists in a but not in b. The id is kept as it was, since there is no new id to map
  // it to, and just the index is cleared.
  EXPECT_EQ(c5.links[0], (GleisLink{9, 2, kNoIndex}));
  EXPECT_EQ(c5.links[1], (GleisLink{13, 1, kNoIndex}));
  EXPECT_EQ(c7.links[0], (GleisLink{12, 2, kNoIndex}));
  EXPECT_EQ(c7.links[2], (GleisLink{12, 1, kNoIndex}));
  EXPECT_EQ(c5.attachedImmo, kNoIndex);
  EXPECT_EQ(a.immos[0].id, 1);

  ASSERT_EQ(a.rolls.size(), 5u);
  const RollRec& lok = a.rolls[2];
  const RollRec& wagen = a.rolls[3];
  const RollRec& einzel = a.rolls[4];
  EXPECT_EQ(lok.id, 2);
  EXPECT_EQ(wagen.id, 4);
  EXPECT_EQ(einzel.id, 5);
  EXPECT_EQ(lok.name, "Lok_2");
  EXPECT_EQ(wagen.name, "Wagen_1");
  EXPECT_EQ(lok.rearId, 4);
  // Mapped as well, although the number looks untouched: b's vehicle 2 received the free id 2.
  EXPECT_EQ(wagen.frontId, 2);
  EXPECT_EQ(lok.trackId, 13);
  // Element 99 and the vehicle 40 below are unknown in b, so these references keep their numbers.
  EXPECT_EQ(einzel.trackId, 99);
  EXPECT_EQ(einzel.frontId, 40);
  EXPECT_EQ(a.rolls[0].trackId, 3);  // a's own records are not re-linked

  // b's records were moved, and each of its lists given back once appended, so that a join
  // never holds both layouts' records of a kind longer than it takes to append them.
  EXPECT_EQ(b.tracks.capacity(), 0u);
  EXPECT_EQ(b.immos.capacity(), 0u);
  EXPECT_EQ(b.rolls.capacity(), 0u);
  EXPECT_EQ(a.rolls[3].name, "Wagen_1");
}

TEST(JoinLayoutsTest, RepeatedIdInTheSecondLayoutMapsToItsFirstCopy) {
  AnlageDoc a, b;
  // The three elements get the ids 1, 2 and 3. A link to id 5 could mean either of the first two
  // and goes to the first, now 1.
  b.tracks = {MakeTrack(5, 1, {}, {1, 0, 0}), MakeTrack(5, 1, {}, {2, 0, 0}), MakeTrack(6, 1, {}, {3, 0, 0})};
  b.tracks[2].links[0] = {5, 1, kNoIndex};
  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kDirect, messages));
  EXPECT_EQ(a.tracks[1].id, 2);
  EXPECT_EQ(a.tracks[2].links[0].otherId, 1);
}

TEST(JoinLayoutsTest, AppendedBridgeModelStaysWhereTheJoinPutIt) {
  AnlageDoc a, b;
  b.tracks = {MakeTrack(1, 1, {0, 0, 0}, {100, 0, 0})};
  b.immos = {MakeImmo(1, "..\\Bruecken\\B1", {50, 0, 0})};
  b.LinkAttachedImmos();
  ASSERT_EQ(b.tracks[0].attachedImmo, 0);
  // Moves the model after it was linked to its element, so that its own position is distinct from
  // the one it had at linking.
  b.immos[0].pos.z = 77;
  RecordingMessages messages;
  ASSERT_TRUE(JoinLayouts(a, b, JoinMode::kDirect, messages));
  // Syncing after the join must leave the model at z = 77. This relies on the appended element no
  // longer holding an attached index.
  a.SyncAttachedImmos();
  EXPECT_EQ(a.immos[0].pos, (Pos3{50, 0, 77}));
}

TEST(JoinLayoutsTest, TooManyRecordsOfAKindIsRefusedBeforeAppending) {
  struct Case {
    size_t tracksA, tracksB, immosA, immosB, rollsA, rollsB;
    std::string message;
  };
  // Ids have 16 bits and 0 marks a deleted record, which leaves 65535 per kind. The first case
  // reaches that exactly with 40000 + 25535 and succeeds, shown by its empty message; the others
  // exceed it in one kind each.
  const std::vector<Case> cases = {
      {40000, 25535, 0, 0, 0, 0, ""},
      {40000, 25537, 0, 0, 0, 0,
       "Zu viele Gleise: die verbundene Anlage hätte 65537 Gleise, höchstens 65535 sind möglich!\n"},
      {0, 0, 65535, 1, 0, 0,
       "Zu viele Immobilien: die verbundene Anlage hätte 65536 Immobilien, höchstens 65535 sind möglich!\n"},
      {0, 0, 0, 0, 30000, 40000,
       "Zu viel Rollmaterial: die verbundene Anlage hätte 70000 Fahrzeuge, höchstens 65535 sind möglich!\n"},
  };
  for (const Case& c : cases) {
    AnlageDoc a, b;
    auto fill = [](AnlageDoc& d, size_t tracks, size_t immos, size_t rolls, uint16_t idOffset) {
      for (size_t i = 0; i < tracks; ++i) d.tracks.push_back(MakeTrack(uint16_t(i + idOffset), 1, {}, {1, 0, 0}));
      for (size_t i = 0; i < immos; ++i) d.immos.push_back(MakeImmo(uint16_t(i + idOffset), "M", {}));
      for (size_t i = 0; i < rolls; ++i) d.rolls.push_back(Roll(uint16_t(i + idOffset), "W", 0));
    };
    // b's ids start high, so that a wrong id check in either direction shows.
    fill(a, c.tracksA, c.immosA, c.rollsA, 1);
    fill(b, c.tracksB, c.immosB, c.rollsB, 20000);
    // If this record counted, the first case would come to 65536 and be refused.
    a.tracks.push_back(MakeTrack(0, 1, {}, {1, 0, 0}));  // deleted: does not count
    RecordingMessages messages;
    const bool ok = JoinLayouts(a, b, JoinMode::kDirect, messages);
    EXPECT_EQ(ok, c.message.empty()) << c.message;
    if (ok) {
      EXPECT_EQ(a.CountLiveTracks(), c.tracksA + c.tracksB);
      // The free ids 40001 to 65535 are exactly the 25535 needed, so the last appended element
      // takes the highest one.
      EXPECT_EQ(a.tracks.back().id, 65535);
    } else {
      EXPECT_EQ(messages.Warnings(), std::vector<std::string>{c.message});
      EXPECT_EQ(a.tracks.size(), c.tracksA + 1);
      EXPECT_EQ(a.immos.size(), c.immosA);
      EXPECT_EQ(a.rolls.size(), c.rollsA);
    }
  }
}

}  // namespace
}  // namespace nahtstein
