// The layout transaction on plain bytes: what a killed run left is finished or dropped,
// and signals and a file-size limit during a commit leave nothing behind.
#include "support/layout_transaction.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

// A run killed after it wrote its record, before or after its layout took its place: the
// next Begin gives the version it took aside the backup's name when its layout is there, and
// removes it when the layout is still the one before. Either way the pair of the layout in
// place is the record's pair for it.
TEST(LayoutTransaction, AStepOfAKilledRunIsFinishedOrDropped) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  const std::vector<uint8_t> P = {1}, O = {2, 2}, N = {3, 3, 3};
  for (const bool layoutInPlace : {true, false}) {
    SCOPED_TRACE(layoutInPlace ? "neue Anlage an ihrem Platz" : "alte Anlage noch da");
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    test::WriteBytes(layout, layoutInPlace ? N : O);
    test::WriteBytes(BackupPathFor(layout), P);
    BackupRecord killed;
    killed.backup = StampOfBytes(O);
    killed.layout = StampOfBytes(N);
    killed.aside = BackupRecord::Aside{4000000000UL, 7};
    killed.before = BackupPair{StampOfBytes(P), StampOfBytes(O)};
    const std::string text = FormatBackupRecord(killed);
    test::WriteBytes(BackupRecordPathFor(layout), std::vector<uint8_t>(text.begin(), text.end()));
    const fs::path aside = TemporaryPathFor(BackupPathFor(layout), 4000000000UL, 7);
    test::WriteBytes(aside, O);

    LayoutTransaction t;
    ASSERT_EQ(t.Begin(layout), FileError::kNone);
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(test::ReadBytes(BackupPathFor(layout)), layoutInPlace ? O : P);
    const auto pair = t.PairFor(StampOfBytes(layoutInPlace ? N : O));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->backup, StampOfBytes(layoutInPlace ? O : P));
  }
}

#ifndef _WIN32

std::vector<fs::path> OurFilesIn(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".nahtstein-") != std::string::npos) found.push_back(e.path());
  return found;
}

FileContents BytesOf(const std::vector<uint8_t>& bytes) {
  return [&bytes](ByteSink& sink) { return sink.Put(bytes.data(), bytes.size()); };
}

// One commit with the backup kept: layout becomes next.
LayoutTransaction::Result Save(const fs::path& layout, const std::vector<uint8_t>& next) {
  LayoutTransaction t;
  EXPECT_EQ(t.Begin(layout), FileError::kNone);
  FileStamp identity;
  const auto contents = StampOfFile(layout, &identity);
  t.Loaded(identity, contents);
  return t.Commit(BytesOf(next), LayoutTransaction::Keep::kBackup);
}

// SIGINT and SIGTERM during a commit remove the new file, the version taken aside and the
// lock file, leave the layout and its backup, and still end the program by that signal.
TEST(LayoutTransaction, ASignalDuringACommitLeavesNothingOfOurs) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  const std::vector<uint8_t> old = {1, 2, 3}, before = {9};
  const std::vector<uint8_t> big(64u << 20, 7);
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    bool interrupted = false;
    for (int round = 0; round < 20 && !interrupted; ++round) {
      test::WriteBytes(layout, before);
      ASSERT_TRUE(Save(layout, old).ok());
      const pid_t child = ::fork();
      if (child == 0) {
        // A suite started in the background inherits SIGINT as ignored, which a save leaves
        // ignored; the save under test starts as in a terminal.
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) ::signal(sig, SIG_DFL);
        Save(layout, big);
        ::_exit(0);
      }
      ASSERT_GT(child, 0);
      // Until the version taken aside and the new file are both there.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (OurFilesIn(dir.path()).size() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      ::kill(child, sig);
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!WIFSIGNALED(status)) continue;  // the save was done before the signal came
      interrupted = true;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(test::ReadBytes(layout), old);
      EXPECT_EQ(test::ReadBytes(BackupPathFor(layout)), before);
      EXPECT_EQ(OurFilesIn(dir.path()), std::vector<fs::path>{});
    }
    EXPECT_TRUE(interrupted);
  }
}

// Under a file-size limit (ulimit -f) the write fails like one on a full disk instead of
// the program being killed by SIGXFSZ: reported, and nothing left behind.
TEST(LayoutTransaction, AFileSizeLimitIsReportedLikeAFullDisk) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  test::WriteBytes(layout, {1, 2, 3});
  const pid_t child = ::fork();
  if (child == 0) {
    const struct rlimit limit = {16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto r = Save(layout, std::vector<uint8_t>(1u << 20, 5));
    ::_exit(r.failed == LayoutTransaction::Step::kLayout && r.error == FileError::kDiskFull ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadBytes(layout), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(OurFilesIn(dir.path()), std::vector<fs::path>{});
}

#endif

}  // namespace
}  // namespace nahtstein
