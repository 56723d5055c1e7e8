/*
 * Tests joining two layout files: the second is appended to the first, either at the connectors or
 * directly, and the result replaces the first file. The fixture writes both layouts before each
 * test, and most tests then call the join and reload the first file to check positions, ids and
 * names. The failure tests compare bytes instead, because a join that fails must leave the file it
 * would have replaced as it was.
 */
#include "pages/join_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mount.h>
#endif

#include "document/anlage_doc.h"
#include "pages/join_fixtures.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;
using test::MakeImmo;
using test::MakeTrack;
using test::RecordingMessages;

// Keeps its messages apart from the fixture's, which belong to the join under test.
AnlageDoc LoadOk(const fs::path& p) {
  AnlageDoc doc;
  RecordingMessages messages;
  EXPECT_TRUE(doc.Load(p, messages)) << p;
  return doc;
}

using test::JoinPageTest;

TEST_F(JoinPageTest, JoinsAtTheConnectorsAndWritesTheFirstLayout) {
  ASSERT_TRUE(Join());
  EXPECT_TRUE(messages.all.empty());
  const AnlageDoc a = LoadOk(path1);
  ASSERT_EQ(a.tracks.size(), 4u);  // the connector track is gone
  // The seam lies at a's connector midpoint (2050, 0) at ground level; b is turned from
  // heading y onto heading x.
  EXPECT_EQ(a.tracks[2].id, 3);
  EXPECT_EQ(a.tracks[2].startPos, (Pos3{2050, 0, 0}));
  // The quarter turn maps (x, y) to (y, -x), then the seam is added: the end (0, 1000) becomes
  // (1000, 0) and so (3050, 0).
  EXPECT_EQ(a.tracks[2].endPos, (Pos3{3050, 0, 0}));
  EXPECT_EQ(a.tracks[3].startPos, (Pos3{3050, 0, 0}));
  EXPECT_EQ(a.tracks[1].links[1], GleisLink{});  // the seam stays open
  // Links inside the appended layout follow the new ids: its tracks 1 and 2 are now 3 and 4.
  EXPECT_EQ(a.tracks[2].links[1].otherId, 4);
  ASSERT_EQ(a.immos.size(), 3u);
  EXPECT_EQ(a.immos[2].name, "Baum");
  // (200, 500) turns to (500, -200) and moves by 2050 along x. The connector model itself is not
  // carried over, so Baum follows the two houses directly.
  EXPECT_EQ(a.immos[2].pos, (Pos3{2550, -200, -100}));
  ASSERT_EQ(a.rolls.size(), 3u);
  // The first layout has a "Lok" already, so the appended one gets a suffix. Its track and its
  // coupling must point to the new ids as well.
  EXPECT_EQ(a.rolls[1].name, "Lok_2");
  EXPECT_EQ(a.rolls[1].trackId, 3);
  EXPECT_EQ(a.rolls[1].rearId, a.rolls[2].id);
}

TEST_F(JoinPageTest, EmptySecondPathWritesTheFirstLayoutBackUnchanged) {
  // Built by hand because Join() puts path2 in place of an empty second path.
  JoinFields f{path1.string(), "", false, false};
  ASSERT_TRUE(JoinLayoutFiles(f, messages));
  EXPECT_TRUE(messages.all.empty());
  EXPECT_EQ(test::ReadBytes(path1), original);
}

TEST_F(JoinPageTest, FailuresNameTheirFileAndWriteNothing) {
  struct Case {
    std::string p1, p2;
    bool direkt;
    std::vector<std::string> warnings;
  };
  const std::string missing = (dir / "fehlt.anl").string();
  // A valid layout without any connector, so loading succeeds and the search for the connector
  // fails. The number at the start of the warning tells which of the two layouts lacks it.
  test::WriteBytes(dir / "leer.anl", test::BuildLayout({}));
  const std::vector<Case> cases = {
      {path1.string(),
       missing,
       false,
       {missing + " kann nicht geöffnet werden: Datei nicht gefunden.\n", "Anlage " + missing + " nicht OK!"}},
      {missing,
       path2.string(),
       false,
       {missing + " kann nicht geöffnet werden: Datei nicht gefunden.\n", "Anlage " + missing + " nicht OK!"}},
      {(dir / "leer.anl").string(), path2.string(), false, {"1: Nahtstein nicht gefunden!\n"}},
      {path1.string(), (dir / "leer.anl").string(), false, {"2: Nahtstein nicht gefunden!\n"}},
      // The first layout's failure is the one told, as when nothing else was read.
      {missing,
       (dir / "auch-fehlt.anl").string(),
       false,
       {missing + " kann nicht geöffnet werden: Datei nicht gefunden.\n", "Anlage " + missing + " nicht OK!"}},
  };
  for (const Case& c : cases) {
    messages.clear();
    const auto before1 = test::ReadBytes(c.p1), before2 = test::ReadBytes(c.p2);
    EXPECT_FALSE(JoinLayoutFiles(JoinFields{c.p1, c.p2, c.direkt, false}, messages));
    EXPECT_EQ(messages.Warnings(), c.warnings);
    EXPECT_EQ(test::ReadBytes(c.p1), before1);
    EXPECT_EQ(test::ReadBytes(c.p2), before2);
  }
}

// Vehicle names that cannot be made unique fail the join instead of writing repeats.
TEST_F(JoinPageTest, RunningOutOfUniqueVehicleNamesFailsAndWritesNothing) {
  test::LayoutSpec full, one;
  auto vehicle = [](uint16_t id, std::string name) {
    test::RawRoll r;
    r.id = id;
    r.name = std::move(name);
    return r;
  };
  full.rolls.push_back(vehicle(1, "a"));
  // Together with "a" this takes each suffix from _2 to _999. Names are compared without regard to
  // case, so the appended "A" clashes with "a" and finds no free one.
  for (uint16_t k = 2; k <= 999; ++k) full.rolls.push_back(vehicle(k, "a_" + std::to_string(k)));
  one.rolls.push_back(vehicle(1, "A"));
  test::WriteBytes(path1, test::BuildLayout(full));
  test::WriteBytes(path2, test::BuildLayout(one));
  const auto before = test::ReadBytes(path1);
  EXPECT_FALSE(JoinLayoutFiles(JoinFields{path1.string(), path2.string(), true, false}, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{"Interner Fehler 2013!\n"});
  EXPECT_EQ(test::ReadBytes(path1), before);
}

TEST_F(JoinPageTest, SameFileTwiceDirectWithDuplicateRemovalDropsOnlyTheAppendedModels) {
  JoinFields f{path1.string(), path1.string(), true, true};
  ASSERT_TRUE(JoinLayoutFiles(f, messages));
  const AnlageDoc a = LoadOk(path1);
  // A direct join keeps the connector tracks, so 3 + 3 tracks remain. Both appended houses equal
  // an own one and are dropped.
  EXPECT_EQ(a.CountLiveTracks(), 6u);
  EXPECT_EQ(a.CountLiveRolls(), 2u);
  // The layout's own two equal houses are not compared with each other.
  EXPECT_EQ(a.CountLiveImmos(), 2u);
}

TEST_F(JoinPageTest, DuplicatesAreOnlySoughtBetweenOwnAndAppendedModels) {
  test::LayoutSpec s;
  // HAUS is dropped although its case and its length differ from the own house at the same place.
  // The two equal masts are both appended and are not compared with each other, which leaves 2 + 3
  // - 1 = 4 models.
  s.immos = {MakeImmo(1, "HAUS", {500, 300, -100}), MakeImmo(2, "Mast", {9, 9, 0}), MakeImmo(3, "Mast", {9, 9, 0})};
  s.immos[0].length = 1;
  test::WriteBytes(path2, test::BuildLayout(s));
  ASSERT_TRUE(Join(true, true));
  const AnlageDoc a = LoadOk(path1);
  ASSERT_EQ(a.immos.size(), 4u);
  EXPECT_EQ(a.immos[2].name, "Mast");
  EXPECT_EQ(a.immos[3].name, "Mast");
}

TEST_F(JoinPageTest, TooManyTracksIsRefusedAndNothingIsWritten) {
  test::LayoutSpec big;
  // Each layout fits by itself; only the sum of 66000 exceeds what a 16-bit id can number.
  for (uint16_t id = 1; id <= 33000; ++id) big.tracks.push_back(MakeTrack(id, 1, {id, 0, 0}, {id + 1, 0, 0}));
  const auto bytes = test::BuildLayout(big);
  test::WriteBytes(path1, bytes);
  test::WriteBytes(path2, bytes);
  EXPECT_FALSE(Join(true));
  EXPECT_EQ(messages.Warnings(),
            std::vector<std::string>{
                "Zu viele Gleise: die verbundene Anlage hätte 66000 Gleise, höchstens 65535 sind möglich!\n"});
  EXPECT_EQ(test::ReadBytes(path1), bytes);
}

#ifdef __linux__
// A small file system of its own, so that the joined layout does not fit.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : path_(where) {
    fs::create_directory(path_);
    // Mounting usually needs root rights. When it fails the directory is an ordinary one without
    // the size limit, so a test must ask mounted() first.
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    // Detaches even if something still uses the mount. The object has to go before the temporary
    // directory around it is removed, which holds for a local variable in a test of the fixture.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST_F(JoinPageTest, FullDiskFailsAndLeavesTheFirstLayoutIntact) {
  SmallDisk disk(dir / "klein");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs more rights";
  auto layout = [](uint16_t count) {
    test::LayoutSpec s;
    for (uint16_t id = 1; id <= count; ++id) s.tracks.push_back(MakeTrack(id, 1, {id, 0, 0}, {id + 1, 0, 0}));
    return test::BuildLayout(s);
  };
  const fs::path onDisk = disk.path() / "eins.anl";
  const auto bytes = layout(280);  // about 20 kB of the 64 kB
  test::WriteBytes(onDisk, bytes);
  // The joined layout has 840 tracks, about 60 kB. That would fit alone, but not beside the 20 kB
  // of the first layout, which must stay until the new one is completely written.
  test::WriteBytes(path2, layout(560));

  EXPECT_FALSE(JoinLayoutFiles(JoinFields{onDisk.string(), path2.string(), true, false}, messages));
  ASSERT_EQ(messages.Warnings().size(), 1u);
  EXPECT_NE(messages.Warnings()[0].find("voll"), std::string::npos) << messages.Warnings()[0];
  EXPECT_EQ(test::ReadBytes(onDisk), bytes);
  // Only the first layout may be left on the disk, with no partly written file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(disk.path()), fs::directory_iterator()), 1);
}
#endif

}  // namespace
}  // namespace nahtstein
