/*
 * Exercises the operations that copy a strand of linked tracks to one side, turn a strand round
 * and join two track ends. A strand is given by a start element, a walking direction and an end
 * marker, where -1 sets no end. Copies are appended to doc.tracks in walking order, so the checks
 * find them by index behind the source tracks. Links are checked from both sides, because each
 * joint is stored in both of its tracks.
 */
#include "operations/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "operations/strand_fixtures.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::ChainDoc;
using test::Connect;
using test::MakeTrack;
using test::RecordingMessages;
using W = std::vector<std::string>;

// Equality covers all of both points, but PrintTo writes only x and y, so two segments that print
// alike in a failure differ in z.
struct Seg {
  Pos3 start, end;
  friend bool operator==(const Seg&, const Seg&) = default;
  friend void PrintTo(const Seg& s, std::ostream* os) {
    *os << "(" << s.start.x << "," << s.start.y << ")-(" << s.end.x << "," << s.end.y << ")";
  }
};
Seg SegOf(const GleisRec& t) { return {t.startPos, t.endPos}; }

TEST(ParallelStrand, CopiesLieBesideTheWalkAndAreLinkedAmongThemselves) {
  struct Case {
    MarkerSpec strand;
    int32_t distance;
    Seg a, b;  // copies of elements 1 and 2
  } const cases[] = {
      {{1, 1, -1}, 450, {{0, 450, 0}, {1000, 450, 0}}, {{1000, 450, 0}, {2000, 450, 0}}},
      {{1, 1, -1}, -450, {{0, -450, 0}, {1000, -450, 0}}, {{1000, -450, 0}, {2000, -450, 0}}},
      // Walked backwards from element 2: the copies go to the left of the walk.
      {{2, 2, -1}, 450, {{0, -450, 0}, {1000, -450, 0}}, {{1000, -450, 0}, {2000, -450, 0}}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = ChainDoc(2);
    // With ids 1, 2 and 4 taken, the copies must fill the gap first: the first one in walking
    // order gets 3, the second 5.
    doc.tracks.push_back(MakeTrack(4, 1, {0, 5000, 0}, {1000, 5000, 0}));  // id 3 is free
    const AnlageDoc before = doc;
    RecordingMessages messages;
    ASSERT_TRUE(ParallelStrand(doc, c.distance, false, false, c.strand, messages));
    EXPECT_TRUE(messages.all.empty());
    ASSERT_EQ(doc.tracks.size(), 5u);
    const bool backwards = c.strand.direction == 2;
    // A backward walk meets element 2 first, so its copy is appended at index 3 and the copy of
    // element 1 at index 4. The variables a and b stay tied to elements 1 and 2 either way.
    const GleisRec& a = doc.tracks[backwards ? 4 : 3];
    const GleisRec& b = doc.tracks[backwards ? 3 : 4];
    EXPECT_EQ(SegOf(a), c.a);
    EXPECT_EQ(SegOf(b), c.b);
    EXPECT_EQ(backwards ? b.id : a.id, 3);
    EXPECT_EQ(backwards ? a.id : b.id, 5);
    EXPECT_EQ(a.links[1].otherId, b.id);
    // End numbers count from 1 while links is indexed from 0, so links[1] describes end 2. Here
    // end 2 of a meets end 1 of b.
    EXPECT_EQ(a.links[1].otherEnd, 2 - 1);
    EXPECT_EQ(b.links[0].otherId, a.id);
    EXPECT_EQ(b.links[0].otherEnd, 2);
    // The outer ends of the copied strand stay open; an otherId of 0 means no link.
    EXPECT_EQ(a.links[0].otherId, 0);
    EXPECT_EQ(b.links[1].otherId, 0);
    // The source strand must keep its position and its links, with no link leading over to the
    // copies.
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(SegOf(doc.tracks[i]), SegOf(before.tracks[i]));
      EXPECT_EQ(doc.tracks[i].links[0].otherId, before.tracks[i].links[0].otherId);
      EXPECT_EQ(doc.tracks[i].links[1].otherId, before.tracks[i].links[1].otherId);
    }
  }
}

TEST(ParallelStrand, UmkehrenReversesTheNewStrand) {
  AnlageDoc doc = ChainDoc(2);
  RecordingMessages messages;
  ASSERT_TRUE(ParallelStrand(doc, 450, true, false, {1, 1, -1}, messages));
  const GleisRec& a = doc.tracks[2];
  const GleisRec& b = doc.tracks[3];
  EXPECT_EQ(SegOf(a), (Seg{{1000, 450, 0}, {0, 450, 0}}));
  EXPECT_EQ(SegOf(b), (Seg{{2000, 450, 0}, {1000, 450, 0}}));
  // The last value of a GleisLink is the other track's index in the list. Before the turn, end 2
  // of a met end 1 of b; now end 1 of a meets end 2 of b at the same point (1000, 450), so both
  // the slots and the end numbers swap.
  EXPECT_EQ(b.links[1], (GleisLink{a.id, 1, 2}));
  EXPECT_EQ(a.links[0], (GleisLink{b.id, 2, 3}));
  EXPECT_EQ(a.links[1].otherId, 0);
  EXPECT_EQ(b.links[0].otherId, 0);
  EXPECT_FLOAT_EQ(a.startDir.x, -1.0f);
}

TEST(ParallelStrand, ModelElementsKeepTheirPointsAndArcCopiesMeetWhereTheLaterStarts) {
  // An arc turning left, then a bridge, then a straight: the arc's copy ends on the bridge
  // copy's start, the straight's copy starts on the bridge copy's end.
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, 1, {-2000, -500, 0}, {0, 0, 0}, {1, 0, 0}));
  doc.tracks.push_back(MakeTrack(2, 6, {0, 0, 0}, {1000, 0, 0}));
  doc.tracks.push_back(MakeTrack(3, 1, {1000, 0, 0}, {2000, 0, 0}));
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  Connect(doc.tracks[1], 2, doc.tracks[2], 1);
  RecordingMessages messages;
  ASSERT_TRUE(ParallelStrand(doc, 450, false, false, {1, 1, -1}, messages));
  const GleisRec& bridge = doc.tracks[4];
  EXPECT_EQ(bridge.model(), doc.tracks[1].model());
  EXPECT_EQ(SegOf(bridge), (Seg{{0, 450, 0}, {1000, 450, 0}}));
  // The arc ends about 28 degrees left of the x axis, so its own end moved 450 sideways would lie
  // near (-212, 397). The joint is placed at the bridge copy's start (0, 450) instead, and the
  // arc's copy is fitted to it.
  EXPECT_EQ(doc.tracks[3].endPos, bridge.startPos);
  // The arc starts along the x axis, so its free start simply moves 450 to the left: -500 + 450 =
  // -50.
  EXPECT_EQ(doc.tracks[3].startPos, (Pos3{-2000, -50, 0}));
  EXPECT_EQ(doc.tracks[5].startPos, bridge.endPos);
}

TEST(JoinEnds, TheLowerEndNumberWinsAndEqualNumbersMeetHalfway) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 10, 4}));
  doc.tracks.push_back(MakeTrack(2, 1, {1003, 0, 0}, {2000, 0, 0}));
  RecordList<GleisRec> t = doc.tracks;
  // An end is given as list index and end number. End 2 of the first track meets end 1 of the
  // second, so the first gives way and moves from (1000, 10, 4) to (1003, 0, 0).
  ASSERT_TRUE(JoinEnds(t, {0, 2}, {1, 1}));
  EXPECT_EQ(t[0].endPos, (Pos3{1003, 0, 0}));
  EXPECT_EQ(t[0].links[1], (GleisLink{2, 1, 1}));
  EXPECT_EQ(t[1].links[0], (GleisLink{1, 2, 0}));
  // Start again from the unjoined tracks, since the first join moved an end.
  t = doc.tracks;
  ASSERT_TRUE(JoinEnds(t, {0, 2}, {1, 2}));
  // Both are end 2, so they meet at the mean of (1000, 10, 4) and (2000, 0, 0).
  EXPECT_EQ(t[0].endPos, (Pos3{1500, 5, 2}));
  EXPECT_EQ(t[1].endPos, (Pos3{1500, 5, 2}));
  // A default-constructed end names no track end and is refused.
  EXPECT_FALSE(JoinEnds(t, {}, {1, 1}));
}

TEST(ParallelStrand, WeichenLoeschenMakesCopiedSwitchesPlainTrack) {
  // 1 -> switch 2 passed from end 1 to end 2 (branch 3 leads to 4) -> 3.
  AnlageDoc doc = ChainDoc(3);
  doc.tracks[1] = MakeTrack(2, kGleisWeiche, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Weiche");
  // Setting 1 leads the walk from end 1 to end 2; setting 0 would send it into the branch.
  doc.tracks[1].switchPos = 1;
  doc.tracks.push_back(MakeTrack(4, 1, {2000, 0, 0}, {2900, -400, 0}));
  // The replaced record has no links of its own, so its joints are made anew.
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  Connect(doc.tracks[1], 2, doc.tracks[2], 1);
  Connect(doc.tracks[1], 3, doc.tracks[3], 1);
  RecordingMessages messages;
  AnlageDoc keep = doc;
  ASSERT_TRUE(ParallelStrand(keep, 450, false, false, {1, 1, -1}, messages));
  EXPECT_EQ(keep.tracks[5].endCount, 3);
  // Element 4 is not part of the strand and has no copy, so the copied switch's branch end stays
  // open.
  EXPECT_EQ(keep.tracks[5].links[2].otherId, 0);

  ASSERT_TRUE(ParallelStrand(doc, 450, false, true, {1, 1, -1}, messages));
  ASSERT_EQ(doc.tracks.size(), 7u);
  const GleisRec& copy = doc.tracks[5];
  EXPECT_EQ(copy.endCount, 2);
  EXPECT_EQ(copy.name, "Gleis");
  EXPECT_EQ(copy.type, kGleisGleis);
  EXPECT_EQ(copy.links[0].otherId, doc.tracks[4].id);
  EXPECT_EQ(copy.links[1].otherId, doc.tracks[6].id);
  EXPECT_EQ(doc.tracks[1].endCount, 3);  // the source keeps its switch
}

// "umkehren" turns the whole copy round, also where the strand passes a switch: left by
// its branch (whose copy "Weichen löschen" makes a plain track whose end 2 is the former
// branch), or walked backwards into the switch (a walk along the copy would leave the
// copied switch by its setting, towards an end the copy does not use).
TEST(ParallelStrand, UmkehrenTurnsTheWholeCopyRoundPastSwitches) {
  struct Case {
    const char* what;
    uint16_t setting;
    bool viaBranch;  // the strand 1 -> switch 2 -> 3 leaves the switch by end 3, else by end 2
    MarkerSpec strand;
    bool dropSwitches;
  } const cases[] = {
      {"left by the branch, Weichen löschen", 0, true, {1, 1, -1}, true},
      {"left by the branch", 0, true, {1, 1, -1}, false},
      {"walked backwards, setting to the branch", 0, false, {3, 2, -1}, false},
      {"walked backwards, setting to end 2", 1, false, {3, 2, -1}, false},
      {"walked backwards, Weichen löschen", 0, false, {3, 2, -1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnlageDoc doc = ChainDoc(1);
    doc.tracks.push_back(MakeTrack(2, kGleisWeiche, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Weiche"));
    doc.tracks[1].switchPos = c.setting;
    doc.tracks.push_back(MakeTrack(3, 1, {2000, 0, 0}, {3000, c.viaBranch ? 400 : 0, 0}));
    Connect(doc.tracks[0], 2, doc.tracks[1], 1);
    Connect(doc.tracks[1], c.viaBranch ? 3 : 2, doc.tracks[2], 1);
    // The same call without the reversal gives the reference. Both runs append in the same order,
    // so copies with equal index can be compared.
    AnlageDoc plain = doc;
    RecordingMessages messages;
    ASSERT_TRUE(ParallelStrand(plain, 450, false, c.dropSwitches, c.strand, messages));
    ASSERT_TRUE(ParallelStrand(doc, 450, true, c.dropSwitches, c.strand, messages));
    EXPECT_TRUE(messages.all.empty());
    ASSERT_EQ(doc.tracks.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
      const GleisRec& copy = doc.tracks[i];
      if (copy.endCount != 2) continue;  // a copied switch stays as it is
      EXPECT_EQ(SegOf(copy), (Seg{plain.tracks[i].endPos, plain.tracks[i].startPos})) << i;
    }
    // The reversed copies stay linked end to end.
    for (size_t i = 3; i < 6; ++i)
      for (int e = 0; e < doc.tracks[i].endCount; ++e) {
        const GleisLink& l = doc.tracks[i].links[static_cast<size_t>(e)];
        if (l.otherId == 0) continue;
        const GleisRec& other =
            *std::find_if(doc.tracks.begin(), doc.tracks.end(), [&](const GleisRec& t) { return t.id == l.otherId; });
        // Follow each link to the track it names and look at the end it names there; that end must
        // point back. A turn that renumbered only one side of a joint would fail here.
        EXPECT_EQ(other.links[l.otherEnd - 1].otherId, doc.tracks[i].id) << i << " end " << e + 1;
      }
  }
}

TEST(ParallelStrand, FailuresAppendNothing) {
  AnlageDoc loop = ChainDoc(4, true);
  RecordingMessages messages;
  // A closed ring with no end marker gives the walk no place to stop, so it has to give up by
  // itself.
  EXPECT_FALSE(ParallelStrand(loop, 450, false, false, {1, 1, -1}, messages));
  EXPECT_EQ(messages.Warnings(), W{std::string(kTooManyTracks)});
  EXPECT_EQ(loop.tracks.size(), 4u);

  messages.clear();
  AnlageDoc open = ChainDoc(3);
  // Marker 7 is not in a chain of three, so the walk runs out at the open end.
  EXPECT_FALSE(ParallelStrand(open, 450, false, false, {1, 1, 7}, messages));
  EXPECT_EQ(messages.Warnings(), W{std::string(kEndMarkerNotReached)});
  EXPECT_EQ(open.tracks.size(), 3u);

  // 65533 elements and a strand of three: the copies would make 65536.
  messages.clear();
  AnlageDoc full = ChainDoc(3);
  for (uint32_t id = 4; id <= 65533; ++id) full.tracks.push_back(MakeTrack(static_cast<uint16_t>(id), 2, {}, {}));
  EXPECT_FALSE(ParallelStrand(full, 450, false, false, {1, 1, -1}, messages));
  EXPECT_EQ(messages.Warnings(),
            W{"Zu viele Gleise: mit dem Parallelgleis hätte die Anlage 65536 Gleise, höchstens 65535 sind möglich!\n"});
  EXPECT_EQ(full.tracks.size(), 65533u);
  // One track fewer makes 65532 + 3 = 65535, just within the limit. Id 65533 is free again, so the
  // copies take 65533 to 65535, the largest value 16 bits hold.
  full.tracks.pop_back();
  messages.clear();
  ASSERT_TRUE(ParallelStrand(full, 450, false, false, {1, 1, -1}, messages));
  EXPECT_EQ(full.tracks.back().id, 65535);
}

TEST(ParallelStrand, ALongStrandGrowsTheListSafely) {
  AnlageDoc doc = ChainDoc(5000);
  // Without spare capacity, appending the copies makes the list reallocate, so a reference to a
  // source track held across an append would dangle.
  doc.tracks.shrink_to_fit();
  RecordingMessages messages;
  ASSERT_TRUE(ParallelStrand(doc, 300, true, true, {1, 1, -1}, messages));
  ASSERT_EQ(doc.tracks.size(), 10000u);
  // The first element runs from x = 0 to 1000 and its copy is reversed, so that copy starts at
  // 1000; the last one likewise starts at 5000000.
  EXPECT_EQ(doc.tracks[5000].startPos, (Pos3{1000, 300, 0}));
  EXPECT_EQ(doc.tracks[9999].startPos, (Pos3{5000000, 300, 0}));
  EXPECT_EQ(doc.tracks[9999].links[1].otherId, doc.tracks[9998].id);
}

TEST(ReverseStrand, ReversesEveryTwoEndedElementAndRenumbersTheBackLinks) {
  AnlageDoc doc = ChainDoc(2);
  RecordingMessages messages;
  ASSERT_TRUE(ReverseStrand(doc, {1, 1, -1}, messages));
  EXPECT_EQ(SegOf(doc.tracks[0]), (Seg{{1000, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(SegOf(doc.tracks[1]), (Seg{{2000, 0, 0}, {1000, 0, 0}}));
  // The tracks are turned in place and keep their ids and list positions; only the end numbers in
  // the joint change.
  EXPECT_EQ(doc.tracks[1].links[1], (GleisLink{1, 1, 0}));
  EXPECT_EQ(doc.tracks[0].links[0], (GleisLink{2, 2, 1}));

  // A switch on the way is passed unchanged, and the walk goes on beyond it.
  AnlageDoc sw = ChainDoc(3);
  sw.tracks[1] = MakeTrack(2, kGleisWeiche, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Weiche");
  sw.tracks[1].switchPos = 1;
  Connect(sw.tracks[0], 2, sw.tracks[1], 1);
  Connect(sw.tracks[1], 2, sw.tracks[2], 1);
  ASSERT_TRUE(ReverseStrand(sw, {1, 1, 3}, messages));
  EXPECT_EQ(SegOf(sw.tracks[1]), (Seg{{1000, 0, 0}, {2000, 0, 0}}));
  EXPECT_EQ(SegOf(sw.tracks[2]), (Seg{{3000, 0, 0}, {2000, 0, 0}}));
  EXPECT_TRUE(messages.all.empty());
}

}  // namespace
}  // namespace nahtstein
