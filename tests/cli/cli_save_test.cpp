// Saving under concurrent use: two commands on one layout (also through a link), another
// writer between load and save, files that are not layouts, planted links and folders
// beside the layout, a list or picture aimed at a layout, and a folder that cannot be
// flushed.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "document/anlage_doc.h"
#include "pages/page_cycle.h"
#include "support/backup.h"
#include "support/history.h"
#include "support/host_dir.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

class CliSave : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = dir / "meine.anl";
    fs::copy_file(test::DemoLayout(), layout);
  }
  std::vector<std::string> Verschieben(const fs::path& p, std::vector<std::string> more) {
    std::vector<std::string> a = {"verschieben", p.string(), "--ubek-dir", test::DemoHost().string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  Pos3 FirstTrackStart() { return FirstTrackStart(layout); }
  Pos3 FirstTrackStart(const fs::path& p) {
    AnlageDoc doc;
    test::RecordingMessages msgs;
    SetHostInstallDirOption(test::DemoHost().string());
    EXPECT_TRUE(doc.Load(p, msgs));
    return doc.tracks.at(0).startPos;
  }
  test::TempDir dir;
  fs::path layout;
};

// Two saves started together never lose a change: each waits for the other's whole
// cycle, so that both moves arrive.
TEST_F(CliSave, TwoSavesStartedTogetherKeepBothChanges) {
  const Pos3 start = FirstTrackStart();
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    auto x = std::async(std::launch::async, [&] { return RunCli(Verschieben(layout, {"--gleise", "--x", "1"})); });
    auto y = std::async(std::launch::async, [&] { return RunCli(Verschieben(layout, {"--gleise", "--y", "1"})); });
    const test::CliResult rx = x.get(), ry = y.get();
    ASSERT_EQ(rx.exitCode, 0) << rx.err;
    ASSERT_EQ(ry.exitCode, 0) << ry.err;
  }
  const Pos3 now = FirstTrackStart();
  EXPECT_EQ(now.x, start.x + kRounds * 100);
  EXPECT_EQ(now.y, start.y + kRounds * 100);
  // No temporary or lock file is left; the backup of the last save and the history stay
  // beside the layout.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path() == layout || e.path() == BackupPathFor(layout) || e.path() == BackupRecordPathFor(layout) ||
                e.path() == HistoryFilesBeside(layout).folder)
        << e.path();
}

// Another program's save between our load and our save is found: the cycle fails with
// the message and leaves the other program's file as it wrote it.
TEST_F(CliSave, AChangeByAnotherWriterBetweenLoadAndSaveIsFound) {
  const std::vector<uint8_t> theirs = test::ReadBytes(test::SourceDir() / "examples" / "demo2.anl");
  test::RecordingMessages msgs;
  SetHostInstallDirOption(test::DemoHost().string());
  const PageResult ok = RunPageOperation(layout.string(), msgs, [&](AnlageDoc& doc) {
    doc.tracks[0].startPos.x += 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    test::WriteBytes(layout, theirs);
    return true;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{"Anlage " + layout.string() +
                                                      " wurde inzwischen von einem anderen Programm geändert! Die "
                                                      "Operation wurde nicht gespeichert; bitte noch einmal "
                                                      "ausführen.\n"});
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), theirs));
  for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path(), layout);
}

// A list or a picture never replaces a layout: not the current one, not one of another
// name, not a backup, and not a layout under another extension. (The extension alone
// suffices, as does the content.)
TEST_F(CliSave, AListOrAPictureAimedAtALayoutIsRefused) {
  const fs::path other = dir / "andere.ANL";
  const fs::path renamed = dir / "kopie.txt";
  fs::copy_file(test::SourceDir() / "examples" / "demo2.anl", renamed);
  ASSERT_EQ(RunCli(Verschieben(layout, {"--gleise", "--x", "1"})).exitCode, 0);  // makes meine.anl.bak
  const fs::path backup = BackupPathFor(layout);
  const auto before = test::FolderContents(dir.path());
  for (const fs::path& target : {layout, other, renamed, backup}) {
    SCOPED_TRACE(target.string());
    const auto list = RunCli(
        {"immobilien", layout.string(), "--ubek-dir", test::DemoHost().string(), "--liste-speichern", target.string()});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.err, target.string() +
                            " ist eine Anlage und wird nicht mit der Immobilienliste überschrieben! Die Liste wurde "
                            "nicht gespeichert; bitte eine Datei mit der Endung .txt oder .csv wählen.\n");
    const auto picture =
        RunCli({"bild", layout.string(), "--ubek-dir", test::DemoHost().string(), "--svg", target.string()});
    EXPECT_EQ(picture.exitCode, 2);
    EXPECT_EQ(picture.err, "--svg " + target.string() + ": das Bild würde eine Anlage überschreiben.\n");
  }
  EXPECT_TRUE(test::FolderContents(dir.path()) == before);
}

// A cycle that another one holds too long gives up with a message and writes nothing.
TEST_F(CliSave, ACycleThatWaitsTooLongGivesUp) {
  LayoutLock held;
  ASSERT_EQ(held.Acquire(layout), FileError::kNone);
  LayoutLock mine;
  EXPECT_EQ(mine.Acquire(layout, std::chrono::milliseconds(20)), FileError::kBusy);
}

// What another user plants at the names of our own files beside the layout: a link or a
// folder at the lock's name stops the run (it would otherwise run unlocked); a link at the
// backup's or the record's name is replaced, never written through.
TEST_F(CliSave, PlantedLinksAndFoldersBesideTheLayoutAreNeverFollowed) {
  const fs::path victim = dir / "fremd.txt";
  const std::vector<uint8_t> theirs = {'f', 'r', 'e', 'm', 'd'};
  const fs::path lock = LockPathFor(layout);
  const std::string refused = "An der Stelle der Sperrdatei " + lock.string() +
                              " steht keine gewöhnliche Datei (eine Verknüpfung oder ein Ordner)! Die Operation wurde "
                              "nicht ausgeführt; bitte diesen Eintrag entfernen.\n";
  const struct {
    const char* what;
    std::function<void()> plant;
    bool runs;
  } cases[] = {
      {"Ordner als Sperre", [&] { fs::create_directory(lock); }, false},
#ifndef _WIN32
      {"Verknüpfung als Sperre", [&] { fs::create_symlink(victim, lock); }, false},
      {"Verknüpfung als Sicherung", [&] { fs::create_symlink(victim, BackupPathFor(layout)); }, true},
      {"Verknüpfung als Sicherungsvermerk", [&] { fs::create_symlink(victim, BackupRecordPathFor(layout)); }, true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    fs::copy_file(test::DemoLayout(), layout);
    test::WriteBytes(victim, theirs);
    c.plant();
    const std::vector<uint8_t> original = test::ReadBytes(layout);
    const auto r = RunCli(Verschieben(layout, {"--gleise", "--x", "1"}));
    EXPECT_EQ(test::ReadBytes(victim), theirs);
    if (!c.runs) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.err, refused);
      EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
      continue;
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
#ifndef _WIN32
    EXPECT_FALSE(fs::is_symlink(BackupPathFor(layout)));
    EXPECT_FALSE(fs::is_symlink(BackupRecordPathFor(layout)));
#endif
    EXPECT_EQ(RunCli({"rueckgaengig", layout.string()}).exitCode, 0);
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
  }
}

// Two saves started together through two names of one layout (a link to it, a second hard
// link) wait for each other like two through one name: neither refuses, no change is
// lost. Through the link both changes arrive in the layout; a save replaces the file, so a
// second hard link keeps the version it had and gets its own change.
TEST_F(CliSave, TwoSavesThroughTwoNamesOfOneLayoutKeepBothChanges) {
  const fs::path second = dir / "zweiter-name.anl";
  std::vector<bool> links = {false};
#ifndef _WIN32
  links.push_back(true);
#endif
  for (const bool symlink : links) {
    SCOPED_TRACE(symlink ? "Verknüpfung" : "harter Link");
    for (int round = 0; round < 20; ++round) {
      fs::remove(second);
      symlink ? fs::create_symlink(layout, second) : fs::create_hard_link(layout, second);
      const Pos3 start = FirstTrackStart();
      auto x = std::async(std::launch::async, [&] { return RunCli(Verschieben(layout, {"--gleise", "--x", "1"})); });
      auto y = std::async(std::launch::async, [&] { return RunCli(Verschieben(second, {"--gleise", "--y", "1"})); });
      const test::CliResult rx = x.get(), ry = y.get();
      ASSERT_EQ(rx.exitCode, 0) << rx.err;
      ASSERT_EQ(ry.exitCode, 0) << ry.err;
      const Pos3 now = FirstTrackStart();
      ASSERT_EQ(now.x, start.x + 100);
      if (symlink) {
        ASSERT_EQ(now.y, start.y + 100);
      } else {
        ASSERT_EQ(now.y, start.y);
        const Pos3 theirs = FirstTrackStart(second);
        ASSERT_EQ(theirs.x, start.x);
        ASSERT_EQ(theirs.y, start.y + 100);
      }
    }
  }
}

#ifndef _WIN32

// A layout reached through a link is saved where the link points: the link stays a link,
// the target takes the change and keeps the backup beside it, and undo through the link
// puts the target's previous version back.
TEST_F(CliSave, ALayoutThroughALinkIsSavedInItsTarget) {
  const fs::path elsewhere = dir / "anderswo";
  fs::create_directory(elsewhere);
  const fs::path link = elsewhere / "verknuepfung.anl";
  fs::create_symlink(layout, link);
  const std::vector<uint8_t> original = test::ReadBytes(layout);
  const auto moved = RunCli(Verschieben(link, {"--gleise", "--x", "1"}));
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), original));
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(BackupPathFor(layout)), original));
  std::set<fs::path> beside;
  for (const auto& e : fs::directory_iterator(elsewhere)) beside.insert(e.path());
  EXPECT_EQ(beside, std::set<fs::path>{link});
  const auto undone = RunCli({"rueckgaengig", link.string()});
  EXPECT_EQ(undone.exitCode, 0) << undone.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

// A layout whose own name is as long as a name may be (255 bytes) keeps its backup and
// undo, as a short one does: the backup's names are shortened like our hidden names.
TEST_F(CliSave, ALayoutWithTheLongestNameKeepsItsBackup) {
  for (size_t length : {248u, 251u, 255u}) {
    SCOPED_TRACE(length);
    const fs::path longName = dir / (std::string(length - 4, 'n') + ".anl");
    fs::copy_file(test::DemoLayout(), longName);
    const auto r = RunCli(Verschieben(longName, {"--gleise", "--x", "1"}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(BackupPathFor(longName)));
    EXPECT_TRUE(fs::exists(BackupRecordPathFor(longName)));
    EXPECT_EQ(RunCli({"rueckgaengig", longName.string()}).exitCode, 0);
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(longName), test::ReadBytes(test::DemoLayout())));
  }
}

// A FIFO in place of the layout or of Anlage2 is refused at once.
TEST_F(CliSave, AFifoInPlaceOfALayoutIsRefused) {
  const fs::path fifo = dir / "rohr.anl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const auto asLayout = RunCli(Verschieben(fifo, {"--gleise", "--x", "1"}));
  EXPECT_EQ(asLayout.exitCode, 1);
  const std::string refused =
      fifo.string() + " kann nicht geöffnet werden: keine gewöhnliche Datei (ein Gerät oder eine Pipe).\n";
  EXPECT_EQ(asLayout.err, refused + "Anlage " + fifo.string() + " nicht OK!\n");
  const auto original = test::ReadBytes(layout);
  const auto asSecond =
      RunCli({"verbinden", layout.string(), "--ubek-dir", test::DemoHost().string(), "--anlage2", fifo.string()});
  EXPECT_EQ(asSecond.exitCode, 1);
  EXPECT_NE(asSecond.err.find(refused), std::string::npos) << asSecond.err;
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

#ifdef NAHTSTEIN_READ_FAULT_SHIM
// A folder that cannot be flushed after the rename fails the save with a message that
// says the new layout is in place.
TEST_F(CliSave, AFolderThatCannotBeFlushedIsReported) {
  const fs::path folder = dir / "ordner-fsyncfehler";
  fs::create_directory(folder);
  const fs::path p = folder / "meine.anl";
  fs::copy_file(layout, p);
  const auto r = RunCli(Verschieben(p, {"--gleise", "--x", "1"}),
                        std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") + NAHTSTEIN_READ_FAULT_SHIM);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Fehler beim Schreiben von " + p.string() +
                       ": die neue Anlage ist gespeichert, aber ihr Ordner konnte nicht auf den Datenträger "
                       "geschrieben werden. Nach einem Absturz oder Stromausfall kann die alte Anlage "
                       "zurückkehren.\n");
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(p), test::ReadBytes(layout)));
}
#endif

#endif

}  // namespace
}  // namespace nahtstein
