/*
 * Checks the operations that change a loaded layout in memory: finding free ids, turning link ids
 * into indices, removing records with their couplings and links, dropping duplicate models and
 * giving vehicles distinct names. Small hand-built layouts come first, with their expected results
 * written out. Random layouts follow, where an operation and its plain counterpart from the
 * testkit run on equal copies and must leave the same state. A removed record stays in its vector
 * with id 0, so the tests can go on addressing the other records by their old index.
 */
#include "document/duplicates.h"
#include "document/ids.h"
#include "document/removal.h"
#include "document/unique_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/text.h"
#include "testkit/plain_doc_ops.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::RecordingMessages;

// Neighbours fill the ends in order, and 0 stands for an open end. Such an end also keeps otherEnd
// at 0, because the removal tests compare open ends with a default GleisLink.
GleisRec Track(uint16_t id, std::vector<uint16_t> neighbours = {}) {
  GleisRec t;
  t.id = id;
  t.name = "Gleis";
  t.type = 1;
  t.endCount = 2;
  for (size_t k = 0; k < neighbours.size(); ++k) {
    t.links[k].otherId = neighbours[k];
    t.links[k].otherEnd = neighbours[k] == 0 ? 0 : 1;
  }
  return t;
}

// With the defaults, two models of the same name are duplicates of each other, so a test has to
// spell out only what makes them differ.
ImmoRec Immo(uint16_t id, std::string name, Pos3 pos = {}, Punkt3 dir = {1, 0, 0}) {
  ImmoRec m;
  m.id = id;
  m.name = std::move(name);
  m.pos = pos;
  m.dir = dir;
  return m;
}

RollRec Roll(uint16_t id, std::string name = "Wagen") {
  RollRec r;
  r.id = id;
  r.name = std::move(name);
  return r;
}

// Deleted vehicles are listed too, so position i in the result is the vehicle at index i.
std::vector<std::string> RollNames(const AnlageDoc& doc) {
  std::vector<std::string> out;
  for (const auto& r : doc.rolls) out.push_back(r.name);
  return out;
}

// A removed model shows up as 0 in its old place, which tells the tests which of several equal
// models went.
std::vector<uint16_t> ImmoIds(const AnlageDoc& doc) {
  std::vector<uint16_t> out;
  for (const auto& m : doc.immos) out.push_back(m.id);
  return out;
}

// ---------------------------------------------------------------------------------------

TEST(NextFreeIdTest, SmallestUnusedIdAboveZero) {
  struct Case {
    std::vector<uint16_t> ids;
    uint16_t expected;
  };
  // Order, repeats and zeros must not matter: {1, 1, 0, 2} gives 3, and {2, 0} gives 1 because 0
  // marks a deleted record and is not an id in use.
  for (const Case& c : std::vector<Case>{{{1, 2, 4}, 3}, {{}, 1}, {{2, 0}, 1}, {{3, 1, 2}, 4}, {{1, 1, 0, 2}, 3}}) {
    AnlageDoc doc;
    for (uint16_t id : c.ids) {
      doc.tracks.push_back(Track(id));
      doc.immos.push_back(Immo(id, "Haus"));
      doc.rolls.push_back(Roll(id));
    }
    EXPECT_EQ(NextFreeTrackId(doc), c.expected);
    EXPECT_EQ(NextFreeImmoId(doc), c.expected);
    EXPECT_EQ(NextFreeRollId(doc), c.expected);
  }
}

TEST(NextFreeIdTest, NoneWhenEveryIdIsTakenInsteadOfWrappingToZero) {
  AnlageDoc doc;
  for (uint32_t id = 65535; id >= 1; --id) doc.immos.push_back(Immo(static_cast<uint16_t>(id), "M"));
  EXPECT_EQ(NextFreeImmoId(doc), std::nullopt);
  // The ids were added downwards from 65535, so index 100 holds 65535 - 100 = 65435, and clearing
  // it frees just that one.
  doc.immos[100].id = 0;
  EXPECT_EQ(NextFreeImmoId(doc), 65435);

  IdAllocator ids(doc.immos);
  EXPECT_EQ(ids.FreeCount(), 1u);
  EXPECT_EQ(ids.Take(), 65435);
  // No model was added with the id just taken, so the allocator itself has to remember that it
  // gave 65435 away.
  EXPECT_EQ(ids.Take(), std::nullopt);
  EXPECT_EQ(ids.FreeCount(), 0u);
}

TEST(NextFreeIdTest, AllocatorGivesTheSequenceOfRepeatedLookupsWhileAppending) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    AnlageDoc doc;
    const int n = std::uniform_int_distribution<int>(0, 200)(rng);
    for (int i = 0; i < n; ++i)
      doc.rolls.push_back(Roll(static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 300)(rng))));
    // Only this copy gets the new vehicles. The allocator sees the records once, when it is built,
    // and must still match a fresh lookup in the growing copy.
    AnlageDoc plain = doc;
    IdAllocator ids(doc.rolls);
    // At most 200 ids from 1 to 300 are in use at the start, so 250 takes fill gaps first and can
    // go on past 300.
    for (int i = 0; i < 250; ++i) {
      const auto expected = NextFreeRollId(plain);
      ASSERT_EQ(ids.Peek(), expected);
      ASSERT_EQ(ids.Take(), expected);
      // There are never more than 200 + 250 vehicles, so a free id exists in each step and the
      // optional can be dereferenced.
      plain.rolls.push_back(Roll(*expected));
    }
  }
}

TEST(ResolveLinksTest, LinksPointAtTheFirstElementWithTheIdAndOnlyEndsInUseAreSet) {
  AnlageDoc doc;
  // Id 2 occurs at index 1 and again at index 2, so a link to it shows which of the two is chosen.
  doc.tracks = {Track(1, {2, 9}), Track(2, {1, 0}), Track(2, {1}), Track(3, {1, 2})};
  doc.tracks[3].endCount = 1;
  doc.tracks[3].links[1].other = 77;  // beyond endCount: left alone
  ResolveLinks(doc);
  // The resolved value is an index into tracks, not an id: element 2 is first found at index 1.
  EXPECT_EQ(doc.tracks[0].links[0].other, 1);
  EXPECT_EQ(doc.tracks[0].links[1].other, kNoIndex);  // no element 9
  EXPECT_EQ(doc.tracks[1].links[0].other, 0);
  EXPECT_EQ(doc.tracks[1].links[1].other, kNoIndex);
  EXPECT_EQ(doc.tracks[3].links[0].other, 0);
  EXPECT_EQ(doc.tracks[3].links[1].other, 77);
  EXPECT_EQ(FindTrack(doc, 2), 1u);
  EXPECT_EQ(FindTrack(doc, 0), std::nullopt);
  EXPECT_EQ(FindTrack(doc, 9), std::nullopt);
}

TEST(ReserveTest, KeepsRecordsAndSizeAndGrowsWithoutCopyingPerCall) {
  AnlageDoc doc;
  doc.tracks = {Track(1), Track(2)};
  // The argument counts records still to come, so 2 present and 5 more need room for at least 7.
  ReserveTracks(doc, 5);
  EXPECT_EQ(doc.tracks.size(), 2u);
  EXPECT_GE(doc.tracks.capacity(), 7u);
  const GleisRec* before = doc.tracks.data();
  size_t moves = 0;
  for (int i = 0; i < 1000; ++i) {
    ReserveTracks(doc, 1);
    if (doc.tracks.data() != before) ++moves, before = doc.tracks.data();
    doc.tracks.push_back(Track(static_cast<uint16_t>(i + 3)));
  }
  // Reserving exactly one more place per call could move the records in nearly every round.
  // Doubling from 7 passes the final 1002 records after 8 moves, well below the limit.
  EXPECT_LT(moves, 20u);
}

// ---------------------------------------------------------------------------------------

// A's rear on side 1 of R, B's front on side 2 of R.
AnlageDoc TrainARB() {
  AnlageDoc doc;
  RollRec a = Roll(1, "A"), r = Roll(2, "R"), b = Roll(3, "B");
  // A coupling is stored on both vehicles, and the side names the end of the other one: 1 its
  // front, 2 its rear. A's rear holds R's front, so it stores 1, while R's front holds A's rear
  // and stores 2.
  a.rearId = 2, a.rearSide = 1;
  r.frontId = 1, r.frontSide = 2;
  r.rearId = 3, r.rearSide = 1;
  b.frontId = 2, b.frontSide = 2;
  doc.rolls = {a, r, b};
  return doc;
}

TEST(RemoveRollTest, ClosesTheGapInTheTrain) {
  AnlageDoc doc = TrainARB();
  // A's rear takes over what R's rear held (3, side 1), and B's front what R's front held (1, side
  // 2). The two entries then describe one coupling from both ends.
  RemoveRoll(doc, 2);
  EXPECT_EQ(doc.rolls[1].id, 0);
  EXPECT_EQ(doc.rolls[0].rearId, 3);
  EXPECT_EQ(doc.rolls[0].rearSide, 1);
  EXPECT_EQ(doc.rolls[2].frontId, 1);
  EXPECT_EQ(doc.rolls[2].frontSide, 2);
}

TEST(RemoveRollTest, RemovingTheLastVehicleUncouplesItsNeighbour) {
  AnlageDoc doc = TrainARB();
  // B has nothing behind it, so R's rear inherits B's open rear, 0 and side 0. R's coupling to A
  // must survive.
  RemoveRoll(doc, 3);
  EXPECT_EQ(doc.rolls[1].rearId, 0);
  EXPECT_EQ(doc.rolls[1].rearSide, 0);
  EXPECT_EQ(doc.rolls[1].frontId, 1);
}

TEST(RemoveRollTest, IdZeroChangesNothing) {
  // Otherwise the couplings of a deleted vehicle would be handed to every uncoupled side.
  AnlageDoc doc = TrainARB();
  // R still carries its couplings to 1 and 3 although it is marked deleted, and A's rear is open.
  // A search for id 0 would therefore find both a vehicle to remove and a side to recouple.
  doc.rolls[1].id = 0;
  doc.rolls[0].rearId = 0;
  AnlageDoc before = doc;
  RemoveRoll(doc, 0);
  for (size_t i = 0; i < doc.rolls.size(); ++i) {
    EXPECT_EQ(doc.rolls[i].frontId, before.rolls[i].frontId);
    EXPECT_EQ(doc.rolls[i].rearId, before.rolls[i].rearId);
  }
}

TEST(RemoveTrackTest, RemovesVehiclesAndBridgeAndOpensTheNeighbours) {
  AnlageDoc doc;
  doc.tracks = {Track(1, {0, 2}), Track(2, {1, 3}), Track(3, {2, 0})};
  doc.immos = {Immo(1, "Haus"), Immo(2, "..\\Bruecken\\B1")};
  // This is an index: position 1 holds the model with id 2, the bridge.
  doc.tracks[1].attachedImmo = 1;
  doc.rolls = TrainARB().rolls;
  // A and R stand on the element to be removed and B on the next one, so the train is cut between
  // R and B.
  doc.rolls[0].trackId = 2;
  doc.rolls[1].trackId = 2;
  doc.rolls[2].trackId = 3;
  RemoveTrack(doc, 2);

  EXPECT_EQ(doc.tracks[1].id, 0);
  // These two ends were joined to element 2 and must fall back to the default link, with no id or
  // end number left behind.
  EXPECT_EQ(doc.tracks[0].links[1], GleisLink{});
  EXPECT_EQ(doc.tracks[2].links[0], GleisLink{});
  EXPECT_EQ(doc.tracks[0].links[0], GleisLink{});
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 0}));
  EXPECT_EQ(doc.tracks[1].attachedImmo, kNoIndex);
  EXPECT_EQ(doc.rolls[0].id, 0);
  EXPECT_EQ(doc.rolls[1].id, 0);
  EXPECT_EQ(doc.rolls[2].id, 3);
  EXPECT_EQ(doc.rolls[2].frontId, 0);  // its train is gone
}

// Both ends of the element and both vehicles carry 0 as a reference, so treating 0 as an ordinary
// id would match them all.
TEST(RemoveTrackTest, IdZeroLeavesVehiclesWithoutTrackAlone) {
  AnlageDoc doc;
  doc.tracks = {Track(1, {0, 0})};
  doc.rolls = {Roll(1), Roll(2)};  // trackId 0: not placed on any element
  RemoveTrack(doc, 0);
  EXPECT_EQ(doc.rolls[0].id, 1);
  EXPECT_EQ(doc.rolls[1].id, 2);
  EXPECT_EQ(doc.tracks[0].id, 1);
}

// ---------------------------------------------------------------------------------------

TEST(RemoveDuplicateImmosTest, AfterComparesOnlyAcrossTheBoundary) {
  AnlageDoc doc;
  doc.immos = {Immo(1, "A"), Immo(2, "B"), Immo(3, "C"), Immo(4, "haus"), Immo(5, "Haus"), Immo(6, "HAUS")};
  // The last three models equal one another but none of the first three. With the boundary at 3
  // they are not compared among themselves, so nothing goes.
  RemoveDuplicateImmosAfter(doc, 3);
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
  // Without a boundary the first of the equal models, id 4, stays and the later two go.
  RemoveDuplicateImmos(doc);
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 2, 3, 4, 0, 0}));
}

TEST(RemoveDuplicateImmosTest, NameCaseLengthAndSignedZeroDoNotMatterButPositionDoes) {
  AnlageDoc doc;
  ImmoRec longer = Immo(3, "HAUS", {5, 6, 7}, {-0.0f, 1, 0});
  longer.length = 999;
  // The third model differs from the first in case, length and the sign of a zero, and still
  // counts as equal. The second differs only in z, 8 instead of 7, and must stay.
  doc.immos = {Immo(1, "Haus", {5, 6, 7}, {0.0f, 1, 0}), Immo(2, "Haus", {5, 6, 8}, {0, 1, 0}), longer};
  doc.tracks = {Track(1)};
  // Points at the model about to be removed; the reference has to be cleared along with it.
  doc.tracks[0].attachedImmo = 2;
  RemoveDuplicateImmosAfter(doc, 1);
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 2, 0}));
  EXPECT_EQ(doc.tracks[0].attachedImmo, kNoIndex);
}

TEST(RemoveDuplicateImmosTest, NaNDirectionMatchesAnyDirection) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AnlageDoc doc;
  // Models 2 and 3 differ from each other, but both match the first one, which is kept, so both
  // go.
  doc.immos = {Immo(1, "M", {}, {nan, 0, 0}), Immo(2, "M", {}, {1, 0, 0}), Immo(3, "M", {}, {2, 0, 0})};
  RemoveDuplicateImmos(doc);
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 0, 0}));

  // Not transitive: 1 and 2 differ, so both stay although both match the NaN model.
  doc.immos = {Immo(1, "M", {}, {1, 0, 0}), Immo(2, "M", {}, {2, 0, 0}), Immo(3, "M", {}, {nan, 0, 0})};
  RemoveDuplicateImmos(doc);
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 2, 0}));

  // Removal goes by id, first model with the id first, and in index order of the matches.
  doc.immos = {Immo(1, "M"), Immo(5, "M"), Immo(5, "M", {}, {nan, 0, 0})};
  // Index 1 and index 2 both match the first model and share id 5. The first removal clears index
  // 1, so the second one, again for id 5, reaches index 2.
  RemoveDuplicateImmos(doc);
  EXPECT_EQ(ImmoIds(doc), (std::vector<uint16_t>{1, 0, 0}));
}

// ---------------------------------------------------------------------------------------

TEST(MakeRollNamesUniqueTest, RenamesRepeatsWithTheNextFreeSuffix) {
  struct Case {
    std::vector<std::string> names, expected;
  };
  // A repeat keeps its own spelling, and a numeric ending is replaced, not extended: the second
  // "Wagen_7" becomes "Wagen_2", since counting starts at 2. "Wagen_x" has no number at its end
  // and gets one appended, and "w_" gets no second underscore. In the last case the repeated
  // "Lok_2" finds 2 taken and becomes "Lok_3", which leaves 4 for the second "Lok".
  const std::vector<Case> cases = {
      {{"Lok", "lok", "Lok"}, {"Lok", "lok_2", "Lok_3"}},
      {{"Wagen_7", "Wagen_7"}, {"Wagen_7", "Wagen_2"}},
      {{"Wagen_x", "Wagen_x"}, {"Wagen_x", "Wagen_x_2"}},
      {{"W_", "w_"}, {"W_", "w_2"}},
      {{"A", "A_2", "a"}, {"A", "A_2", "a_3"}},
      {{"B", "b_2", "B", "B_3"}, {"B", "b_2", "B_4", "B_3"}},  // later names block too
      {{"Lok_2", "Lok", "Lok_2", "Lok"}, {"Lok_2", "Lok", "Lok_3", "Lok_4"}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc;
    for (const auto& n : c.names) doc.rolls.push_back(Roll(1, n));
    RecordingMessages messages;
    EXPECT_TRUE(MakeRollNamesUnique(doc, messages));
    EXPECT_EQ(RollNames(doc), c.expected) << c.names[0];
    EXPECT_TRUE(messages.all.empty());
  }
}

TEST(MakeRollNamesUniqueTest, DeletedVehiclesTakePartInTheComparison) {
  AnlageDoc doc;
  // The first deleted vehicle makes the "Lok" at index 1 a repeat, and the last one blocks the
  // suffix 2, so the result is "Lok_3".
  doc.rolls = {Roll(0, "Lok"), Roll(1, "Lok"), Roll(0, "Lok_2")};
  RecordingMessages messages;
  EXPECT_TRUE(MakeRollNamesUnique(doc, messages));
  EXPECT_EQ(RollNames(doc), (std::vector<std::string>{"Lok", "Lok_3", "Lok_2"}));
}

TEST(MakeRollNamesUniqueTest, TooLongNameStopsWithItsNameInUtf8) {
  AnlageDoc doc;
  // 251 bytes; adding "_2" would make 253, which is refused. The 250-byte name further down
  // reaches 252 and is accepted.
  const std::string longName = "\xC4" + std::string(250, 'x');  // "Ä" in Windows-1252
  doc.rolls = {Roll(1, "a"), Roll(2, "A"), Roll(3, longName), Roll(4, longName), Roll(5, "a")};
  RecordingMessages messages;
  EXPECT_FALSE(MakeRollNamesUnique(doc, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{"Name zu lang: " + Cp1252ToUtf8(longName) + "!\n"});
  EXPECT_EQ(RollNames(doc)[1], "A_2");  // names changed so far stay
  // This "a" is a repeat as well, but it lies behind the name that stopped the run and is never
  // reached.
  EXPECT_EQ(RollNames(doc)[4], "a");

  doc.rolls = {Roll(1, std::string(250, 'y')), Roll(2, std::string(250, 'y'))};
  messages.clear();
  EXPECT_TRUE(MakeRollNamesUnique(doc, messages));
  EXPECT_EQ(doc.rolls[1].name, std::string(250, 'y') + "_2");
}

TEST(MakeRollNamesUniqueTest, NoFreeSuffixUpTo999IsAnInternalError) {
  AnlageDoc doc;
  doc.rolls = {Roll(1, "A"), Roll(2, "A")};
  // These take the suffixes 2 to 999, in lower case, so the second "A" is blocked only if the
  // search for a free name ignores case too.
  for (int k = 2; k <= 999; ++k) doc.rolls.push_back(Roll(1, "a_" + std::to_string(k)));
  RecordingMessages messages;
  EXPECT_FALSE(MakeRollNamesUnique(doc, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{"Interner Fehler 2013!\n"});
  EXPECT_EQ(doc.rolls[1].name, "A");
}

using test::PlainMakeRollNamesUnique;
using test::PlainNextFree;
using test::PlainRemoveDuplicateImmos;
using test::PlainRemoveDuplicateImmosAfter;
using test::PlainRemoveImmo;
using test::PlainRemoveRoll;
using test::PlainRemoveTrack;
using test::PlainResolveLinks;

// Small layouts with repeated and deleted ids, dangling links and couplings, NaN and
// signed-zero directions and names that differ only in case.
AnlageDoc RandomLayout(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float comps[] = {0.0f, -0.0f, 1.0f, -1.0f, nan};
  const char* immoNames[] = {"Haus", "HAUS", "haus", "Baum", "..\\Bruecken\\B"};
  const char* rollNames[] = {"Lok", "lok", "Lok_2", "LOK_3", "Wagen_7", "Wagen_x", "wagen_x_2", "W_", "A"};

  AnlageDoc doc;
  const int nTracks = pick(0, 10), nImmos = pick(0, 24), nRolls = pick(0, 12);
  for (int i = 0; i < nImmos; ++i) {
    // The narrow index ranges leave NaN out and make equal directions frequent. NaN is mixed in
    // separately and rarely, since it matches any direction and would otherwise hide the
    // differences.
    Punkt3 dir{comps[pick(0, 3)], comps[pick(0, 2)], comps[pick(0, 1)]};
    if (pick(0, 9) == 0) dir.x = nan;
    if (pick(0, 15) == 0) dir.y = nan;
    if (pick(0, 15) == 0) dir.z = nan;
    doc.immos.push_back(
        Immo(static_cast<uint16_t>(pick(0, 12)), immoNames[pick(0, 4)], {pick(0, 1), 0, pick(0, 1)}, dir));
  }
  for (int i = 0; i < nTracks; ++i) {
    // Ids go up to 8 but links up to 9, so a link to 9 always dangles, and up to 10 elements share
    // few ids.
    GleisRec t = Track(static_cast<uint16_t>(pick(0, 8)));
    t.endCount = static_cast<int16_t>(pick(0, 4));
    // Four ends get an id whatever endCount says, so a method that treats unused ends differently
    // from its plain counterpart is noticed.
    for (int k = 0; k < 4; ++k) t.links[k].otherId = static_cast<uint16_t>(pick(0, 9)), t.links[k].otherEnd = 1;
    // The check for models comes first because pick(0, -1) would be an invalid range. Several
    // elements may name the same model.
    if (nImmos > 0 && pick(0, 2) == 0) t.attachedImmo = pick(0, nImmos - 1);
    doc.tracks.push_back(t);
  }
  for (int i = 0; i < nRolls; ++i) {
    RollRec r = Roll(static_cast<uint16_t>(pick(0, 10)), rollNames[pick(0, 8)]);
    // The couplings are drawn independently, so they need not be mutual, and 11 is never a
    // vehicle's id.
    r.frontId = static_cast<uint16_t>(pick(0, 11));
    r.frontSide = static_cast<uint8_t>(pick(0, 2));
    r.rearId = static_cast<uint16_t>(pick(0, 11));
    r.rearSide = static_cast<uint8_t>(pick(0, 2));
    r.trackId = static_cast<uint16_t>(pick(0, 9));
    doc.rolls.push_back(r);
  }
  return doc;
}

void ExpectSameState(const AnlageDoc& fast, const AnlageDoc& plain, const std::string& what) {
  // A failed size check returns from this function before the loops, which index both layouts by
  // the same i. The caller carries on.
  ASSERT_EQ(fast.tracks.size(), plain.tracks.size());
  for (size_t i = 0; i < fast.tracks.size(); ++i) {
    EXPECT_EQ(fast.tracks[i].id, plain.tracks[i].id) << what << " track " << i;
    EXPECT_EQ(fast.tracks[i].attachedImmo, plain.tracks[i].attachedImmo) << what << " track " << i;
    EXPECT_EQ(fast.tracks[i].links, plain.tracks[i].links) << what << " track " << i;
  }
  // Models are compared by id alone, which is enough to show which of them were removed.
  EXPECT_EQ(ImmoIds(fast), ImmoIds(plain)) << what;
  ASSERT_EQ(fast.rolls.size(), plain.rolls.size());
  for (size_t i = 0; i < fast.rolls.size(); ++i) {
    const RollRec &a = fast.rolls[i], &b = plain.rolls[i];
    EXPECT_EQ(a.id, b.id) << what << " roll " << i;
    EXPECT_EQ(a.name, b.name) << what << " roll " << i;
    EXPECT_EQ(std::tie(a.frontId, a.frontSide, a.rearId, a.rearSide),
              std::tie(b.frontId, b.frontSide, b.rearId, b.rearSide))
        << what << " roll " << i;
  }
}

TEST(DocOpsDifferentialTest, IndexedMethodsGiveThePlainResults) {
  std::mt19937 rng(2013);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 600; ++round) {
    // Stays unchanged during the round, so each group of operations below starts from the same
    // layout.
    const AnlageDoc start = RandomLayout(rng);
    const std::string tag = "round " + std::to_string(round);

    EXPECT_EQ(NextFreeTrackId(start), PlainNextFree(start.tracks)) << tag;
    EXPECT_EQ(NextFreeImmoId(start), PlainNextFree(start.immos)) << tag;
    EXPECT_EQ(NextFreeRollId(start), PlainNextFree(start.rolls)) << tag;

    AnlageDoc fast = start, plain = start;
    ResolveLinks(fast);
    PlainResolveLinks(plain);
    ExpectSameState(fast, plain, tag + " ResolveLinks");

    // A chain of removals, so that later ones see the effects of earlier ones.
    fast = start, plain = start;
    for (int step = 0; step < 4; ++step) {
      // The range includes 0 and ids that may be absent or already removed, which must be handled
      // like in the plain version.
      const auto id = static_cast<uint16_t>(pick(0, 10));
      switch (pick(0, 2)) {
        case 0:
          RemoveTrack(fast, id), PlainRemoveTrack(plain, id);
          break;
        case 1:
          RemoveRoll(fast, id), PlainRemoveRoll(plain, id);
          break;
        default:
          RemoveImmo(fast, id), PlainRemoveImmo(plain, id);
          break;
      }
      ExpectSameState(fast, plain, tag + " removal step " + std::to_string(step));
    }

    fast = start, plain = start;
    RemoveDuplicateImmos(fast);
    PlainRemoveDuplicateImmos(plain);
    ExpectSameState(fast, plain, tag + " RemoveDuplicateImmos");

    fast = start, plain = start;
    // Goes up to one more than the number of models, so boundaries at 0, at the end and past the
    // end are covered.
    const size_t n = static_cast<size_t>(pick(0, static_cast<int>(start.immos.size()) + 1));
    RemoveDuplicateImmosAfter(fast, n);
    PlainRemoveDuplicateImmosAfter(plain, n);
    ExpectSameState(fast, plain, tag + " RemoveDuplicateImmosAfter " + std::to_string(n));

    fast = start, plain = start;
    RecordingMessages fastMessages, plainMessages;
    EXPECT_EQ(MakeRollNamesUnique(fast, fastMessages), PlainMakeRollNamesUnique(plain, plainMessages)) << tag;
    EXPECT_EQ(fastMessages.all, plainMessages.all) << tag;
    ExpectSameState(fast, plain, tag + " MakeRollNamesUnique");
  }
}

TEST(DocOpsDifferentialTest, ManyVehiclesOnOneTrackAndManyEqualModels) {
  std::mt19937 rng(65535);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    AnlageDoc start;
    start.tracks = {Track(1, {2, 0}), Track(2, {1, 0})};
    // 120 vehicles share 90 ids, so at least 30 repeat an id. About a third stand on element 1,
    // and trackId 3 names no element.
    for (int i = 0; i < 120; ++i) {
      RollRec r = Roll(static_cast<uint16_t>(pick(1, 90)), "Lok");
      r.frontId = static_cast<uint16_t>(pick(0, 90));
      r.frontSide = static_cast<uint8_t>(pick(1, 2));
      r.rearId = static_cast<uint16_t>(pick(0, 90));
      r.rearSide = static_cast<uint8_t>(pick(1, 2));
      r.trackId = static_cast<uint16_t>(pick(1, 3));
      start.rolls.push_back(r);
      Punkt3 dir{static_cast<float>(pick(0, 2)), 0, 0};
      if (pick(0, 4) == 0) dir.x = std::numeric_limits<float>::quiet_NaN();
      start.immos.push_back(
          Immo(static_cast<uint16_t>(pick(1, 40)), pick(0, 1) ? "Haus" : "hAUS", {pick(0, 1), 0, 0}, dir));
    }
    // Here the operations run one after another on the same pair, so duplicates and names are
    // handled in a layout that a removal has already changed.
    AnlageDoc fast = start, plain = start;
    RemoveTrack(fast, 1);
    PlainRemoveTrack(plain, 1);
    ExpectSameState(fast, plain, "RemoveTrack");
    // The boundary splits the 120 models in half. Two positions and three directions besides NaN
    // give large groups of equal models on both sides.
    RemoveDuplicateImmosAfter(fast, 60);
    PlainRemoveDuplicateImmosAfter(plain, 60);
    ExpectSameState(fast, plain, "RemoveDuplicateImmosAfter");
    RemoveDuplicateImmos(fast);
    PlainRemoveDuplicateImmos(plain);
    ExpectSameState(fast, plain, "RemoveDuplicateImmos");
    RecordingMessages m1, m2;
    // The vehicles all started as "Lok". If 120 still share that name, the suffixes run from _2 to
    // _120, far below the 999 at which renaming gives up.
    EXPECT_EQ(MakeRollNamesUnique(fast, m1), PlainMakeRollNamesUnique(plain, m2));
    ExpectSameState(fast, plain, "MakeRollNamesUnique");
  }
}

}  // namespace
}  // namespace nahtstein
