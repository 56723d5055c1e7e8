/*
 * Tests the page that renames vehicles and changes their data. ToRollParams turns the typed texts
 * into numbers and names the field it refuses; ApplyRollPage does this first, then loads the
 * layout, changes it and writes it back. The fields can be filled from two sources:
 * ExactValuesFromLayout reads a vehicle of the layout, FillFromRolFile a model file in the host's
 * folder. The host folder is a process-wide option, so a test that sets it has to clear it again
 * at its end.
 */
#include "pages/roll_page.h"

#include <fstream>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "support/host_dir.h"
#include "support/paths.h"
#include "testkit/demo_files.h"
#include "testkit/env.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/rol_builder.h"
#include "testkit/same_bytes.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::RawRoll;
using test::RecordingMessages;
using W = std::vector<std::string>;

TEST(RollPage, NumbersThatDoNotFitTheirFieldAreRefusedByName) {
  struct Case {
    std::string RollFields::*field;
    std::string text;
    const char* refused;  // nullptr: taken
  };
  const char* kWheelbase = "Das Feld „Radstand“ braucht eine ganze Zahl von 0 bis 4294967295.";
  const char* kFront = "Das Feld „Überh. vorne“ braucht eine ganze Zahl von -2147483648 bis 2147483647.";
  const char* kMass = "Das Feld „Masse“ braucht eine ganze Zahl von 0 bis 2147483647.";
  const Case cases[] = {
      {&RollFields::wheelbase, "4294967295", nullptr},
      {&RollFields::wheelbase, " +12\t", nullptr},
      {&RollFields::wheelbase, "4294967296", kWheelbase},
      {&RollFields::wheelbase, "-1", kWheelbase},
      {&RollFields::wheelbase, "12abc", kWheelbase},
      {&RollFields::wheelbase, "1.5", kWheelbase},
      {&RollFields::wheelbase, " ", kWheelbase},
      {&RollFields::wheelbase, "99999999999999999999", kWheelbase},
      {&RollFields::overhangFront, "-2147483648", nullptr},
      {&RollFields::overhangFront, "-2147483649", kFront},
      {&RollFields::overhangFront, "- 3", kFront},
      {&RollFields::mass, "2147483647", nullptr},
      {&RollFields::mass, "2147483648", kMass},
  };
  for (const Case& c : cases) {
    RollFields f;
    f.*c.field = c.text;
    f.friction = "x";  // the last field: only reported when all before it are fine
    RecordingMessages msgs;
    // False for every case: if the number under test is taken, the conversion runs on to the bad
    // friction text, and that single warning proves the number was accepted.
    EXPECT_FALSE(ToRollParams(f, msgs));
    const std::string expected =
        c.refused ? c.refused : "Das Feld „Reibung“ braucht eine ganze Zahl von 0 bis 4294967295.";
    EXPECT_EQ(msgs.Warnings(), W{expected}) << c.text;
  }
  RollFields f;
  f.wheelbase = "4294967295", f.overhangFront = "-3", f.overhangRear = "+7", f.mass = "40";
  f.driveForce = "1", f.brakeForce = "2", f.friction = "3";
  RecordingMessages msgs;
  const auto p = ToRollParams(f, msgs);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->wheelbase, 4294967295u);
  EXPECT_EQ(p->overhangFront, -3);
  EXPECT_EQ(p->overhangRear, 7);
  EXPECT_EQ(p->mass, 40);
  EXPECT_EQ(p->friction, 3u);

  // An empty field is not given: a change keeps each vehicle's own value.
  const auto empty = ToRollParams(RollFields{}, msgs);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->wheelbase || empty->overhangFront || empty->overhangRear || empty->mass || empty->driveForce ||
               empty->brakeForce || empty->friction);
  EXPECT_TRUE(msgs.all.empty());
}

// Gives each test a fresh layout file and a host folder with one data sheet; original_ keeps the
// bytes for the tests that expect no change.
class RollPageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path sheets = host_ / "rollmaterial" / PathFromUtf8("Datenblätter");
    std::filesystem::create_directories(sheets);
    // The sheet that belongs to the model file Neu.dll: its ZusLen=3 is what gives the changed
    // vehicle three zero bytes of extraData.
    std::ofstream(sheets / "Neu.txt") << "[Ubek]\r\nZusLen=3\r\n";
    SetHostInstallDirOption(host_.path().string() + "/");
    test::WriteBytes(path_, Layout());
    original_ = test::ReadBytes(path_);
  }
  // The option outlives the fixture, so without this the next test would still look into this
  // test's host folder.
  void TearDown() override { SetHostInstallDirOption(std::nullopt); }

  // One track with four vehicles. The second and third differ only in id and letter case, in name
  // and model file alike, and the alphabetically first one comes last; the list test relies on
  // both.
  static std::vector<uint8_t> Layout() {
    test::LayoutSpec s;
    s.tracks = {test::MakeTrack(1, 1, {0, 0, 0}, {2000, 0, 0})};
    RawRoll a;
    a.id = 1, a.name = "Lok", a.rolFile = "Dampf\\BR50.rol";
    a.wheelbase = 12.5f, a.overhangFront = -2.5f, a.totalLength = 20;  // rear 10
    // The expected forces scale with the mass: 100 * 0.0035 * 10 = 3.5 for the brake and 100 *
    // -0.5 * 100 = -5000 for the drive.
    a.mass = 100, a.brakePerMass = 0.0035f, a.drivePerMass = -0.5f;    // brake 3.5 -> 4, drive -5000
    a.trackId = 1, a.trackPos = 500;
    RawRoll b;
    b.id = 2, b.name = "wagen", b.rolFile = "WAGEN.ROL", b.trackId = 1, b.trackPos = 100;
    RawRoll c = b;
    c.id = 3, c.name = "Wagen", c.rolFile = "wagen.rol";
    RawRoll d = b;
    d.id = 4, d.name = "Abteilwagen", d.rolFile = "Abteil.rol";
    s.rolls = {a, b, c, d};
    return test::BuildLayout(s);
  }

  // Uses its own recorder, so msgs_ holds only what the page said. EXPECT and not ASSERT, because
  // a fatal assertion cannot stand in a function that returns a value.
  AnlageDoc Reload() {
    RecordingMessages quiet;
    AnlageDoc doc;
    EXPECT_TRUE(doc.Load(path_, quiet));
    return doc;
  }

  // dir_ has to stay above path_: members are initialised in the order of their declaration, and
  // path_ is built from dir_.
  test::TempDir dir_, host_;
  std::filesystem::path path_ = dir_ / "anlage.anl";
  std::vector<uint8_t> original_;
  RecordingMessages msgs_;
};

// 12.5 becomes 13 and -2.5 becomes -3. "LOK" finds the vehicle "Lok", yet the typed old and new
// names stay as they were; only the values and model files are filled in, and the layout file is
// not touched.
TEST_F(RollPageFile, ExactValuesFromTheLayoutRoundHalfAwayAndShowNegativesAsThey) {
  RollFields f;
  f.oldName = "LOK";
  f.newName = "Neu";
  ASSERT_TRUE(ExactValuesFromLayout(f, path_.string(), msgs_));
  EXPECT_EQ(f.wheelbase, "13");
  EXPECT_EQ(f.overhangFront, "-3");
  EXPECT_EQ(f.overhangRear, "10");
  EXPECT_EQ(f.mass, "100");
  EXPECT_EQ(f.brakeForce, "4");
  EXPECT_EQ(f.driveForce, "-5000");  // an unsigned field shows the negative number
  EXPECT_EQ(f.friction, "0");
  EXPECT_EQ(f.oldRolFile, "Dampf\\BR50.rol");
  EXPECT_EQ(f.newRolFile, "Dampf\\BR50.rol");
  EXPECT_EQ(f.oldName, "LOK");
  EXPECT_EQ(f.newName, "Neu");
  EXPECT_TRUE(msgs_.all.empty());
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(path_), original_));

  // Applied as they stand, the negative number is refused by its field's name.
  f.mode = RollMode::kChangeOne;
  EXPECT_FALSE(ApplyRollPage(f, path_.string(), msgs_));
  EXPECT_EQ(msgs_.Warnings(), W{"Das Feld „Antrieb“ braucht eine ganze Zahl von 0 bis 4294967295."});

  RollFields missing;
  missing.oldName = "Niemand";
  const RollFields before = missing;
  msgs_.clear();
  EXPECT_FALSE(ExactValuesFromLayout(missing, path_.string(), msgs_));
  EXPECT_EQ(msgs_.Warnings(), W{"Rollmaterial Niemand nicht gefunden!"});
  EXPECT_EQ(missing, before);
}

TEST_F(RollPageFile, ChangeWritesTheLayoutAndFailuresWriteNothing) {
  RollFields f;
  f.mode = RollMode::kChangeOne;
  f.oldName = "lok";
  f.newName = "V 100";
  f.newRolFile = "Neu.dll";
  f.mass = "80";
  f.wheelbase = "900";
  ASSERT_TRUE(ApplyRollPage(f, path_.string(), msgs_));
  EXPECT_TRUE(msgs_.all.empty());
  AnlageDoc doc = Reload();
  EXPECT_EQ(doc.rolls[0].name, "V 100");
  EXPECT_EQ(doc.rolls[0].rolFile, "Neu.dll");
  EXPECT_EQ(doc.rolls[0].extraData, (std::vector<uint8_t>{0, 0, 0}));  // from the host's data sheet
  EXPECT_EQ(doc.rolls[0].wheelbase, 900.0f);
  EXPECT_EQ(doc.rolls[0].mass, 80);

  const std::vector<uint8_t> changed = test::ReadBytes(path_);
  struct Case {
    RollFields fields;
    std::vector<std::string> warnings;
  };
  RollFields badNumber = f;
  badNumber.brakeForce = "-1";
  // The vehicle is called "V 100" by now, so a case that gets as far as the layout must look for
  // that name. badNumber can keep the old one, since its number is refused before the load.
  RollFields taken = f;
  taken.oldName = "V 100";
  taken.newName = "WAGEN";
  RollFields longName = f;
  longName.oldName = "V 100";
  longName.newName = std::string(256, 'x');
  for (const auto& [fields, warning] :
       {std::pair{badNumber, std::string("Das Feld „Bremskraft“ braucht eine ganze Zahl von 0 bis 4294967295.")},
        {taken, std::string("Rollmaterial WAGEN schon vorhanden!")},
        {longName, std::string("Der neue Name ist zu lang: 256 Bytes, höchstens 255!")}}) {
    msgs_.clear();
    EXPECT_FALSE(ApplyRollPage(fields, path_.string(), msgs_));
    EXPECT_EQ(msgs_.Warnings(), W{warning});
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(path_), changed));
  }
  // A refused number comes before the load: a missing layout is not even opened.
  msgs_.clear();
  EXPECT_FALSE(ApplyRollPage(badNumber, (dir_ / "fehlt.anl").string(), msgs_));
  EXPECT_EQ(msgs_.all.size(), 1u);
}

// A value field left empty keeps each changed vehicle's own value; only the typed one
// changes, for one vehicle and for all of one model file.
TEST_F(RollPageFile, EmptyValueFieldsKeepEachVehiclesOwnValues) {
  const AnlageDoc before = Reload();
  for (RollMode mode : {RollMode::kChangeOne, RollMode::kChangeAll}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Each mode starts from the original file; otherwise the second pass would find the friction
    // of 7 already written by the first.
    test::WriteBytes(path_, original_);
    RollFields f;
    f.mode = mode;
    // The old name serves the change of one vehicle, the old model file the change of all that use
    // it, so one set of fields fits both modes.
    f.oldName = "Lok";
    f.oldRolFile = "Dampf\\BR50.rol";
    f.friction = "7";
    ASSERT_TRUE(ApplyRollPage(f, path_.string(), msgs_)) << (msgs_.all.empty() ? "" : msgs_.all[0].text);
    const AnlageDoc after = Reload();
    const RollRec& a = after.rolls[0];
    const RollRec& b = before.rolls[0];
    EXPECT_EQ(a.friction, 7.0f);
    // Compared in the document and not in the page's rounded form: the wheelbase has to stay 12.5,
    // not become the 13 that the page would show.
    EXPECT_EQ(a.mass, b.mass);
    EXPECT_EQ(a.wheelbase, b.wheelbase);
    EXPECT_EQ(a.overhangFront, b.overhangFront);
    EXPECT_EQ(a.overhangRear, b.overhangRear);
    EXPECT_EQ(a.driveForce, b.driveForce);
    EXPECT_EQ(a.brakeForce, b.brakeForce);
  }
}

TEST_F(RollPageFile, ChangeAllWithAnUnusedFileWritesTheLayoutUnchanged) {
  RollFields f;
  f.mode = RollMode::kChangeAll;
  f.oldRolFile = "Niemand.rol";
  f.mass = "1";
  ASSERT_TRUE(ApplyRollPage(f, path_.string(), msgs_));
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(path_), original_));
}

TEST_F(RollPageFile, ListsAreSortedAndModelFilesListedOnceIgnoringCase) {
  // Letter case does not count for the order, so "wagen" and "Wagen" stand as they do in the
  // layout; both are listed, being separate vehicles.
  EXPECT_EQ(FillNameList(path_.string(), msgs_), (W{"Abteilwagen", "Lok", "wagen", "Wagen"}));
  // Here the two spellings are one file, listed the way the first vehicle that uses it spells it.
  EXPECT_EQ(FillRolFileList(path_.string(), msgs_), (W{"Abteil.rol", "Dampf\\BR50.rol", "WAGEN.ROL"}));
  EXPECT_TRUE(msgs_.all.empty());
  const std::string missing = (dir_ / "fehlt.anl").string();
  EXPECT_FALSE(FillNameList(missing, msgs_));
  EXPECT_EQ(msgs_.Warnings().back(), "Anlage " + missing + " nicht OK!");
}

TEST_F(RollPageFile, BrowsingStartsInTheHostsFolderAndKeepsOnlyTheFileName) {
  RollFields f;
  // With no old model file the browsing starts with a pattern; with one, its subfolder is dropped
  // and the start is BR50.rol directly in the rolling-stock folder.
  EXPECT_EQ(RolFileBrowseStart(f, msgs_), (host_.path() / "rollmaterial" / "*.rol").string());
  f.oldRolFile = "Dampf\\BR50.rol";
  EXPECT_EQ(RolFileBrowseStart(f, msgs_), (host_.path() / "rollmaterial" / "BR50.rol").string());
  ASSERT_TRUE(TakeChosenRolFile(f, "/anderswo/Loks/V 100.rol", msgs_));
  EXPECT_EQ(f.newRolFile, "V 100.rol");
  // The chosen path arrives as UTF-8 while the field holds Windows-1252: the two bytes C3 BC
  // become FC.
  ASSERT_TRUE(TakeChosenRolFile(f, "/anderswo/G\xC3\xBCter.rol", msgs_));
  EXPECT_EQ(f.newRolFile, "G\xFCter.rol");
  EXPECT_TRUE(msgs_.all.empty());

  SetHostInstallDirOption(std::nullopt);
  test::SetEnv("UBEK_DIR", nullptr);
  EXPECT_FALSE(RolFileBrowseStart(f, msgs_));
  EXPECT_EQ(msgs_.Warnings(), W{std::string("UBEK nicht richtig installiert!\n") + std::string(kHostDirHint)});
}

TEST(RollPage, ValuesFromTheRolFileOfTheNewFileTextElseTheOldOne) {
  SetHostInstallDirOption(test::DemoHost().string());
  RollFields f;
  f.oldRolFile = "Dampf\\BR50.rol";
  f.newRolFile = "";
  f.oldName = "BR 50";
  RecordingMessages msgs;
  ASSERT_TRUE(FillFromRolFile(f, msgs));
  EXPECT_TRUE(msgs.all.empty());
  EXPECT_EQ((W{f.wheelbase, f.overhangFront, f.overhangRear, f.mass, f.driveForce, f.brakeForce, f.friction}),
            (W{"1250", "175", "160", "100", "5000", "250", "20"}));
  EXPECT_EQ(f.oldName, "BR 50");

  // The new file text wins; a file that is not there changes nothing.
  f.newRolFile = "Dampf\\Fehlt.rol";
  const RollFields before = f;
  // The old file is there, yet it is no substitute: the new text decides alone as soon as it is
  // not empty.
  EXPECT_FALSE(FillFromRolFile(f, msgs));
  ASSERT_EQ(msgs.Warnings().size(), 1u);
  EXPECT_TRUE(msgs.Warnings()[0].ends_with("Fehlt.rol kann nicht geöffnet werden: Datei nicht gefunden.\n"))
      << msgs.Warnings()[0];
  EXPECT_EQ(f, before);
  SetHostInstallDirOption(std::nullopt);
}

// Only a rolling-stock file read completely gives values; what is wrong with one is told
// in the reader's words, and bytes after its data block are told although the values are
// taken.
TEST(RollPage, ValuesFromARolFileAndWhatIsWrongWithIt) {
  test::TempDir host;
  // Written with a capital here and without one in RollPageFile; the expected paths in both keep
  // the spelling on disk.
  const auto folder = host / "Rollmaterial";
  const auto lok = folder / "Dampf" / "Lok.rol";
  std::filesystem::create_directories(lok.parent_path());
  test::RolSpec spec;
  spec.models[0].parts = {test::MakePart(3, {.triangles = {{0, 1, 2}}}, 2)};
  spec.models[1].parts = {test::MakePart(1, {.points = {0}}, 1)};
  spec.data.wheelbase = 1250, spec.data.overhangFront = 175, spec.data.overhangRear = 160, spec.data.mass = 40;
  spec.data.brakeCoef = 0.125f, spec.data.driveCoef = 0.5f, spec.data.frictionCoef = 0.0125f;
  const std::vector<uint8_t> good = test::BuildRol(spec).bytes;
  // One copy gets a byte appended, the other a byte changed near its start: the first is taken
  // with a warning, the second refused.
  std::vector<uint8_t> longer = good, broken = good;
  longer.push_back(0x2A);
  broken[2] = 1;
  SetHostInstallDirOption(host.path().string());
  struct Case {
    const char* what;
    const std::vector<uint8_t>& file;
    std::string newRolFile, oldRolFile;
    bool taken;
    W warnings;  // the first ones
  };
  const Case cases[] = {
      {"complete", good, "Dampf\\Lok.rol", "", true, {}},
      {"a byte after the data block", longer, "", "Dampf\\Lok.rol", true, {"EOF not found: " + lok.string() + "!\n"}},
      {"inconsistent", broken, "Dampf\\Lok.rol", "", false, {"Formatfehler 1 in Lok!\n"}},
      {"missing",
       good,
       "Dampf\\Fehlt.rol",
       "Dampf\\Lok.rol",
       false,
       {(folder / "Dampf" / "Fehlt.rol").string() + " kann nicht geöffnet werden: Datei nicht gefunden.\n"}},
      // Both names empty: the path names the folder itself, which is no file.
      {"no name", good, "", "", false, {folder.string() + " kann nicht geöffnet werden: das ist ein Ordner.\n"}},
      {"a folder",
       good,
       "Dampf",
       "",
       false,
       {(folder / "Dampf").string() + " kann nicht geöffnet werden: das ist ein Ordner.\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes to the same Lok.rol, so "missing", "no name" and "a folder" are refused
    // although a good file is there.
    test::WriteBytes(lok, c.file);
    RollFields f;
    f.newRolFile = c.newRolFile, f.oldRolFile = c.oldRolFile;
    RecordingMessages msgs;
    EXPECT_EQ(FillFromRolFile(f, msgs), c.taken);
    EXPECT_EQ(f.mass, c.taken ? "40" : RollFields{}.mass);  // unchanged when nothing is taken
    if (c.taken) {
      // The forces are 40 * 0.5 * 100 = 2000 for the drive, 40 * 0.125 * 10 = 50 for the brake and
      // 40 * 0.0125 * 10 = 5 for the friction.
      EXPECT_EQ((W{f.wheelbase, f.driveForce, f.brakeForce, f.friction}), (W{"1250", "2000", "50", "5"}));
    }
    const W warnings = msgs.Warnings();
    // Guards the iterator range below, which would run past the end of a shorter list.
    ASSERT_GE(warnings.size(), c.warnings.size());
    // A refused file may bring further warnings after the listed ones; a taken one may not.
    if (c.taken) {
      EXPECT_EQ(warnings.size(), c.warnings.size());
    }
    EXPECT_EQ(W(warnings.begin(), warnings.begin() + static_cast<ptrdiff_t>(c.warnings.size())), c.warnings);
  }

  SetHostInstallDirOption(std::nullopt);
  test::SetEnv("UBEK_DIR", nullptr);
  RollFields f;
  f.newRolFile = "Dampf\\Lok.rol";
  RecordingMessages msgs;
  EXPECT_FALSE(FillFromRolFile(f, msgs));
  EXPECT_EQ(msgs.Warnings(), W{std::string("UBEK nicht richtig installiert!\n") + std::string(kHostDirHint)});
}

}  // namespace
}  // namespace nahtstein
