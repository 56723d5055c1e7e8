// The backup kept before every save and "rueckgaengig" from it, end to end on the demo
// layout: with the history switched off (--verlauf-schritte 0), undo works from the backup
// alone, as it does for a layout without a history.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Drives the command through move and undo runs on a private copy of the demo layout and compares
// the resulting files byte for byte with what was there before. Reset puts the folder into its
// starting state, Move makes a save that normally leaves a backup, and Undo asks for the exchange
// of layout and backup. The tests chain these calls, since an undo can succeed only while both
// files are still as the last save or undo left them. Files shows what lies in the folder, so a
// stray temporary file fails a test as surely as a missing backup.
class CliUndo : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // Removing the folder also drops backups and records left by an earlier round, so loops can call
  // this between cases. remove_all deletes the folder itself too, which is why it is created again
  // before the copy.
  void Reset() {
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    fs::copy_file(test::DemoLayout(), layout);
  }
  // Moves only the buildings, along X by x metres; "0" is a run that changes nothing. The extra
  // arguments go at the end, after the fixed options.
  test::CliResult Move(const std::string& x, std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"verschieben",
                                  layout.string(),
                                  "--ubek-dir",
                                  test::DemoHost().string(),
                                  "--immobilien",
                                  "--x",
                                  x,
                                  "--verlauf-schritte",
                                  "0"};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(a);
  }
  test::CliResult Undo() { return RunCli({"rueckgaengig", layout.string(), "--verlauf-schritte", "0"}); }
  // A set compares equal whatever order the directory iterator delivers, and comparing it whole
  // also catches files nobody expected.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }
  std::vector<uint8_t> Bytes(const fs::path& p) const { return test::ReadBytes(p); }

  // Must stay declared before layout and backup, whose initializers build their paths from it.
  test::TempDir dir;
  fs::path layout = dir / "demo.anl";
  fs::path backup = dir / "demo.anl.bak";
  // Read from the demo file itself, because members are initialized before SetUp has copied
  // anything to layout.
  const std::vector<uint8_t> original = test::ReadBytes(test::DemoLayout());
  const std::string undone =
      "Operation ausgeführt.\nVorige Fassung zurückgeholt; die ersetzte ist jetzt die Sicherung.\n";
};

TEST_F(CliUndo, UndoPutsThePreviousVersionBackAndCanItselfBeUndone) {
  ASSERT_EQ(Move("1").exitCode, 0);
  const std::vector<uint8_t> moved = Bytes(layout);
  EXPECT_EQ(Files(), (std::set<std::string>{"demo.anl", "demo.anl.bak", "demo.anl.bak.id"}));
  EXPECT_TRUE(test::SameBytes(Bytes(backup), original));

  auto r = Undo();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, undone);
  EXPECT_TRUE(test::SameBytes(Bytes(layout), original));
  // Undo swaps the two files rather than just restoring one: the moved version becomes the backup,
  // which is what lets a second undo bring it back.
  EXPECT_TRUE(test::SameBytes(Bytes(backup), moved));

  r = Undo();  // undo the undo
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(Bytes(layout), moved));
  EXPECT_TRUE(test::SameBytes(Bytes(backup), original));
  EXPECT_EQ(Files(), (std::set<std::string>{"demo.anl", "demo.anl.bak", "demo.anl.bak.id"}));

  // The next save replaces the backup with the version it replaces.
  ASSERT_EQ(Move("2").exitCode, 0);
  // After two undos the layout holds the version moved by 1, so that version is expected here, not
  // the original.
  EXPECT_TRUE(test::SameBytes(Bytes(backup), moved));
}

TEST_F(CliUndo, AForeignBackupIsRefusedAndNothingChanges) {
  const std::string foreignLayout = "Die Sicherung " + backup.string() + " gehört nicht mehr zur Anlage " +
                                    layout.string() +
                                    ": die Anlage wurde seit der Sicherung verändert (zum Beispiel in UBEK "
                                    "gespeichert). Nichts wurde verändert.\n";
  struct Case {
    const char* what;
    // Returns void because ASSERT_EQ inside a lambda expands to a plain return; a failure there
    // leaves only the lambda, not the test.
    std::function<void()> spoil;  // after one move with a backup
    std::string message;
  };
  // The message depends on which side no longer matches: a changed layout, a changed backup, or no
  // usable pair. A damaged record counts as the last, so it gets the same words as a removed
  // backup although the backup file is still there.
  const Case cases[] = {
      // UBEK (or a run without backup) saved the layout since.
      {"layout saved since", [&] { ASSERT_EQ(Move("3", {"--keine-sicherung"}).exitCode, 0); }, foreignLayout},
      {"layout written by another program",
       [&] {
         std::vector<uint8_t> b = Bytes(layout);
         // Flips one bit and keeps the length, so comparing file sizes alone would not notice the
         // change.
         b.back() ^= 1;
         test::WriteBytes(layout, b);
       },
       foreignLayout},
      {"backup replaced",
       [&] {
         std::vector<uint8_t> b = original;
         b.push_back(0);
         test::WriteBytes(backup, b);
       },
       "Die Sicherung " + backup.string() + " gehört nicht mehr zur Anlage " + layout.string() +
           ": sie wurde seit der Sicherung verändert. Nichts wurde verändert.\n"},
      {"backup removed", [&] { fs::remove(backup); },
       "Für die Anlage " + layout.string() + " gibt es keine Sicherung (" + backup.string() +
           "). Nichts wurde verändert.\n"},
      {"record damaged", [&] { test::WriteBytes(dir / "demo.anl.bak.id", {'x'}); },
       "Für die Anlage " + layout.string() + " gibt es keine Sicherung (" + backup.string() +
           "). Nichts wurde verändert.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    ASSERT_EQ(Move("1").exitCode, 0);
    c.spoil();
    // Taken after spoil, since some cases change the layout themselves; undo must keep that state,
    // not the one before it.
    const std::vector<uint8_t> before = Bytes(layout);
    const auto r = Undo();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(test::SameBytes(Bytes(layout), before));
  }
}

TEST_F(CliUndo, NoBackupWithTheOptionOrWhenNothingChanged) {
  // The first entry of each list is the distance, the rest are options: the first run changes the
  // layout but declines a backup, the second would allow one but moves by nothing.
  for (const auto& args : {std::vector<std::string>{"1", "--keine-sicherung"}, std::vector<std::string>{"0"}}) {
    Reset();
    const auto r = Move(args[0], {args.begin() + 1, args.end()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Files(), std::set<std::string>{"demo.anl"}) << args[0];
  }
  // A run that changed nothing keeps the backup of the change before it.
  Reset();
  ASSERT_EQ(Move("1").exitCode, 0);
  // If this empty move had renewed the backup, it would hold the version moved by 1 and the undo
  // below could not reach the original.
  ASSERT_EQ(Move("0").exitCode, 0);
  EXPECT_TRUE(test::SameBytes(Bytes(backup), original));
  EXPECT_EQ(Undo().exitCode, 0);
  EXPECT_TRUE(test::SameBytes(Bytes(layout), original));
}

TEST_F(CliUndo, UndoWithoutBackupOrLayoutSaysSo) {
  auto r = Undo();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Für die Anlage " + layout.string() + " gibt es keine Sicherung (" + backup.string() +
                       "). Nichts wurde verändert.\n");
  // A layout that cannot be opened is reported as such, with no word about a backup.
  r = RunCli({"rueckgaengig", (dir / "fehlt.anl").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, (dir / "fehlt.anl").string() + " kann nicht geöffnet werden: Datei nicht gefunden.\n");
}

#ifdef NAHTSTEIN_DISK_FULL_SHIM
// Where hard links are refused the backup is copied; a disk that fills up meanwhile
// leaves the layout as it was, the old backup in place and no temporary file behind.
TEST_F(CliUndo, FullDiskDuringTheBackupLeavesTheLayoutAndFails) {
  const fs::path full = dir / "demo-vollplatte.anl";
  fs::copy_file(layout, full);
  // LD_PRELOAD puts the shim ahead of the AddressSanitizer runtime, which would otherwise stop a
  // sanitized build at startup over the link order; the option turns that check off.
  const std::string env = std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") + NAHTSTEIN_DISK_FULL_SHIM;
  const auto r = RunCli({"verschieben", full.string(), "--ubek-dir", test::DemoHost().string(), "--immobilien", "--x",
                         "1", "--verlauf-schritte", "0"},
                        env);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Die Sicherung " + full.string() +
                       ".bak konnte nicht geschrieben werden: der Datenträger ist voll. Die Anlage wurde nicht "
                       "verändert.\n");
  EXPECT_TRUE(test::SameBytes(Bytes(full), original));
  // demo.anl comes from SetUp and is not part of this run; beside it only the layout may remain,
  // without backup, record or temporary file.
  EXPECT_EQ(Files(), (std::set<std::string>{"demo.anl", "demo-vollplatte.anl"}));
}

TEST_F(CliUndo, WithoutHardLinksTheBackupIsCopied) {
  const fs::path copied = dir / "demo-ohnelink.anl";
  fs::copy_file(layout, copied);
  // Clears away the copy SetUp made, so the final listing holds only the files of this layout.
  fs::remove(layout);
  const std::string env = std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") + NAHTSTEIN_DISK_FULL_SHIM;
  auto r = RunCli({"verschieben", copied.string(), "--ubek-dir", test::DemoHost().string(), "--immobilien", "--x", "1",
                   "--verlauf-schritte", "0"},
                  env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<uint8_t> moved = Bytes(copied);
  // += appends the text to a temporary path, giving demo-ohnelink.anl.bak; the / operator would
  // name a file inside a folder instead.
  EXPECT_TRUE(test::SameBytes(Bytes(fs::path(copied) += ".bak"), original));
  EXPECT_EQ(fs::hard_link_count(fs::path(copied) += ".bak"), 1u);  // a copy, not a link
  // The undo runs with the shim loaded too, so the exchange is also tested without hard links.
  r = RunCli({"rueckgaengig", copied.string(), "--verlauf-schritte", "0"}, env);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(Bytes(copied), original));
  EXPECT_TRUE(test::SameBytes(Bytes(fs::path(copied) += ".bak"), moved));
  EXPECT_EQ(Files(), (std::set<std::string>{"demo-ohnelink.anl", "demo-ohnelink.anl.bak", "demo-ohnelink.anl.bak.id"}));
}
#endif

}  // namespace
}  // namespace nahtstein
