// Reading and replacing files: what is refused, what is kept, and what is left behind.
#include "support/file_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "support/ini_file.h"
#include "support/paths.h"
#include "testkit/fault_calls.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> OurFilesIn(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".nahtstein-") != std::string::npos) found.push_back(e.path());
  }
  return found;
}

// A layout whose own name is as long as the file system allows still saves: the names of
// the new file and of the lock are cut and hashed, never longer than 255 bytes, and two
// long names that differ only at their end get names of their own.
TEST(FileIo, EveryNameThatFitsCanBeSaved) {
  test::TempDir dir;
  const std::string head(200, 'a');
#ifdef _WIN32
  // Windows limits the whole path to 260 characters, which a long name in a temporary
  // folder exceeds by itself.
  const std::vector<std::string> names = {std::string("kurz.anl")};
#else
  const std::vector<std::string> names = {std::string(246, 'b') + ".anl", head + std::string(51, 'x') + ".anl",
                                          head + std::string(48, 'y') + "\xC3\x84.anl", std::string("kurz.anl")};
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    const fs::path layout = dir / name;
    ASSERT_EQ(ReplaceFile(layout, {1, 2, 3}), FileError::kNone);
    ASSERT_EQ(ReplaceFile(layout, {4, 5}), FileError::kNone);
    EXPECT_EQ(test::ReadBytes(layout), (std::vector<uint8_t>{4, 5}));
    for (const fs::path& ours : {TemporaryPathFor(layout, 4294967295UL, 99), LockPathFor(layout)}) {
      EXPECT_LE(ours.filename().string().size(), 255u);
      EXPECT_EQ(ours.parent_path(), dir.path());
    }
    LayoutLock lock;
    ASSERT_EQ(lock.Acquire(layout), FileError::kNone);
    EXPECT_TRUE(lock.Held());
  }
  EXPECT_NE(LockPathFor(dir / (head + std::string(51, 'x') + ".anl")),
            LockPathFor(dir / (head + std::string(51, 'z') + ".anl")));
  EXPECT_EQ(TemporaryPathFor(dir / "kurz.anl", 12, 3), dir / ".kurz.anl.12-3.nahtstein-neu");
  EXPECT_TRUE(OurFilesIn(dir.path()).empty());
}

// A long name is cut and completed with the FNV-1a hash of its code units as earlier
// versions wrote it: a lock or a new file that one of them left beside a layout is still
// found under its name, and a backup keeps the name an undo looks for.
TEST(FileIo, LongNamesKeepTheHashEarlierVersionsGaveThem) {
  struct Case {
    std::string name;  // UTF-8
    std::string hash;  // what follows "~", per system: the name's bytes or its UTF-16 units
  };
  std::string umlauts;
  for (int i = 0; i < 40; ++i) umlauts += "M\xC3\xBChle";
  const Case cases[] = {
      {std::string(240, 'a') + ".anl", "2d847b8f0f8c2f12"},
#ifdef _WIN32
      {umlauts + ".anl", "dc9e5686b610f8c2"},
#else
      // Bytes from 0x80 on enter the hash sign-extended, as they always did.
      {umlauts + ".anl", "4a114a1bfc674832"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    const fs::path::string_type name = PathFromUtf8(c.name).native();
    const fs::path::string_type shortened = ShortenedName(name, 60);
    EXPECT_EQ(Utf8FromPath(shortened), Utf8FromPath(name.substr(0, 255 - 60 - 17)) + "~" + c.hash);
  }
  EXPECT_EQ(ShortenedName(PathFromUtf8(umlauts).native(), 0), PathFromUtf8(umlauts).native());
}

// A second lock of the same layout waits for the first (or gives up after its time), the
// lock of another layout does not; releasing removes the lock file.
TEST(FileIo, LayoutLockExcludesASecondHolder) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  LayoutLock first;
  ASSERT_EQ(first.Acquire(layout), FileError::kNone);
  ASSERT_TRUE(first.Held());
  EXPECT_TRUE(fs::exists(LockPathFor(layout)));
  LayoutLock other;
  EXPECT_EQ(other.Acquire(dir / "b.anl", std::chrono::milliseconds(0)), FileError::kNone);
  LayoutLock second;
  EXPECT_EQ(second.Acquire(layout, std::chrono::milliseconds(50)), FileError::kBusy);
  EXPECT_FALSE(second.Held());

  auto waiting = std::async(std::launch::async, [&] { return second.Acquire(layout); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  first.Release();
  EXPECT_EQ(waiting.get(), FileError::kNone);
  EXPECT_TRUE(second.Held());
  second.Release();
  other.Release();
  EXPECT_TRUE(OurFilesIn(dir.path()).empty());
}

// The stamp of the bytes read must still be the file's when it is replaced; another
// writer in place (same size) or by rename is found, and nothing is written.
TEST(FileIo, ReplacingChecksThatTheFileIsStillTheOneRead) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  const std::vector<uint8_t> theirs = {9, 9, 9};
  const std::vector<std::function<void()>> otherWriters = {
      [&] { test::WriteBytes(layout, theirs); },
      [&] {
        test::WriteBytes(dir / "neu", theirs);
        fs::rename(dir / "neu", layout);
      },
      [&] { fs::remove(layout); },
  };
  for (size_t i = 0; i < otherWriters.size(); ++i) {
    SCOPED_TRACE(i);
    test::WriteBytes(layout, {1, 2, 3});
    std::vector<uint8_t> bytes;
    FileStamp stamp;
    ASSERT_EQ(ReadWholeFile(layout, bytes, &stamp), FileError::kNone);
    EXPECT_EQ(ReplaceFile(layout, {7}, &stamp), FileError::kNone);  // unchanged: replaced
    ASSERT_EQ(ReadWholeFile(layout, bytes, &stamp), FileError::kNone);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a coarse clock ticks
    otherWriters[i]();
    EXPECT_EQ(ReplaceFile(layout, {4, 5, 6}, &stamp), FileError::kChanged);
    if (fs::exists(layout)) {
      EXPECT_EQ(test::ReadBytes(layout), theirs);
    }
    EXPECT_TRUE(OurFilesIn(dir.path()).empty());
  }
}

// No room is no room, whatever ran out: space, file entries (the new file cannot be made),
// a quota or a file-size limit. Each is told as a full disk, and nothing is left.
TEST(FileIo, EveryKindOfNoRoomIsAFullDisk) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
#ifdef _WIN32
  const struct {
    const char* call;
    int error;
  } cases[] = {{"CreateFileW", ERROR_DISK_FULL}, {"WriteFile", ERROR_DISK_FULL}, {"WriteFile", ERROR_HANDLE_DISK_FULL}};
#else
  const struct {
    const char* call;
    int error;
  } cases[] = {{"open", ENOSPC}, {"open", EDQUOT}, {"write", ENOSPC}, {"write", EFBIG}, {"fsync", ENOSPC}};
#endif
  test::FaultCalls faults;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.error));
    test::WriteBytes(layout, {1});
    faults.FailCall(0);
    faults.failWhen = [&](const test::FaultCalls::Call& call) {
      return call.name == c.call && call.path.find(".nahtstein-neu") != std::string::npos ? c.error : 0;
    };
    ReplaceOptions options;
    options.calls = &faults.Table();
    EXPECT_EQ(ReplaceFile(layout, {2, 3}, options), FileError::kDiskFull);
    faults.Stop();
    EXPECT_EQ(test::ReadBytes(layout), std::vector<uint8_t>{1});
    EXPECT_TRUE(OurFilesIn(dir.path()).empty());
  }
}

// A file that cannot be opened says why, as the system told it; the common reasons are the
// same on Linux and on Windows.
TEST(FileIo, AFileThatCannotBeOpenedSaysWhy) {
  test::TempDir dir;
  test::WriteBytes(dir / "a.anl", {1});
  test::WriteBytes(dir / "geschuetzt.anl", {1});
  fs::permissions(dir / "geschuetzt.anl", fs::perms::owner_read);
  fs::create_directory(dir / "ordner.anl");
  const struct {
    fs::path path;
    OpenFault reading, writing;  // kOther: no failure
  } cases[] = {
      {dir / "fehlt.anl", OpenFault::kNotFound, OpenFault::kOther},  // a new file is made
      {dir / "fehlt" / "a.anl", OpenFault::kNotFound, OpenFault::kNotFound},
      {dir / "a.anl" / "b.anl", OpenFault::kNotFound, OpenFault::kNotFound},  // a file as a folder
      {dir / "ordner.anl", OpenFault::kFolder, OpenFault::kFolder},
      {dir / "geschuetzt.anl", OpenFault::kOther, OpenFault::kReadOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    InputFile in;
    OpenFailure opened, read, replaced;
    std::vector<uint8_t> bytes;
    const FileError openResult = in.Open(c.path, &opened);
    const FileError readResult = ReadWholeFile(c.path, bytes, nullptr, RealSystemCalls(), &read);
    if (c.reading == OpenFault::kOther) {
      EXPECT_EQ(openResult, FileError::kNone);
      EXPECT_EQ(readResult, FileError::kNone);
    } else {
      EXPECT_EQ(openResult, FileError::kCantOpen);
      EXPECT_EQ(opened.fault, c.reading);
      EXPECT_EQ(read, opened);
    }
    const FileError replaceResult = ReplaceFile(c.path, {2}, nullptr, &replaced);
    if (c.writing == OpenFault::kOther) {
      EXPECT_EQ(replaceResult, FileError::kNone);
    } else {
      EXPECT_EQ(replaceResult, FileError::kCantOpen);
      EXPECT_EQ(replaced.fault, c.writing);
    }
  }
  fs::permissions(dir / "geschuetzt.anl", fs::perms::owner_all);
}

#ifndef _WIN32

// A FIFO or a folder in place of a file is refused at once, by every reader and by the
// writer (a FIFO without a writer would block an open for good).
TEST(FileIo, NonRegularFilesAreRefusedWithoutBlocking) {
  test::TempDir dir;
  const fs::path fifo = dir / "fifo.anl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir / "ordner.anl");
  for (const fs::path& p : {fifo, dir / "ordner.anl"}) {
    SCOPED_TRACE(p.string());
    OpenFailure whyOpened, whyReplaced, whyIni;
    auto result = std::async(std::launch::async, [&] {
      std::vector<uint8_t> bytes;
      InputFile in;
      IniFile ini;
      return std::tuple(ReadWholeFile(p, bytes), in.Open(p, &whyOpened), ReplaceFile(p, {1}, nullptr, &whyReplaced),
                        ini.Load(p, &whyIni));
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked";
    const auto [read, opened, replaced, iniLoaded] = result.get();
    EXPECT_EQ(read, FileError::kCantOpen);
    EXPECT_EQ(opened, FileError::kCantOpen);
    EXPECT_EQ(replaced, FileError::kCantOpen);
    EXPECT_EQ(iniLoaded, HostTextRead::kCantOpen);
    const OpenFault kind = p == fifo ? OpenFault::kNotAFile : OpenFault::kFolder;
    EXPECT_EQ(whyOpened.fault, kind);
    EXPECT_EQ(whyReplaced.fault, kind);
    EXPECT_EQ(whyIni.fault, kind);
  }
}

// Only our own leftovers go: the exact naming beside this layout, a writer that no longer
// runs. A live writer's file, another layout's, and look-alikes stay.
TEST(FileIo, StaleTemporaryFilesOfThisLayoutAreRemoved) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  test::WriteBytes(layout, {1});
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const auto dead = static_cast<unsigned long>(child);
  const std::string d = std::to_string(dead);
  const fs::path stale = TemporaryPathFor(layout, dead, 0);
  const std::vector<fs::path> kept = {
      TemporaryPathFor(layout, static_cast<unsigned long>(::getppid()), 0),  // its writer runs
      TemporaryPathFor(dir / "b.anl", dead, 0),
      dir / (".a.anl." + d + "-0.nahtstein-neu.alt"),
      dir / ("a.anl." + d + "-0.nahtstein-neu"),
      dir / (".a.anl." + d + ".nahtstein-neu"),
      dir / (".a.anl.x" + d + "-0.nahtstein-neu"),
  };
  test::WriteBytes(stale, {2});
  for (const auto& p : kept) test::WriteBytes(p, {3});
  ASSERT_EQ(ReplaceFile(layout, {4}), FileError::kNone);
  EXPECT_FALSE(fs::exists(stale));
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

// SIGINT and SIGTERM during a save remove the new file, leave the old one, and still end
// the program by that signal.
TEST(FileIo, SignalDuringASaveRemovesTheNewFile) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  const std::vector<uint8_t> old = {1, 2, 3};
  const std::vector<uint8_t> big(64u << 20, 7);
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    bool interrupted = false;
    for (int round = 0; round < 20 && !interrupted; ++round) {
      test::WriteBytes(layout, old);
      const pid_t child = ::fork();
      if (child == 0) {
        // A suite started in the background inherits SIGINT as ignored, and a save leaves an
        // ignored signal ignored; the save under test starts from the default, as in a terminal.
        // (A handler that an earlier save in this process installed stays.)
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) ::signal(sig, SIG_DFL);
        ReplaceFile(layout, big);
        ::_exit(0);
      }
      ASSERT_GT(child, 0);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (OurFilesIn(dir.path()).empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      ::kill(child, sig);
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!WIFSIGNALED(status)) continue;  // the save was done before the signal came
      interrupted = true;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(test::ReadBytes(layout), old);
      EXPECT_TRUE(OurFilesIn(dir.path()).empty());
    }
    EXPECT_TRUE(interrupted);
  }
}

// A file reached through a link is replaced where the link points (a list the user linked
// there); the link stays, and the new file is made beside the target. Our own files
// replace a link at their name instead of writing through it.
TEST(FileIo, ReplacingThroughALinkWritesItsTargetUnlessToldNotTo) {
  test::TempDir dir;
  fs::create_directory(dir / "ziel");
  const fs::path target = dir / "ziel" / "liste.txt", link = dir / "liste.txt";
  test::WriteBytes(target, {1});
  fs::create_symlink(target, link);
  ASSERT_EQ(ReplaceFile(link, {2}), FileError::kNone);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::ReadBytes(target), std::vector<uint8_t>{2});
  ReplaceOptions own;
  own.followLink = false;
  ASSERT_EQ(ReplaceFile(link, std::vector<uint8_t>{3}, own), FileError::kNone);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(test::ReadBytes(link), std::vector<uint8_t>{3});
  EXPECT_EQ(test::ReadBytes(target), std::vector<uint8_t>{2});
  EXPECT_TRUE(OurFilesIn(dir.path()).empty());
  EXPECT_TRUE(OurFilesIn(dir / "ziel").empty());
}

// The new file keeps the old one's extended attributes (where the file system has them).
TEST(FileIo, ReplacingKeepsExtendedAttributes) {
  test::TempDir dir;
  const fs::path layout = dir / "a.anl";
  test::WriteBytes(layout, {1});
  const std::string value = "Bahnhof Nord";
  if (::setxattr(layout.c_str(), "user.nahtstein.test", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  ASSERT_EQ(ReplaceFile(layout, {2}), FileError::kNone);
  char got[64] = {};
  const ssize_t n = ::getxattr(layout.c_str(), "user.nahtstein.test", got, sizeof got);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), value);
}

#endif

}  // namespace
}  // namespace nahtstein
