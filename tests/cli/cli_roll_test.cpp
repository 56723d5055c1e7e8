// nahtstein rollmaterial end to end on the demo layout.
#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "pages/roll_page.h"
#include "support/host_dir.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

using test::RunCli;

// Runs the rollmaterial command on a copy of the demo layout and checks the result in three ways:
// by the printed text, by loading the saved file and looking at single vehicles, and by comparing
// bytes with the page function. SetUp keeps the untouched bytes in original, which serve to prove
// both that a failed or purely showing command wrote nothing and that a changing one did write.
// Run supplies the layout and host folder; Reload sets the host folder itself, because it loads
// inside the test.
class CliRollmaterial : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(test::DemoLayout(), layout);
    original = test::ReadBytes(layout);
  }
  test::CliResult Run(std::vector<std::string> more) {
    std::vector<std::string> a = {"rollmaterial", layout.string(), "--ubek-dir", test::DemoHost().string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(a);
  }
  // Compares names exactly as stored, unlike the command, which ignores case. The reference points
  // into doc, so doc must outlive it; a missing name throws and fails the test.
  const RollRec& Vehicle(const AnlageDoc& doc, const std::string& name) {
    for (const RollRec& r : doc.rolls)
      if (r.name == name) return r;
    throw std::runtime_error("no vehicle " + name);
  }
  AnlageDoc Reload(const std::filesystem::path& p) {
    // The host folder is a setting outside the document, so it is set for this load and cleared
    // again to keep it from reaching later code.
    SetHostInstallDirOption(test::DemoHost().string());
    test::RecordingMessages quiet;
    AnlageDoc doc;
    EXPECT_TRUE(doc.Load(p, quiet));
    SetHostInstallDirOption(std::nullopt);
    return doc;
  }
  test::TempDir dir;
  std::filesystem::path layout = dir / "demo.anl";
  std::vector<uint8_t> original;
};

TEST_F(CliRollmaterial, TurnsTheDemoLocomotiveThroughTheSwitch) {
  const auto r = Run({"--drehen", "--name", "v 100"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Only the locomotive is named, yet two vehicles change: the wagon coupled to it records which
  // side of the locomotive it hangs on, and that side is now the other one.
  EXPECT_EQ(r.out, "Operation ausgeführt.\n2 Fahrzeuge geändert\n");
  const AnlageDoc doc = Reload(layout);
  const RollRec& lok = Vehicle(doc, "V 100");
  EXPECT_EQ(lok.trackId, 54);  // the switch is set to its end 3
  EXPECT_FLOAT_EQ(lok.trackPos, 200);
  EXPECT_EQ(lok.placeFlag, 1);
  EXPECT_EQ(lok.frontId, 0);
  EXPECT_EQ(lok.rearId, 12);
  EXPECT_EQ(Vehicle(doc, "Personenwagen").rearSide, 0);  // side 2 of the locomotive
}

TEST_F(CliRollmaterial, ShowsListsAndExactValues) {
  auto r = Run({"--namen"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "BR 50\nET 420\nGüterwagen\nGüterwagen_2\nPersonenwagen\nV 100\n");
  // Six vehicles give five lines, because both goods wagons use the same file and each file is
  // listed once.
  r = Run({"--rol-dateien"});
  EXPECT_EQ(
      r.out,
      "Dampf\\BR50.rol\nDiesel\\V100.rol\nElektro\\ET420.dll\nWagen\\Gueterwagen.rol\nWagen\\Personenwagen.rol\n");
  r = Run({"--aus-anl-datei", "--name", "V 100"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Rol-Datei: Diesel\\V100.rol\nRadstand: 900\nÜberh. vorne: 150\nÜberh. hinten: 150\nMasse: 60\n"
            "Antrieb: 3000\nBremskraft: 75\nReibung: 0\n");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

TEST_F(CliRollmaterial, GivesThePagesBytes) {
  struct Case {
    std::vector<std::string> args;
    RollFields fields;
  };
  RollFields change;
  change.mode = RollMode::kChangeOne;
  // The page function takes names in Windows-1252, while the command gets them as UTF-8 in the
  // cases below. Equal bytes in the end show that the command converts them.
  change.oldName = "G\xFCterwagen";
  change.newName = "G\xFCterwagen 1";
  change.newRolFile = "Elektro\\ET420.dll";
  // Fields left unset here match the options left out of the command, so both sides must treat a
  // missing value alike. A negative overhang is accepted.
  change.mass = "30", change.wheelbase = "650", change.overhangFront = "-5", change.brakeForce = "12";
  RollFields all;
  all.mode = RollMode::kDeleteAll;
  // Written in lower case although the layout stores Wagen\Gueterwagen.rol, so the match has to
  // ignore case.
  all.oldRolFile = "wagen\\gueterwagen.rol";
  const Case cases[] = {
      {{"--aendern", "--name", "Güterwagen", "--neuer-name", "Güterwagen 1", "--neue-rol-datei", "Elektro\\ET420.dll",
        "--masse", "30", "--radstand", "650", "--ueberhang-vorne", "-5", "--bremskraft", "12"},
       change},
      {{"--alle-loeschen", "--rol-datei", "wagen\\gueterwagen.rol"}, all},
  };
  // Needed by the direct call of the page function below; the command gets the same folder through
  // its own option.
  SetHostInstallDirOption(test::DemoHost().string());
  for (const Case& c : cases) {
    std::filesystem::copy_file(test::DemoLayout(), layout, std::filesystem::copy_options::overwrite_existing);
    const auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::filesystem::path byPage = dir / "seite.anl";
    std::filesystem::copy_file(test::DemoLayout(), byPage, std::filesystem::copy_options::overwrite_existing);
    test::RecordingMessages msgs;
    ASSERT_TRUE(ApplyRollPage(c.fields, byPage.string(), msgs)) << c.args[0];
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), test::ReadBytes(byPage))) << c.args[0];
    // Guards against both sides agreeing merely because neither changed anything.
    EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), original)) << c.args[0];
  }
  SetHostInstallDirOption(std::nullopt);
}

TEST_F(CliRollmaterial, ExactValuesFilledBeforeAChangeKeepWhatWasTyped) {
  // The values of V 100 are filled in first and typed ones win: the mass becomes 80 instead of the
  // stored 60, while wheelbase 900 and drive force 3000 come from the layout.
  const auto r = Run({"--aendern", "--name", "V 100", "--aus-anl-datei", "--masse", "80", "--neuer-name", "V 100 Ost"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const AnlageDoc doc = Reload(layout);
  const RollRec& lok = Vehicle(doc, "V 100 Ost");
  EXPECT_EQ(lok.mass, 80);
  EXPECT_EQ(lok.wheelbase, 900.0f);
  EXPECT_EQ(lok.rolFile, "Diesel\\V100.rol");
  EXPECT_FLOAT_EQ(lok.driveForce, 3000.0f);
}

// Values not given keep each vehicle's own: only the mass of both wagons changes.
TEST_F(CliRollmaterial, ValuesNotGivenKeepEachVehiclesOwn) {
  const auto r = Run({"--alle-aendern", "--rol-datei", "Wagen\\Gueterwagen.rol", "--masse", "40"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Operation ausgeführt.\n2 Fahrzeuge geändert\n");
  // Wheelbase 10 and overhangs 2 and 3 are the wagon's own values; only the mass has become 40.
  const auto shown = Run({"--aus-anl-datei", "--name", "Güterwagen"});
  EXPECT_EQ(shown.out,
            "Rol-Datei: Wagen\\Gueterwagen.rol\nRadstand: 10\nÜberh. vorne: 2\nÜberh. hinten: 3\nMasse: 40\n"
            "Antrieb: 0\nBremskraft: 0\nReibung: 0\n");
}

TEST_F(CliRollmaterial, FailuresAndWrongUsageWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // start of standard error
  };
  // Exit code 1 means the operation itself refused, 2 that the arguments did. A mass of 0 is a
  // readable number and fails with 1, -80 is not accepted as input and fails with 2, and
  // 5000000000 is too large even for 32 bits.
  const Case cases[] = {
      {{"--drehen", "--name", "Niemand"}, 1, "Rollmaterial Niemand nicht gefunden!\n"},
      {{"--aendern", "--name", "V 100", "--masse", "0"}, 1, "Ungültige Angabe: Masse!\n"},
      {{"--name", "V 100"}, 1, "Bitte Operation auswählen!\n"},
      {{"--aendern", "--name", "V 100", "--masse", "-80"}, 2, "Das Feld „Masse“ braucht eine ganze Zahl"},
      {{"--aendern", "--name", "V 100", "--masse", "1", "--reibung", "5000000000"}, 2, "Das Feld „Reibung“"},
      {{"--aendern", "--drehen", "--name", "V 100"}, 2, ""},
      {{"--namen", "--drehen"}, 2, ""},
      {{"--aus-rol-datei", "--neue-rol-datei", "V100.rol"},
       1,
       (test::DemoHost() / "Rollmaterial" / "V100.rol").string() +
           " kann nicht geöffnet werden: Datei nicht gefunden.\n"},
  };
  for (const Case& c : cases) {
    const auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
    // Only the start is compared, so a case can pin the decisive words and leave the rest of the
    // message open.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[0];
    // Checked after each case because the layout is not copied again in between, so a stray write
    // is blamed on the case that made it.
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original)) << c.args[0];
  }
}

}  // namespace
}  // namespace nahtstein
