#include "operations/strand.h"

#include <gtest/gtest.h>

#include "document/ids.h"
#include "operations/strand_fixtures.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::ChainDoc;
using test::Connect;
using test::MakeTrack;
using test::MarkerTrack;
using test::RecordingMessages;
using test::RecordWalk;
using test::Visited;
using V = std::vector<uint16_t>;
using W = std::vector<std::string>;

// Entered at end 1, a plain element is left by end 2, so the walk goes up the ids of a chain. The
// default -1 accepts an open end as the finish.
MarkerSpec Forward(int32_t start, int32_t end = -1) { return {start, 1, end}; }

TEST(ExitEnd, FollowsSwitchSettingsOnlyWhenEnteredAtEndOne) {
  struct Case {
    int16_t endCount;
    uint16_t switchPos, switchPos2, entry, exit;
  };
  // Entered anywhere but at end 1, an element is left by end 1. From end 1, three ends give 3 for
  // setting 0 and 2 for any other, so 7 acts like 1. With four ends a set second setting wins and
  // gives 4; otherwise the rule for three ends holds. Other end counts give 2, whatever the
  // settings.
  const Case cases[] = {
      {3, 0, 0, 1, 3}, {3, 1, 0, 1, 2}, {3, 7, 0, 1, 2}, {3, 1, 0, 2, 1},  {3, 0, 0, 3, 1}, {4, 0, 1, 1, 4},
      {4, 1, 1, 1, 4}, {4, 1, 0, 1, 2}, {4, 0, 0, 1, 3}, {4, 0, 1, 4, 1},  {4, 1, 1, 3, 1}, {2, 1, 1, 1, 2},
      {2, 0, 0, 2, 1}, {1, 0, 0, 1, 2}, {5, 1, 1, 1, 2}, {20, 0, 0, 5, 1}, {2, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    GleisRec t;
    t.endCount = c.endCount;
    t.switchPos = c.switchPos;
    t.switchPos2 = c.switchPos2;
    EXPECT_EQ(ExitEnd(t, c.entry), c.exit)
        << "ends " << c.endCount << " pos " << c.switchPos << "/" << c.switchPos2 << " entry " << c.entry;
  }
  AnlageDoc empty;
  // A null cursor has no element to look up, so the exit is simply the opposite end and the empty
  // track list must not be indexed.
  EXPECT_EQ(ExitEnd(empty, StrandCursor{kNoIndex, 1}), 2);
  EXPECT_EQ(ExitEnd(empty, StrandCursor{kNoIndex, 2}), 1);
}

TEST(StrandHelpers, MarkerRulesLookAtModelForStartAndNameForStop) {
  GleisRec m = MarkerTrack(1);
  EXPECT_TRUE(IsMarker(m));
  m.name = "\\bruecken\\_Marker01";  // the name test is case-sensitive
  EXPECT_FALSE(IsMarker(m));
  m.name = "\\Bruecken\\_MarkerX";  // any model, any suffix: still stops a walk
  m.SetModel("\\Bruecken\\Bruecke1.mod");
  EXPECT_TRUE(IsMarker(m));
  // The name alone is not enough: an element without a model does not count as a marker.
  m.SetModel({});
  EXPECT_FALSE(IsMarker(m));
  m.SetModel("x");
  m.type = 1;
  EXPECT_FALSE(IsMarker(m));

  AnlageDoc doc = ChainDoc(3);
  EXPECT_FALSE(FindStartMarker(doc));
  doc.tracks[0].type = 1;  // a marker model on a plain track does not count
  doc.tracks[0].SetModel(std::string(kMarker01Model));
  // For a start marker the model path is compared ignoring case, unlike the name in IsMarker. The
  // first match in list order wins, and marker 02 is left by end 1.
  doc.tracks.push_back(MarkerTrack(10, "\\BRUECKEN\\_marker02.MOD"));
  doc.tracks.push_back(MarkerTrack(11, kMarker01Model));
  const auto found = FindStartMarker(doc);
  ASSERT_TRUE(found);
  // This is an index into doc.tracks, not the id, which is 10 here.
  EXPECT_EQ(found->track, 3u);
  EXPECT_EQ(found->exitEnd, 1);
  // Marker 03 starts nothing, so the search goes on to the next element, whose marker 01 is left
  // by end 2.
  doc.tracks[3].SetModel("\\Bruecken\\_Marker03.mod");
  ASSERT_TRUE(FindStartMarker(doc));
  EXPECT_EQ(FindStartMarker(doc)->track, 4u);
  EXPECT_EQ(FindStartMarker(doc)->exitEnd, 2);
}

TEST(StrandHelpers, StepFromEndTrackEnteredAtEndOneRunsOff) {
  AnlageDoc doc = ChainDoc(2);
  doc.tracks[1] = MakeTrack(2, 2, {1000, 0, 0}, {1500, 0, 0});
  // Replacing the element dropped its links, so the connection has to be made again.
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  ResolveLinks(doc);
  EXPECT_EQ(StepStrand(doc, {0, 1}), (StrandCursor{1, 1}));
  // Entered at end 1 it would be left by end 2, which has no neighbour. Entered at end 2 it leads
  // back to element 1, arriving at that element's end 2.
  EXPECT_TRUE(StepStrand(doc, {1, 1}).IsNull());
  EXPECT_EQ(StepStrand(doc, {1, 2}), (StrandCursor{0, 2}));
}

// A start marker M (id 1), then A (2), B (3), a second marker (4), C (5).
AnlageDoc BetweenMarkers(std::string_view startModel = kMarker01Model) {
  // The second marker stops a walk through its name. Its model is an ordinary bridge, so it cannot
  // be found as a start marker.
  return test::StrandBetween(2, startModel, "\\Bruecken\\Bruecke1.mod");
}

TEST(WalkStrand, VisitsBetweenMarkersButNeverAMarker) {
  for (std::string_view model : {kMarker01Model, kMarker02Model}) {
    AnlageDoc doc = BetweenMarkers(model);
    RecordingMessages msgs;
    Visited v;
    EXPECT_TRUE(RecordWalk(doc, {}, msgs, v)) << model;
    EXPECT_EQ(v.ids, (V{2, 3})) << model;
    EXPECT_EQ(v.ends, (V{1, 1}));
    EXPECT_TRUE(msgs.all.empty());
  }
  // Without the second marker the open end after B ends the walk; endId 0 asks for nothing.
  AnlageDoc doc = BetweenMarkers();
  // links is indexed by end number minus one, so this opens end 2 of element B.
  doc.tracks[2].links[1] = {};
  RecordingMessages msgs;
  Visited v;
  EXPECT_TRUE(RecordWalk(doc, {}, msgs, v));
  EXPECT_EQ(v.ids, (V{2, 3}));

  // A start element that is itself a marker: nothing is visited.
  Visited none;
  EXPECT_TRUE(RecordWalk(doc, Forward(4), msgs, none));
  EXPECT_TRUE(none.ids.empty());
}

// Without a start the walk names what it did not find: the marker, or the element whose
// number the dialog gives; a dialog text that is no number is refused as it stands.
TEST(WalkStrand, StartFailuresSayWhatIsMissing) {
  struct Case {
    const char* what;
    MarkerSpec spec;
    bool openMarkerExit;
    bool dropMarker;
    std::string warning;
  };
  MarkerSpec unreadable = Forward(2);  // element 2 exists; the text is refused all the same
  unreadable.refusal = "Das Feld „Start“ enthält „zwei“: …";
  const Case cases[] = {
      {"no marker model", {}, false, true, std::string(kMarkerNotFound)},
      {"marker exit open", {}, true, false, std::string(kMarkerNotFound)},
      {"unknown start", Forward(99), false, false, "Gleis Nr. 99 nicht gefunden!\n"},
      {"start 0", {0, 1, 0}, false, false, "Gleis Nr. 0 nicht gefunden!\n"},
      // 65538 would wrap to element 2 in 16 bits; no element can have that number.
      {"start beyond 16 bits", Forward(65538), false, false, "Gleis Nr. 65538 nicht gefunden!\n"},
      {"negative start", {-65534, 2, -1}, false, false, "Gleis Nr. -65534 nicht gefunden!\n"},
      {"start text no number", unreadable, false, false, unreadable.refusal},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = BetweenMarkers();
    if (c.openMarkerExit) doc.tracks[0].links[1] = {};
    if (c.dropMarker) doc.tracks[0].SetModel("\\Bruecken\\Bruecke1.mod");
    RecordingMessages msgs;
    Visited v;
    EXPECT_FALSE(RecordWalk(doc, c.spec, msgs, v)) << c.what;
    EXPECT_EQ(msgs.Warnings(), W{c.warning}) << c.what;
    EXPECT_TRUE(v.ids.empty()) << c.what;
  }
}

TEST(WalkStrand, ClosedLoopFailsAfter5002Visits) {
  AnlageDoc doc = ChainDoc(7, /*loop=*/true);
  for (MarkerSpec spec : {Forward(3), Forward(3, 0), MarkerSpec{3, 2, -1}}) {
    RecordingMessages msgs;
    Visited v;
    EXPECT_FALSE(RecordWalk(doc, spec, msgs, v));
    // The limit counts visits, not different elements: 5002 is 714 rounds of the 7 elements and 4
    // more. Neither the direction nor an end id of 0 changes that.
    EXPECT_EQ(v.ids.size(), 5002u);
    EXPECT_EQ(msgs.Warnings(), W{std::string(kTooManyTracks)});
  }
}

TEST(WalkStrand, EndElementIsVisitedLastAndOpenEndNeedsNoEndId) {
  struct Case {
    MarkerSpec spec;
    bool ok;
    V ids;
  };
  // When an end element is asked for but not met, the elements up to the open end have already
  // been visited by the time the walk fails. A visit that changes elements directly would leave
  // those changes behind, so callers that must not do so have to collect first and write
  // afterwards.
  const Case cases[] = {
      {Forward(2), true, {2, 3, 4, 5}},
      {Forward(2, 4), true, {2, 3, 4}},
      {Forward(2, 2), true, {2}},        // "nur ein Gleis"
      {{4, 2, -1}, true, {4, 3, 2, 1}},  // backward
      {{4, 2, 5}, false, {4, 3, 2, 1}},  // element 5 is not on the way
      {Forward(2, 20), false, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = ChainDoc(5);
    RecordingMessages msgs;
    Visited v;
    EXPECT_EQ(RecordWalk(doc, c.spec, msgs, v), c.ok);
    EXPECT_EQ(v.ids, c.ids);
    EXPECT_EQ(msgs.Warnings(), c.ok ? (W{}) : (W{std::string(kEndMarkerNotReached)}));
  }
}

// Switch S (id 1) entered at end 1 from track 10; its ends 2, 3 (and 4) lead to 2, 3 (4).
AnlageDoc SwitchDoc(int32_t type, uint16_t switchPos, uint16_t switchPos2) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, type, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Weiche"));
  doc.tracks.back().switchPos = switchPos;
  doc.tracks.back().switchPos2 = switchPos2;
  doc.tracks.push_back(test::StraightAt(10, -1));
  Connect(doc.tracks[1], 2, doc.tracks[0], 1);
  // The switch is looked up by index each time, because push_back may move the elements and a kept
  // reference would dangle.
  for (uint16_t e = 2; e <= doc.tracks[0].endCount; ++e) {
    doc.tracks.push_back(test::StraightAt(e, e));
    Connect(doc.tracks[0], e, doc.tracks.back(), 1);
  }
  return doc;
}

TEST(WalkStrand, SwitchesFollowTheirSettingFromEndOneOnly) {
  struct Case {
    int32_t type;
    uint16_t pos, pos2;
    MarkerSpec spec;
    V ids;
  };
  // Each row lists the ids in walking order, so the one after 1 shows the end chosen: ids 2, 3 and
  // 4 hang on the ends of the same number, and 10 on end 1.
  const Case cases[] = {
      {3, 0, 0, Forward(10), {10, 1, 3}},
      {3, 1, 0, Forward(10), {10, 1, 2}},
      {4, 1, 1, Forward(10), {10, 1, 4}},
      {4, 1, 0, Forward(10), {10, 1, 2}},
      {4, 0, 0, Forward(10), {10, 1, 3}},
      // Entered at a branch: left at end 1 whatever the setting.
      {3, 0, 0, {2, 2, -1}, {2, 1, 10}},
      {3, 1, 0, {3, 2, -1}, {3, 1, 10}},
      {4, 0, 1, {2, 2, -1}, {2, 1, 10}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = SwitchDoc(c.type, c.pos, c.pos2);
    RecordingMessages msgs;
    Visited v;
    EXPECT_TRUE(RecordWalk(doc, c.spec, msgs, v));
    EXPECT_EQ(v.ids, c.ids) << "type " << c.type << " pos " << c.pos << "/" << c.pos2;
  }
}

TEST(WalkStrand, VerdictsAndOptionsChangeOnlyTheirStep) {
  RecordingMessages msgs;
  {
    // Stop ends with success at once, also before an end element.
    AnlageDoc doc = ChainDoc(5);
    V ids;
    // Element 20 does not exist, so without Stop this walk would fail at the open end.
    EXPECT_TRUE(WalkStrand(doc, Forward(1, 20), msgs, [&](StrandCursor c) {
      ids.push_back(doc.tracks[c.track].id);
      return ids.size() == 2 ? StrandVerdict::Stop() : StrandVerdict::Continue();
    }));
    EXPECT_EQ(ids, (V{1, 2}));
  }
  {
    // LeaveBy replaces the switch's own choice (end 3) by end 2.
    AnlageDoc doc = SwitchDoc(3, 0, 0);
    V ids;
    EXPECT_TRUE(WalkStrand(doc, Forward(10), msgs, [&](StrandCursor c) {
      ids.push_back(doc.tracks[c.track].id);
      return doc.tracks[c.track].id == 1 ? StrandVerdict::LeaveBy(2) : StrandVerdict::Continue();
    }));
    EXPECT_EQ(ids, (V{10, 1, 2}));
  }
  {
    // The exit end is taken after the visit, so a visit that changes a switch is followed.
    AnlageDoc doc = SwitchDoc(3, 0, 0);
    V ids;
    EXPECT_TRUE(WalkStrand(doc, Forward(10), msgs, [&](StrandCursor c) {
      ids.push_back(doc.tracks[c.track].id);
      if (doc.tracks[c.track].endCount == 3) doc.tracks[c.track].switchPos = 1;
      return StrandVerdict::Continue();
    }));
    EXPECT_EQ(ids, (V{10, 1, 2}));
  }
  for (bool before : {false, true}) {
    // A visit that zeroes the id hides the end element unless it is recognised first.
    AnlageDoc doc = ChainDoc(5);
    V ids;
    StrandWalkOptions options;
    // If the end element is recognised first, the walk finishes at 3. Otherwise its id is already
    // 0 when compared, and the walk runs on to the open end and fails.
    options.strandEndBeforeVisit = before;
    RecordingMessages m;
    const bool ok = WalkStrand(
        doc, Forward(1, 3), m,
        [&](StrandCursor c) {
          ids.push_back(doc.tracks[c.track].id);
          doc.tracks[c.track].id = 0;
          return StrandVerdict::Continue();
        },
        options);
    EXPECT_EQ(ok, before);
    EXPECT_EQ(ids, before ? (V{1, 2, 3}) : (V{1, 2, 3, 4, 5}));
  }
  for (bool stopAtZero : {false, true}) {
    AnlageDoc doc = ChainDoc(4);
    // With the option the walk ends successfully before element 3 is visited. Without it, element
    // 3 is left by end 1 and leads back into element 2 at its end 2, then to element 1 and its
    // open end.
    doc.tracks[1].links[1].otherEnd = 0;  // 2 -> 3 arrives at "end 0"
    StrandWalkOptions options;
    options.stopAtEndZero = stopAtZero;
    Visited v;
    EXPECT_TRUE(RecordWalk(doc, Forward(1), msgs, v, options));
    // Without the option, entry end 0 counts as "not end 1": left by end 1, back along the chain.
    EXPECT_EQ(v.ids, stopAtZero ? (V{1, 2}) : (V{1, 2, 3, 2, 1}));
  }
}

TEST(WalkStrand, VisitMayAppendElements) {
  AnlageDoc doc = ChainDoc(3);
  size_t visits = 0;
  RecordingMessages msgs;
  EXPECT_TRUE(WalkStrand(doc, Forward(1), msgs, [&](StrandCursor) {
    ++visits;
    // Adding this many elements makes the vector reallocate during the visit, so the walk has to
    // hold indexes rather than pointers or references. The new elements are not linked and are not
    // visited.
    for (int i = 0; i < 1000; ++i) doc.tracks.push_back(test::StraightAt(0, 100));
    return StrandVerdict::Continue();
  }));
  EXPECT_EQ(visits, 3u);
}

TEST(WalkStrand, LongStrandOnFullLayoutStopsAtTheLimit) {
  // 65535 is the highest id that fits in 16 bits.
  AnlageDoc doc = ChainDoc(65535);
  doc.tracks[0] = MarkerTrack(1);
  // The marker that replaced element 1 came without links to the chain.
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  RecordingMessages msgs;
  Visited v;
  EXPECT_FALSE(RecordWalk(doc, {}, msgs, v));
  ASSERT_EQ(v.ids.size(), 5002u);
  EXPECT_EQ(v.ids.front(), 2);
  // The marker itself is not visited, so the 5002 visits run from id 2 to 2 + 5001 = 5003.
  EXPECT_EQ(v.ids.back(), 5003);
  EXPECT_EQ(msgs.Warnings(), W{std::string(kTooManyTracks)});

  Visited toEnd;
  // From 60000 back to 55000, both included, makes 5001 visits, which stays within the limit
  // however large the layout is.
  EXPECT_TRUE(RecordWalk(doc, {60000, 2, 55000}, msgs, toEnd));
  EXPECT_EQ(toEnd.ids.size(), 5001u);
}

}  // namespace
}  // namespace nahtstein
