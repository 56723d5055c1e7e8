// Saving, undoing and exporting a list with the file-system calls failed one by one, and with
// another program writing the layout in the middle: whatever fails, the layout holds its old
// or its new bytes, the last change can still be undone, and nothing of ours is left beside
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document/anlage_doc.h"
#include "pages/immo_page.h"
#include "pages/page_cycle.h"
#include "pages/undo_page.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/history.h"
#include "testkit/fault_calls.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace nahtstein {
namespace {

namespace fs = std::filesystem;
using test::FaultCalls;

std::vector<uint8_t> SmallLayout(size_t models) {
  test::LayoutSpec s;
  for (uint16_t i = 1; i <= 3; ++i) {
    GleisRec t = test::MakeTrack(i, kGleisGleis, {i * 1000, 0, 0}, {i * 1000 + 1000, 0, 0});
    if (i > 1) test::Connect(s.tracks.back(), 2, t, 1);
    s.tracks.push_back(std::move(t));
  }
  for (uint16_t i = 1; i <= models; ++i) s.immos.push_back(test::MakeImmo(i, "Natur\\Baum", {i * 500, 200, -100}));
  return test::BuildLayout(s);
}

bool MoveTracks(AnlageDoc& doc) {
  for (GleisRec& t : doc.tracks) {
    t.startPos.x += 100;
    t.endPos.x += 100;
  }
  return true;
}

class SaveFaults : public ::testing::Test {
 protected:
  // The versions: P, then O and N, each one move further.
  void SetUp() override {
    P = SmallLayout(2);
    test::WriteBytes(layout, P);
    ASSERT_TRUE(Move());
    O = test::ReadBytes(layout);
    ASSERT_TRUE(Move());
    N = test::ReadBytes(layout);
    ASSERT_NE(O, P);
    ASSERT_NE(N, O);
  }

  // Where every round starts: the layout O, its backup P and the record of that pair.
  void Prepare() {
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    test::WriteBytes(layout, P);
    ASSERT_TRUE(Move());
    ASSERT_EQ(test::ReadBytes(layout), O);
  }

  bool Move(const SystemCalls* calls = nullptr) {
    test::RecordingMessages msgs;
    return RunPageOperation(layout.string(), msgs, MoveTracks, CycleSettings{true, calls}).ok;
  }

  // Names beside the layout that are none of the layout's own: leftovers. Passed over are
  // the file whose removal was the call made to fail (nothing can remove it then; the next
  // save of another process does), and the backup under way that the record names while the
  // new layout is in place (the next run gives it its name).
  std::set<std::string> Leftovers(const FaultCalls* faults = nullptr, const std::vector<fs::path>& own = {}) const {
    std::set<std::string> allowed = {"meine.anl", "meine.anl.bak", "meine.anl.bak.id"};
    for (const fs::path& p : own) allowed.insert(p.filename().string());
    if (const FaultCalls::Call* failed = faults ? faults->Failed() : nullptr;
        failed && (failed->name == "unlink" || failed->name == "DeleteFileW"))
      allowed.insert(fs::path(failed->path).filename().string());
    if (const auto record = ReadBackupRecord(layout); record && record->aside)
      allowed.insert(TemporaryPathFor(BackupPathFor(layout), record->aside->pid, record->aside->n).filename().string());
    const HistoryFiles history = HistoryFilesBeside(layout);
    allowed.insert(history.folder.filename().string());
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (!allowed.count(e.path().filename().string())) left.insert(e.path().filename().string());
    if (!fs::is_directory(history.folder)) return left;
    // In the history's folder: its index, the versions it names, and the next index that a
    // step whose rename failed leaves for the next run.
    std::set<std::string> kept = {history.index.filename().string(), history.pending.filename().string()};
    if (const FaultCalls::Call* failed = faults ? faults->Failed() : nullptr)
      kept.insert(fs::path(failed->path).filename().string());
    for (const fs::path& named : {history.index, history.pending}) {
      if (!fs::exists(named)) continue;
      const std::vector<uint8_t> text = test::ReadBytes(named);
      if (const auto index =
              ParseHistoryIndex(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())))
        for (const HistoryEntry& e : index->entries) kept.insert(history.Version(e.file).filename().string());
    }
    for (const auto& e : fs::directory_iterator(history.folder))
      if (!kept.count(e.path().filename().string()))
        left.insert(history.folder.filename().string() + "/" + e.path().filename().string());
    return left;
  }

  // Undo, with the system's own calls, must work and bring back expected.
  void ExpectUndoGives(const std::vector<uint8_t>& expected) {
    test::RecordingMessages msgs;
    EXPECT_TRUE(UndoLastChange(layout.string(), msgs)) << (msgs.Warnings().empty() ? "" : msgs.Warnings()[0]);
    EXPECT_TRUE(test::ReadBytes(layout) == expected);
  }

  // After an undo (undone), redo must bring back redone; else undo must bring back undone.
  void ExpectStepGives(bool undone, const std::vector<uint8_t>& redone, const std::vector<uint8_t>& previous) {
    if (!undone) return ExpectUndoGives(previous);
    test::RecordingMessages msgs;
    EXPECT_TRUE(RedoPage(layout.string(), 1, msgs).ok) << (msgs.Warnings().empty() ? "" : msgs.Warnings()[0]);
    EXPECT_TRUE(test::ReadBytes(layout) == redone);
  }

  // Fails the first call of a run, then the second, and so on until a run makes fewer calls
  // than the one to fail. run checks what a round left and says whether the run succeeded;
  // a run that fails must say why.
  template <class Run>
  void FailEveryCallInTurn(FaultCalls& faults, const Run& run) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("Aufruf " + std::to_string(n));
      Prepare();
      faults.FailCall(n);
      test::RecordingMessages msgs;
      const bool ok = run(msgs);
      const FaultCalls::Call* failed = faults.Failed();
      if (!failed) {
        EXPECT_TRUE(ok) << (msgs.Warnings().empty() ? "" : msgs.Warnings()[0]);
        EXPECT_GT(n, 5);  // the run went through the table
        return;
      }
      EXPECT_TRUE(ok || !msgs.Warnings().empty()) << failed->name << " " << failed->path;
      if (HasFailure()) {
        ADD_FAILURE() << "fehlgeschlagen: " << failed->name << " " << failed->path;
        return;
      }
      if (n > 2000) return;
    }
  }

  test::TempDir dir;
  fs::path layout = dir / "meine.anl";
  std::vector<uint8_t> P, O, N;
};

TEST_F(SaveFaults, EveryFailingCallOfASaveLeavesTheOldOrTheNewPair) {
  FaultCalls faults;
  FailEveryCallInTurn(faults, [&](test::RecordingMessages& msgs) {
    const bool ok = RunPageOperation(layout.string(), msgs, MoveTracks, CycleSettings{true, &faults.Table()}).ok;
    faults.Stop();
    const std::vector<uint8_t> now = test::ReadBytes(layout);
    EXPECT_TRUE(now == O || now == N);
    EXPECT_TRUE(!ok || now == N);
    EXPECT_EQ(Leftovers(&faults), std::set<std::string>{});
    ExpectUndoGives(now == N ? O : P);
    return ok;
  });
}

TEST_F(SaveFaults, EveryFailingCallOfAnUndoLeavesTheOldOrTheNewPair) {
  FaultCalls faults;
  FailEveryCallInTurn(faults, [&](test::RecordingMessages& msgs) {
    const bool ok = UndoLastChange(layout.string(), msgs, CycleSettings{true, &faults.Table()});
    faults.Stop();
    const std::vector<uint8_t> now = test::ReadBytes(layout);
    EXPECT_TRUE(now == O || now == P);
    EXPECT_TRUE(!ok || now == P);
    EXPECT_EQ(Leftovers(&faults), std::set<std::string>{});
    // Undone, it can be redone; not undone, it can be undone.
    ExpectStepGives(now == P, O, P);
    return ok;
  });
}

TEST_F(SaveFaults, EveryFailingCallOfAListExportLeavesTheOldOrTheNewList) {
  const fs::path list = dir / "liste.txt";
  const std::vector<uint8_t> oldList = {'a', 'l', 't', '\n'};
  const auto choose = [&](const std::string&) { return std::optional<std::string>(list.string()); };
  Prepare();
  test::RecordingMessages first;
  ASSERT_TRUE(ExportImmoListPage(layout.string(), choose, first));
  const std::vector<uint8_t> newList = test::ReadBytes(list);
  FaultCalls faults;
  FailEveryCallInTurn(faults, [&](test::RecordingMessages& msgs) {
    test::WriteBytes(list, oldList);
    const bool ok = ExportImmoListPage(layout.string(), choose, msgs, CycleSettings{true, &faults.Table()});
    faults.Stop();
    const std::vector<uint8_t> now = test::ReadBytes(list);
    EXPECT_TRUE(now == oldList || now == newList);
    EXPECT_TRUE(!ok || now == newList);
    EXPECT_TRUE(test::ReadBytes(layout) == O);
    EXPECT_EQ(Leftovers(&faults, {list}), std::set<std::string>{});
    ExpectUndoGives(P);
    return ok;
  });
}

// Another program (UBEK) saves the layout while our new file is flushed to the disk: its
// save is found at the last look before the rename and kept, by a save and by an undo.
TEST_F(SaveFaults, ASaveOfAnotherProgramWhileOursIsWrittenIsKept) {
  const std::vector<uint8_t> theirs = SmallLayout(3);
  const std::string changed = "Anlage " + layout.string() +
                              " wurde inzwischen von einem anderen Programm geändert! Die Operation wurde nicht "
                              "gespeichert; bitte noch einmal ausführen.\n";
  FaultCalls faults;
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "rueckgaengig" : "verschieben");
    Prepare();
    faults.FailCall(0);
    bool wrote = false;
    faults.before = [&](const FaultCalls::Call& c) {
      if (!wrote && (c.name == "fsync" || c.name == "FlushFileBuffers")) {
        wrote = true;
        test::WriteBytes(layout, theirs);
      }
    };
    test::RecordingMessages msgs;
    const CycleSettings settings{true, &faults.Table()};
    const bool ok = undo ? UndoLastChange(layout.string(), msgs, settings)
                         : RunPageOperation(layout.string(), msgs, MoveTracks, settings).ok;
    faults.before = nullptr;
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{changed});
    EXPECT_TRUE(test::ReadBytes(layout) == theirs);
    EXPECT_EQ(Leftovers(&faults), std::set<std::string>{});
  }
}

#ifndef _WIN32
// A run killed at any moment (here: right before each of its system calls in turn, as
// kill -9 would) leaves the layout old or new and the pair and the history of that version
// usable, by a save, an undo and a redo; the next save removes what the killed run left.
TEST_F(SaveFaults, ARunKilledAtAnyMomentLeavesAUsablePairAndHistory) {
  enum class Kind { kSave, kUndo, kRedo };
  for (const Kind kind : {Kind::kSave, Kind::kUndo, Kind::kRedo}) {
    SCOPED_TRACE(kind == Kind::kSave ? "verschieben" : kind == Kind::kUndo ? "rueckgaengig" : "wiederherstellen");
    const std::vector<uint8_t>& from = kind == Kind::kRedo ? P : O;
    const std::vector<uint8_t>& after = kind == Kind::kSave ? N : kind == Kind::kUndo ? P : O;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("Aufruf " + std::to_string(n));
      Prepare();
      if (kind == Kind::kRedo) ExpectUndoGives(P);
      const pid_t child = ::fork();
      if (child == 0) {
        FaultCalls faults;
        int made = 0;
        faults.before = [&](const FaultCalls::Call&) {
          if (++made == n) ::_exit(3);
        };
        test::RecordingMessages msgs;
        const CycleSettings settings{true, &faults.Table()};
        const bool ok = kind == Kind::kUndo   ? UndoLastChange(layout.string(), msgs, settings)
                        : kind == Kind::kRedo ? RedoPage(layout.string(), 1, msgs, settings).ok
                                              : RunPageOperation(layout.string(), msgs, MoveTracks, settings).ok;
        ::_exit(ok ? 0 : 1);
      }
      ASSERT_GT(child, 0);
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      const bool killed = WEXITSTATUS(status) == 3;
      ASSERT_TRUE(killed || WEXITSTATUS(status) == 0);
      const std::vector<uint8_t> now = test::ReadBytes(layout);
      ASSERT_TRUE(now == from || now == after);
      // The history goes on from the version in place: back from O or N, forward again
      // from P.
      ExpectStepGives(now == P, O, now == O ? P : O);
      ASSERT_TRUE(Move());
      EXPECT_EQ(Leftovers(), std::set<std::string>{});
      if (HasFailure() || !killed) break;
    }
  }
}

#endif

// A power cut must find either the old layout or the complete new one: the new file and the
// backup record are flushed before they take their names, the record's before the layout's,
// and (POSIX) the folder after each rename. (Windows writes its renames through.)
TEST_F(SaveFaults, NewFilesReachTheDiskBeforeTheirRenameAndTheFolderAfterIt) {
  Prepare();
  FaultCalls faults;
  faults.FailCall(0);
  ASSERT_TRUE(Move(&faults.Table()));
  const auto& calls = faults.calls;
  // The first call of one of names from call `from` on that which accepts.
  const auto at = [&](const std::vector<std::string>& names, const std::function<bool(const FaultCalls::Call&)>& which,
                      size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i)
      if (std::find(names.begin(), names.end(), calls[i].name) != names.end() && which(calls[i])) return i;
    ADD_FAILURE() << "kein " << names[0] << " nach Aufruf " << from;
    return calls.size();
  };
  const auto file = [](const std::string& p) { return fs::path(p).filename().string(); };
  const auto isTemp = [&](const std::string& p, const std::string& of) {
    const std::string f = file(p);
    return f.rfind("." + of + ".", 0) == 0 && f.size() > 14 && f.substr(f.size() - 14) == ".nahtstein-neu";
  };
  // A rename from the new file of `of` to the name `to`.
  const auto renamed = [&](const std::string& of, const std::string& to) {
    return [=](const FaultCalls::Call& c) {
#ifdef _WIN32
      if (c.name == "ReplaceFileW") return file(c.path) == to && isTemp(c.to, of);
#endif
      return isTemp(c.path, of) && file(c.to) == to;
    };
  };
#ifdef _WIN32
  // A file that is there already is replaced by ReplaceFileW, one that is not renamed.
  const std::vector<std::string> flush = {"FlushFileBuffers"}, rename = {"ReplaceFileW", "MoveFileExW"};
#else
  const std::vector<std::string> flush = {"fsync"}, rename = {"rename"};
#endif

  const size_t layoutFlushed = at(flush, [&](const auto& c) { return isTemp(c.path, "meine.anl"); });
  const size_t recordFlushed = at(flush, [&](const auto& c) { return isTemp(c.path, "meine.anl.bak.id"); });
  const size_t recordRenamed = at(rename, renamed("meine.anl.bak.id", "meine.anl.bak.id"));
  const size_t layoutRenamed = at(rename, renamed("meine.anl", "meine.anl"));
  const size_t backupRenamed = at(rename, [&](const auto& c) { return file(c.to) == "meine.anl.bak"; });
  EXPECT_LT(layoutFlushed, recordFlushed);
  EXPECT_LT(recordFlushed, recordRenamed);
  EXPECT_LT(recordRenamed, layoutRenamed);
  EXPECT_LT(layoutRenamed, backupRenamed);
  EXPECT_LT(backupRenamed, calls.size());
#ifndef _WIN32
  const auto folder = [&](const FaultCalls::Call& c) { return fs::equivalent(c.path, dir.path()); };
  EXPECT_LT(at(flush, folder, recordRenamed), layoutRenamed);
  EXPECT_LT(at(flush, folder, layoutRenamed), calls.size());
#endif
}

}  // namespace
}  // namespace nahtstein
