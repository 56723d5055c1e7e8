/*
 * Checks the page that shifts a layout, at three depths. ToMoveParams turns the typed texts into
 * layout units, 100 to the metre; MoveLayout applies them to a document in memory; ApplyMovePage
 * takes a layout file through loading, moving and saving. Messages land in a RecordingMessages, so
 * a test can check both the result and what was said about it.
 */
#include "pages/move_page.h"

#include <clocale>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "pages/page_cycle.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/same_bytes.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

// Empty means two things here: an empty shift converts to 0, while an empty zSet stays without a
// value, so "no height given" can be told from height 0.
TEST(MoveLayout, EmptyShiftsAreZeroAndAnEmptyHeightIsKept) {
  test::RecordingMessages messages;
  MoveFields f;
  std::optional<MoveParams> p = ToMoveParams(f, messages);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->dx, 0);
  EXPECT_EQ(p->dy, 0);
  EXPECT_EQ(p->dz, 0);
  EXPECT_FALSE(p->zSet);
  f.zSet = "0";
  EXPECT_EQ(ToMoveParams(f, messages)->zSet, std::optional<int32_t>(0));
  EXPECT_TRUE(messages.all.empty());
}

TEST(MoveLayout, SameUnderACommaDecimalLocale) {
#ifdef _WIN32
  ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
#else
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing (scripts/setup.sh)";
#endif
  MoveFields f;
  f.x = "1.5";
  f.y = "0,5";
  test::RecordingMessages messages;
  const std::optional<MoveParams> p = ToMoveParams(f, messages);
  // Set back before the next ASSERT, which leaves the test at once when it fails and would keep
  // the German locale for the tests that follow.
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->dx, 150);
  EXPECT_EQ(p->dy, 50);
}

TEST(MovePage, NoBoxTickedRewritesTheLayoutUnchanged) {
  test::TempDir dir;
  const auto path = dir / "a.anl";
  test::LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {100, 0, 0}));
  const auto bytes = test::BuildLayout(s);
  test::WriteBytes(path, bytes);
  test::RecordingMessages msgs;
  MoveFields f;
  // A shift is typed although no kind is ticked, so equal bytes show that the ticks decide and
  // that loading and saving alone changes nothing here.
  f.x = "5";
  EXPECT_TRUE(ApplyMovePage(f, path.string(), msgs));
  EXPECT_TRUE(msgs.all.empty());
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(path), bytes));
}

TEST(MovePage, EmptyPathFailsWithBothMessages) {
  test::RecordingMessages msgs;
  EXPECT_FALSE(ApplyMovePage({}, "", msgs));
  EXPECT_EQ(msgs.Warnings(),
            (std::vector<std::string>{" kann nicht geöffnet werden: Datei nicht gefunden.\n", "Anlage  nicht OK!"}));
}

TEST(MovePage, EachBoxMovesItsOwnKindOnly) {
  // Pointers to members let one loop tick each box in turn; the building at x 100, for instance,
  // goes to 300 only under immobilien.
  bool MoveFields::*const boxes[] = {&MoveFields::gleise, &MoveFields::immobilien, &MoveFields::kameras};
  for (bool MoveFields::*box : boxes) {
    MoveFields f;
    f.*box = true;
    f.x = "2";
    AnlageDoc d;
    d.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 10}, {1000, 0, 20}));
    d.immos.push_back(test::MakeImmo(1, "Haus", {100, 100, 50}, {0.6f, 0.8f, 0}));
    test::RecordingMessages quiet;
    MoveLayout(d, *ToMoveParams(f, quiet));
    EXPECT_EQ(d.tracks[0].startPos.x, box == &MoveFields::gleise ? 200 : 0);
    EXPECT_EQ(d.immos[0].pos.x, box == &MoveFields::immobilien ? 300 : 100);
    EXPECT_EQ(d.cameras[4].pos.x, box == &MoveFields::kameras ? 200 : 0);
  }
}

// A model riding on a moved element moves with it when the layout is saved; the report
// counts it with what was moved.
TEST(MovePage, TheReportCountsTheModelsThatRideOnMovedElements) {
  test::TempDir dir;
  const auto path = dir / "a.anl";
  test::LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  s.tracks.push_back(test::MakeTrack(2, 1, {0, 500, 0}, {1000, 500, 0}));
  s.immos.push_back(test::MakeImmo(1, "..\\Bruecken\\B", {500, 0, 0}));  // on element 1
  s.immos.push_back(test::MakeImmo(2, "Haus", {500, 2000, 0}));
  test::WriteBytes(path, test::BuildLayout(s));
  test::RecordingMessages msgs;
  MoveFields f;
  // Only the tracks are ticked. Building 1 still goes from x 500 to 600 because it lies on element
  // 1; building 2, 1500 units from the nearer element, stays.
  f.gleise = true;
  f.x = "1";
  const PageResult moved = ApplyMovePage(f, path.string(), msgs);
  ASSERT_TRUE(moved);
  EXPECT_EQ(OperationDoneText(moved),
            "Operation ausgeführt.\n2 Gleise und 1 Immobilie um (1,00 | 0,00 | 0,00) m verschoben");
  AnlageDoc d;
  ASSERT_TRUE(d.Load(path, msgs));
  EXPECT_EQ(d.immos[0].pos, (Pos3{600, 0, 0}));
  EXPECT_EQ(d.immos[1].pos, (Pos3{500, 2000, 0}));
}

}  // namespace
}  // namespace nahtstein
