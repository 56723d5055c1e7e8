/*
 * Runs style conversion, switch clean-up and marker handling on small layouts built in memory.
 * Helpers lay out plain tracks or one switch and link them end to end. A test then changes single
 * elements, calls the operation and compares the whole layout or every end of the switch with an
 * expected list, so an unwanted change elsewhere shows too. Swapping an element for a new record
 * loses its links, so tests that do this connect it again before a strand is walked. The strand
 * cases rely on switch settings and open ends to decide how far an operation reaches.
 */
#include "operations/track_style.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "format/byte_stream.h"
#include "operations/strand.h"
#include "operations/strand_fixtures.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeMarker;
using test::MakeTrack;
using test::RecordingMessages;

// Element i gets id i + 1 and covers x from i * 1000 to (i + 1) * 1000. Three styles therefore
// give ids 1, 2 and 3 in a row, with end 2 of each on end 1 of the next and both outer ends open.
AnlageDoc StyledDoc(const std::vector<int32_t>& styles) {
  AnlageDoc doc;
  for (size_t i = 0; i < styles.size(); ++i) {
    const int32_t x = static_cast<int32_t>(i) * 1000;
    doc.tracks.push_back(MakeTrack(static_cast<uint16_t>(i + 1), 1, {x, 0, 0}, {x + 1000, 0, 0}));
    doc.tracks.back().style = styles[i];
  }
  // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty list.
  for (size_t i = 0; i + 1 < styles.size(); ++i) Connect(doc.tracks[i], 2, doc.tracks[i + 1], 1);
  return doc;
}

std::vector<int32_t> Styles(const AnlageDoc& doc) {
  std::vector<int32_t> s;
  for (const GleisRec& t : doc.tracks) s.push_back(t.style);
  return s;
}

// Flags 0 to 8 each select the style of that number. Flag 9 does not stand for style 9: it
// switches on `custom`, which has no effect without it.
StyleFilter Filter(std::initializer_list<size_t> flags, int32_t custom = 0) {
  StyleFilter f;
  for (size_t i : flags) f.flags[i] = true;
  f.customStyle = custom;
  return f;
}

TEST(ConvertStyle, TheFilterChoosesTheStylesThatChange) {
  // Style 9 is in the list to keep flag 9 and style 9 apart: with Filter({9}, 5) the 5 becomes 99
  // and the 9 stays. The -1 shows that a negative style changes only when it is given as the
  // custom one.
  const std::vector<int32_t> styles = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, -1};
  struct Case {
    StyleFilter filter;
    std::vector<int32_t> after;
  } const cases[] = {
      {Filter({0, 1}), {99, 99, 2, 3, 4, 5, 7, 8, 9, 12, -1}},
      {Filter({9}, 5), {0, 1, 2, 3, 4, 99, 7, 8, 9, 12, -1}},
      {Filter({4, 5, 6, 7}), {0, 1, 2, 3, 99, 99, 99, 8, 9, 12, -1}},  // flags the page never sets still work
      {Filter({8}), {0, 1, 2, 3, 4, 5, 7, 99, 9, 12, -1}},
      {Filter({0, 1, 2, 3, 8}, 12), {99, 99, 99, 99, 4, 5, 7, 99, 9, 12, -1}},  // custom unticked
      {Filter({9}, 12), {0, 1, 2, 3, 4, 5, 7, 8, 9, 99, -1}},
      {Filter({9}, -1), {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 99}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = StyledDoc(styles);
    RecordingMessages messages;
    ASSERT_TRUE(ConvertStyle(c.filter, 99, doc, kStyleWholeLayout, {}, messages));
    EXPECT_EQ(Styles(doc), c.after);
    ASSERT_TRUE(ConvertStyle(c.filter, 7, doc, kStyleNothing, {}, messages));
    EXPECT_EQ(Styles(doc), c.after);
  }
}

TEST(ConvertStyle, OnTheStrandOnlyItsElementsChangeAndTypesFollowWhenWritten) {
  AnlageDoc doc = StyledDoc({0, 0, 0, 0});
  // The switch has three ends. Being a new record it has no links, so both its neighbours are
  // connected again below.
  doc.tracks[2] = MakeTrack(3, 3, {2000, 0, 0}, {3000, 0, 0}, {1, 0, 0}, "Weiche");
  doc.tracks[2].switchPos = 1;
  Connect(doc.tracks[1], 2, doc.tracks[2], 1);
  Connect(doc.tracks[2], 2, doc.tracks[3], 1);
  RecordingMessages messages;
  // The walk starts at element 2, goes forward and ends with element 3. Elements 1 and 4 also have
  // style 0, which the filter selects, so only the range keeps them unchanged.
  ASSERT_TRUE(ConvertStyle(Filter({0}), 1, doc, kStyleMarkedStrand, {2, 1, 3}, messages));
  EXPECT_EQ(Styles(doc), (std::vector<int32_t>{0, 1, 1, 0}));

  // The types are checked in a copy read back from the written bytes. A styled plain track and a
  // styled switch get different types there, and element 1, still at style 0, stays a plain one.
  AnlageDoc written;
  ASSERT_TRUE(written.LoadBytes(doc.Serialize(), messages));
  EXPECT_EQ(written.tracks[1].type, kGleisStil);
  EXPECT_EQ(written.tracks[2].type, kGleisStilWeiche);
  EXPECT_EQ(written.tracks[0].type, kGleisGleis);

  // An empty spec looks for a start marker, and this layout has none. The same message recorder
  // served the calls above, so the exact list also proves that they gave no warning.
  EXPECT_FALSE(ConvertStyle(Filter({0}), 1, doc, kStyleMarkedStrand, {}, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string(kMarkerNotFound)});
}

// A switch (id 1) or three-way switch at the origin whose ends named in `connected`
// lead to plain tracks 10 + end, each touching it with its end 1.
AnlageDoc SwitchDoc(int ends, std::initializer_list<int> connected) {
  AnlageDoc doc;
  doc.tracks.push_back(MakeTrack(1, ends == 3 ? kGleisWeiche : kGleisDreier, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0},
                                 ends == 3 ? "Weiche" : "Dreiwegweiche"));
  for (int e : connected) doc.tracks.push_back(MakeTrack(static_cast<uint16_t>(10 + e), 1, {0, 0, 0}, {0, 900, 0}));
  // A neighbour's index depends on its place in the list, not on its end number: {1, 3} puts ids
  // 11 and 13 at indices 1 and 2. That is why k counts separately from e.
  size_t k = 1;
  for (int e : connected) Connect(doc.tracks[0], e, doc.tracks[k++], 1);
  ResolveLinks(doc);
  return doc;
}

// The neighbour id at each end of element 0 and the end number its back link names.
std::vector<std::pair<int, int>> Ends(const AnlageDoc& doc) {
  std::vector<std::pair<int, int>> out;
  const GleisRec& s = doc.tracks[0];
  for (int e = 1; e <= s.endCount; ++e) {
    const GleisLink& l = s.links[static_cast<size_t>(e - 1)];
    int back = 0;
    // End numbers start at 1 and link slots at 0. An open end has no neighbour to look up, so it
    // is reported as {0, 0}.
    if (l.otherId != 0) back = doc.tracks[static_cast<size_t>(l.other)].links[l.otherEnd - 1].otherEnd;
    out.emplace_back(l.otherId, back);
  }
  return out;
}

// End 1 keeps its place even when it is open, and at least two ends remain. A gap is filled from
// the highest connected end: with 1, 3 and 4 connected, neighbour 14 moves to end 2 while 13 stays
// at end 3. The name and type then follow the number of ends left.
TEST(CompactEnds, BranchesMoveDownWithTheirBackLinksAndUnusedEndsGo) {
  using E = std::vector<std::pair<int, int>>;
  struct Case {
    int ends;
    std::initializer_list<int> connected;
    int16_t endCount;
    std::string name;
    int32_t type;
    E after;
  } const cases[] = {
      {3, {1, 2, 3}, 3, "Weiche", kGleisWeiche, {{11, 1}, {12, 2}, {13, 3}}},
      {3, {1, 2}, 2, "Gleis", kGleisGleis, {{11, 1}, {12, 2}}},
      {3, {1, 3}, 2, "Gleis", kGleisGleis, {{11, 1}, {13, 2}}},
      {3, {2}, 2, "Gleis", kGleisGleis, {{0, 0}, {12, 2}}},
      {3, {}, 2, "Gleis", kGleisGleis, {{0, 0}, {0, 0}}},
      {4, {1, 2, 3, 4}, 4, "Dreiwegweiche", kGleisDreier, {{11, 1}, {12, 2}, {13, 3}, {14, 4}}},
      {4, {1, 3, 4}, 3, "Weiche", kGleisWeiche, {{11, 1}, {14, 2}, {13, 3}}},
      {4, {1, 4}, 2, "Gleis", kGleisGleis, {{11, 1}, {14, 2}}},
      {4, {1, 3}, 2, "Gleis", kGleisGleis, {{11, 1}, {13, 2}}},
      {4, {1, 2, 4}, 3, "Weiche", kGleisWeiche, {{11, 1}, {12, 2}, {14, 3}}},
      {4, {2, 3}, 3, "Weiche", kGleisWeiche, {{0, 0}, {12, 2}, {13, 3}}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = SwitchDoc(c.ends, c.connected);
    // A value other than 0, so that the check below would notice a reset.
    doc.tracks[0].switchPos = 1;
    CompactEnds(doc.tracks, 0);
    const GleisRec& s = doc.tracks[0];
    SCOPED_TRACE(testing::Message() << c.ends << " ends, " << c.connected.size() << " connected");
    EXPECT_EQ(s.endCount, c.endCount);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(Ends(doc), c.after);
    // Slots above the new end count must equal a default link, or a moved branch would still be
    // named twice. With two ends left, slots 2 and 3 are compared. The max keeps the index from
    // going negative.
    for (int e = std::max<int>(s.endCount, 0) + 1; e <= 4; ++e)
      EXPECT_EQ(s.links[static_cast<size_t>(e - 1)], GleisLink{});
    EXPECT_EQ(s.switchPos, 1);
    // The end point stays where it was, even when the neighbour at end 2 came from end 3 or 4.
    EXPECT_EQ(s.endPos.x, 1000);
  }
  // A styled switch stays styled; other end counts are left alone.
  AnlageDoc styled = SwitchDoc(3, {1, 2});
  styled.tracks[0].style = 2;
  CompactEnds(styled.tracks, 0);
  EXPECT_EQ(styled.tracks[0].type, kGleisStil);
  AnlageDoc plain = StyledDoc({0});
  // A name that differs from "Gleis", so renaming an element that already has two ends would be
  // seen.
  plain.tracks[0].name = "Bogen";
  CompactEnds(plain.tracks, 0);
  EXPECT_EQ(plain.tracks[0].name, "Bogen");
}

TEST(RemoveUnneededSwitches, WorksOnTheChosenRangeOnly) {
  // 1 -> switch 2 (end 3 open) -> 3; the switch 4 beyond has its end 2 open.
  AnlageDoc doc = StyledDoc({0, 0, 0});
  doc.tracks[1] = MakeTrack(2, kGleisWeiche, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Weiche");
  // Setting 1 leaves the switch by end 2, so the strand goes on to element 3.
  doc.tracks[1].switchPos = 1;
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  Connect(doc.tracks[1], 2, doc.tracks[2], 1);
  // Nothing is connected to this switch, so a walk from element 1 cannot reach it and only the
  // whole-layout run changes it.
  doc.tracks.push_back(MakeTrack(4, kGleisWeiche, {5000, 0, 0}, {6000, 0, 0}, {1, 0, 0}, "Weiche"));
  RecordingMessages messages;

  AnlageDoc nothing = doc;
  ASSERT_TRUE(RemoveUnneededSwitches(nothing, kStyleNothing, {}, messages));
  EXPECT_EQ(nothing.tracks[1].endCount, 3);

  AnlageDoc strand = doc;
  // End id -1 names no end element, so running off the open end after element 3 counts as success.
  ASSERT_TRUE(RemoveUnneededSwitches(strand, kStyleMarkedStrand, {1, 1, -1}, messages));
  EXPECT_EQ(strand.tracks[1].endCount, 2);
  EXPECT_EQ(strand.tracks[3].endCount, 3);

  AnlageDoc whole = doc;
  ASSERT_TRUE(RemoveUnneededSwitches(whole, kStyleWholeLayout, {}, messages));
  EXPECT_EQ(whole.tracks[1].endCount, 2);
  EXPECT_EQ(whole.tracks[3].endCount, 2);
  EXPECT_TRUE(messages.all.empty());
}

TEST(RemoveUnneededSwitches, TheWalkLeavesACleanedSwitchByItsNewEnds) {
  // Switch 2 set towards end 3, which is open; its branch at end 2 leads on to 3. After the
  // clean-up it is a plain track, so the walk goes on to 3 instead of stopping at end 3.
  AnlageDoc doc = StyledDoc({0, 0, 0});
  doc.tracks[1] = MakeTrack(2, kGleisWeiche, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Weiche");
  doc.tracks[1].switchPos = 0;
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  Connect(doc.tracks[1], 2, doc.tracks[2], 1);
  RecordingMessages messages;
  // End element 3 makes the route visible: leaving by the open end 3 would finish the walk before
  // it was reached, and the call would return false with a warning.
  ASSERT_TRUE(RemoveUnneededSwitches(doc, kStyleMarkedStrand, {1, 1, 3}, messages));
  EXPECT_TRUE(messages.all.empty());
}

TEST(MarkerAction, HandlesTheFirstStartMarkerOnly) {
  // Each action changes its document in place, so every check builds a new one.
  auto layout = [] {
    AnlageDoc doc;
    doc.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
    doc.tracks.push_back(MakeMarker(2, 2, {1000, 0, 0}, {1100, 0, 0}));
    doc.tracks.push_back(MakeMarker(3, 1, {2000, 0, 0}, {2100, 0, 0}));
    Connect(doc.tracks[0], 2, doc.tracks[1], 1);
    ResolveLinks(doc);
    return doc;
  };
  AnlageDoc removed = layout();
  MarkerAction(removed, kMarkerDelete);
  // A deleted marker keeps its slot with id 0, so the elements after it keep their indices. The
  // neighbour's link to it is cleared as well.
  EXPECT_EQ(removed.tracks[1].id, 0);
  EXPECT_EQ(removed.tracks[2].id, 3);
  EXPECT_EQ(removed.tracks[0].links[1].otherId, 0);

  AnlageDoc converted = layout();
  MarkerAction(converted, kMarkerConvert);
  EXPECT_EQ(converted.tracks[1].type, kGleisGleis);
  EXPECT_EQ(converted.tracks[1].name, "Gleis");
  EXPECT_EQ(converted.tracks[2].type, kGleisModell);
  EXPECT_FALSE(IsMarker(converted.tracks[1]));

  // Values outside the known actions behave like keep. The int{} gives all list entries the same
  // type.
  for (int action : {int{kMarkerKeep}, -1, 3}) {
    AnlageDoc kept = layout();
    MarkerAction(kept, action);
    EXPECT_EQ(kept.tracks[1].type, kGleisModell) << action;
    EXPECT_EQ(kept.tracks[1].id, 2) << action;
  }
  AnlageDoc none = StyledDoc({0, 0});
  MarkerAction(none, kMarkerDelete);
  EXPECT_EQ(none.CountLiveTracks(), 2u);
}

}  // namespace
}  // namespace nahtstein
