// The history of versions beside a layout: what a change keeps, how far undo and redo go,
// a version saved by another program taken in as a step, and the bound on what is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "document/anlage_doc.h"
#include "pages/page_cycle.h"
#include "pages/undo_page.h"
#include "support/history.h"
#include "support/layout_transaction.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> SmallLayout(uint16_t tracks) {
  test::LayoutSpec s;
  for (uint16_t i = 1; i <= tracks; ++i) {
    GleisRec t = test::MakeTrack(i, kGleisGleis, {i * 1000, 0, 0}, {i * 1000 + 1000, 0, 0});
    if (i > 1) test::Connect(s.tracks.back(), 2, t, 1);
    s.tracks.push_back(std::move(t));
  }
  return test::BuildLayout(s);
}

bool MoveTracks(AnlageDoc& doc) {
  for (GleisRec& t : doc.tracks) t.startPos.x += 100;
  return true;
}

class History : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(layout, SmallLayout(3));
    versions.push_back(test::ReadBytes(layout));
  }

  // One change (the tracks one step further), its version remembered as versions[step].
  void Change(unsigned limit = kDefaultHistorySteps) {
    test::RecordingMessages msgs;
    CycleSettings settings;
    settings.historySteps = limit;
    ASSERT_TRUE(RunPageOperation(layout.string(), msgs, MoveTracks, settings).ok);
    versions.push_back(test::ReadBytes(layout));
  }

  PageResult Undo(unsigned steps = 1, unsigned limit = kDefaultHistorySteps) {
    CycleSettings settings;
    settings.historySteps = limit;
    msgs = {};
    return UndoPage(layout.string(), steps, msgs, settings);
  }
  PageResult Redo(unsigned steps = 1) {
    msgs = {};
    return RedoPage(layout.string(), steps, msgs);
  }
  bool Holds(size_t version) const { return test::ReadBytes(layout) == versions.at(version); }

  std::vector<HistoryLine> Lines() {
    test::RecordingMessages quiet;
    const auto overview = ReadHistoryPage(layout.string(), quiet);
    EXPECT_TRUE(overview && overview->exists);
    return overview ? overview->lines : std::vector<HistoryLine>{};
  }
  size_t VersionFiles() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(HistoryFilesBeside(layout).folder))
      if (e.path().extension() == ".anl") ++n;
    return n;
  }

  test::TempDir dir;
  fs::path layout = dir / "meine.anl";
  std::vector<std::vector<uint8_t>> versions;  // versions[k]: the layout after k changes
  test::RecordingMessages msgs;
};

TEST_F(History, TwentyFiveChangesThenTwentyUndosGiveTheVersionOfStepFive) {
  for (int i = 0; i < 25; ++i) Change();
  // The last 20 steps and the version the oldest of them started from.
  EXPECT_EQ(VersionFiles(), 21u);
  for (size_t k = 24; k >= 5; --k) {
    ASSERT_TRUE(Undo()) << msgs.Warnings().at(0);
    ASSERT_TRUE(Holds(k));
  }
  EXPECT_FALSE(Undo());
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{
                                 "Im Verlauf der Anlage " + layout.string() +
                                 " gibt es keinen früheren Schritt mehr: die Anlage ist die Fassung nach Schritt 5, "
                                 "die älteste behaltene. Nichts wurde verändert.\n"});
  EXPECT_TRUE(Holds(5));

  // Forward again, several steps at once, and back.
  ASSERT_TRUE(Redo(3));
  EXPECT_TRUE(Holds(8));
  ASSERT_TRUE(Undo(2));
  EXPECT_TRUE(Holds(6));
  EXPECT_FALSE(Redo(20));  // 19 can be redone
  EXPECT_TRUE(Holds(6));

  // A change ends what could be redone; the undone versions go.
  Change();
  EXPECT_FALSE(Redo());
  EXPECT_EQ(Lines().front().step, std::optional<uint64_t>(7));
  EXPECT_EQ(Lines().front().state, HistoryLine::State::kCurrent);
  EXPECT_EQ(VersionFiles(), 3u);  // the versions of steps 5, 6 and 7
  ASSERT_TRUE(Undo(2));
  EXPECT_TRUE(Holds(5));
}

// UBEK saves the layout after an undo: its version is kept as a step of its own, going back
// from it works, and the steps undone before it can no longer be redone.
TEST_F(History, AVersionSavedByAnotherProgramIsKeptAsAStep) {
  for (int i = 0; i < 3; ++i) Change();
  ASSERT_TRUE(Undo());
  const std::vector<uint8_t> theirs = SmallLayout(4);
  test::WriteBytes(layout, theirs);

  const std::vector<HistoryLine> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].state, HistoryLine::State::kOutside);
  EXPECT_EQ(lines[1].state, HistoryLine::State::kUndone);
  EXPECT_EQ(lines[2].state, HistoryLine::State::kKept);
  EXPECT_FALSE(Redo());

  const PageResult undone = Undo();
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone.report,
            "Die außerhalb des Verlaufs gespeicherte Fassung ist jetzt Schritt 3 im Verlauf; „Wiederherstellen“ holt "
            "sie zurück.\nSchritt 3 rückgängig gemacht (von einem anderen Programm oder ohne Verlauf gespeichert); die "
            "Anlage ist jetzt die Fassung nach Schritt 2.");
  EXPECT_TRUE(Holds(2));
  ASSERT_TRUE(Redo());
  EXPECT_TRUE(test::ReadBytes(layout) == theirs);
  EXPECT_FALSE(Redo());  // our step 3 went with the save that replaced it
  ASSERT_TRUE(Undo(3));
  EXPECT_TRUE(Holds(0));
}

TEST_F(History, TheSettingBoundsWhatIsKept) {
  for (int i = 0; i < 5; ++i) Change(3);
  EXPECT_EQ(VersionFiles(), 4u);
  EXPECT_EQ(Lines().size(), 4u);
  EXPECT_FALSE(Undo(4, 3));
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{"Im Verlauf der Anlage " + layout.string() +
                                                      " können nur 3 Schritte rückgängig gemacht werden, nicht 4. "
                                                      "Nichts wurde verändert.\n"});
  ASSERT_TRUE(Undo(3, 3));
  EXPECT_TRUE(Holds(2));
  // A larger limit later keeps more from then on; a smaller one drops the oldest at once.
  ASSERT_TRUE(Redo(3));
  Change(1);
  EXPECT_EQ(VersionFiles(), 2u);

  // 0: no history for the change, the backup only; undo then puts the backup back.
  Change(0);
  const PageResult fromBackup = Undo(1, 0);
  ASSERT_TRUE(fromBackup);
  EXPECT_EQ(fromBackup.report, std::string(kUndoDone));
  EXPECT_TRUE(Holds(6));
}

// A damaged index stops every change and every step through the history, with the folder
// named, and the layout stays as it is.
TEST_F(History, ADamagedIndexRefusesAndChangesNothing) {
  Change();
  const fs::path index = HistoryFilesBeside(layout).index;
  const std::vector<uint8_t> good = test::ReadBytes(index);
  for (const std::string& broken : {std::string("Nahtstein-Verlauf 1\nStand 1\n"), std::string("irgendwas\n")}) {
    SCOPED_TRACE(broken);
    test::WriteBytes(index, std::vector<uint8_t>(broken.begin(), broken.end()));
    EXPECT_FALSE(Undo());
    ASSERT_EQ(msgs.Warnings().size(), 1u);
    EXPECT_NE(msgs.Warnings()[0].find("ist beschädigt"), std::string::npos) << msgs.Warnings()[0];
    test::RecordingMessages changed;
    EXPECT_FALSE(RunPageOperation(layout.string(), changed, MoveTracks).ok);
    EXPECT_TRUE(Holds(1));
  }
  test::WriteBytes(index, good);
  ASSERT_TRUE(Undo());
  EXPECT_TRUE(Holds(0));
}

// The windows enable "Rückgängig" and "Wiederherstellen" from a quick look without the lock:
// in every state it must say what a step really can do (tried as a dry run).
TEST_F(History, TheButtonsStateSaysWhatAStepCanDo) {
  const auto agrees = [&](const char* when, unsigned limit = kDefaultHistorySteps) {
    CycleSettings settings;
    settings.historySteps = limit;
    const UndoRedoState state = UndoRedoStateOf(layout.string(), settings);
    settings.dryRun = true;
    test::RecordingMessages quiet;
    const UndoRedoState real{UndoPage(layout.string(), 1, quiet, settings).ok,
                             RedoPage(layout.string(), 1, quiet, settings).ok};
    EXPECT_EQ(state, real) << when << ": undo " << state.undo << ", redo " << state.redo;
    return state;
  };
  EXPECT_EQ(agrees("nothing kept yet"), (UndoRedoState{false, false}));
  EXPECT_EQ(UndoRedoStateOf("", {}), (UndoRedoState{false, false}));
  Change();
  Change();
  EXPECT_EQ(agrees("two changes"), (UndoRedoState{true, false}));
  ASSERT_TRUE(Undo());
  EXPECT_EQ(agrees("one undone"), (UndoRedoState{true, true}));
  ASSERT_TRUE(Undo());
  EXPECT_EQ(agrees("at the oldest"), (UndoRedoState{false, true}));
  // Saved outside the history with the same size: only the hash tells, and undo takes it in.
  std::vector<uint8_t> outside = versions[1];
  ASSERT_EQ(outside.size(), versions[0].size());
  test::WriteBytes(layout, outside);
  EXPECT_EQ(agrees("saved outside at the oldest"), (UndoRedoState{true, false}));
  test::WriteBytes(layout, SmallLayout(4));
  EXPECT_EQ(agrees("saved outside, another size"), (UndoRedoState{true, false}));
  // Without the history only the backup counts.
  Change(0);
  EXPECT_EQ(agrees("history off", 0), (UndoRedoState{true, false}));
  fs::remove(layout.string() + ".bak");
  EXPECT_EQ(agrees("history off, no backup", 0), (UndoRedoState{false, false}));
}

// A damaged index leaves "Rückgängig" enabled, so that its message is seen.
TEST_F(History, ADamagedIndexLeavesUndoEnabled) {
  Change();
  test::WriteBytes(HistoryFilesBeside(layout).index, {'x'});
  EXPECT_EQ(UndoRedoStateOf(layout.string()), (UndoRedoState{true, false}));
  EXPECT_FALSE(Undo());
  EXPECT_EQ(msgs.Warnings().size(), 1u);
}

#ifndef _WIN32
// The menus are read as they open: while another cycle holds the layout, they show no steps
// at once instead of waiting for it. (On Windows the lock is a mutex, which the thread that
// holds it may take again.)
TEST_F(History, TheMenusDoNotWaitForAnotherCycle) {
  Change();
  AppState state;
  state.currentLayoutPath = layout.string();
  EXPECT_EQ(HistoryMenusOf(state).undo.size(), 1u);
  LayoutTransaction other;
  ASSERT_EQ(other.Begin(layout), FileError::kNone);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(HistoryMenusOf(state).undo.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
#endif

}  // namespace
}  // namespace nahtstein
