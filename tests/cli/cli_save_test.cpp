// Saving under concurrent use: two commands on one layout, another writer between load
// and save, files that are not layouts, and a folder that cannot be flushed.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "document/anlage_doc.h"
#include "pages/page_cycle.h"
#include "support/backup.h"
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
  Pos3 FirstTrackStart() {
    AnlageDoc doc;
    test::RecordingMessages msgs;
    SetHostInstallDirOption(test::DemoHost().string());
    doc.Load(layout, msgs);
    EXPECT_TRUE(doc.loadedOk);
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
  // No temporary or lock file is left; the backup of the last save stays beside the layout.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path() == layout || e.path() == BackupPathFor(layout) || e.path() == BackupRecordPathFor(layout))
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

// A cycle that another one holds too long gives up with a message and writes nothing.
TEST_F(CliSave, ACycleThatWaitsTooLongGivesUp) {
  LayoutLock held;
  ASSERT_EQ(held.Acquire(layout), FileError::kNone);
  LayoutLock mine;
  EXPECT_EQ(mine.Acquire(layout, std::chrono::milliseconds(20)), FileError::kBusy);
}

#ifndef _WIN32

// A FIFO in place of the layout or of Anlage2 is refused at once.
TEST_F(CliSave, AFifoInPlaceOfALayoutIsRefused) {
  const fs::path fifo = dir / "rohr.anl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const auto asLayout = RunCli(Verschieben(fifo, {"--gleise", "--x", "1"}));
  EXPECT_EQ(asLayout.exitCode, 1);
  EXPECT_EQ(asLayout.err, "Can't open " + fifo.string() + "!\nAnlage " + fifo.string() + " nicht OK!\n");
  const auto original = test::ReadBytes(layout);
  const auto asSecond =
      RunCli({"verbinden", layout.string(), "--ubek-dir", test::DemoHost().string(), "--anlage2", fifo.string()});
  EXPECT_EQ(asSecond.exitCode, 1);
  EXPECT_NE(asSecond.err.find("Can't open " + fifo.string() + "!\n"), std::string::npos) << asSecond.err;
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
