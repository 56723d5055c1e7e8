// The Rollmaterial page of the Windows sheet, on a copy of the demo layout.
#include <string>
#include <vector>

#include "pages/roll_page.h"
#include "support/host_dir.h"
#include "support/paths.h"
#include "support/text.h"
#include "testkit/demo_files.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// Drives the vehicle page through its real controls and compares the result with the page
// functions called directly. The fixture loads the demo layout and reads its vehicle names; the
// tests then type, click and apply. For a change, the same input goes to ApplyRollPage on a copy
// of the original bytes, and both files must match byte for byte. Messages of the window land in
// messages_, those of the direct calls in a local recorder, so that exact checks of messages_ see
// the window alone.
constexpr int kModeIds[] = {IDC_ROLL_AENDERN, IDC_ROLL_ALLE_AENDERN, IDC_ROLL_LOESCHEN, IDC_ROLL_ALLE_LOESCHEN,
                            IDC_ROLL_DREHEN};
// Paired with kModeIds by position: one index walks both arrays, so a mode added or moved in one
// has to be added or moved in the other.
constexpr RollMode kModes[] = {RollMode::kChangeOne, RollMode::kChangeAll, RollMode::kDeleteOne, RollMode::kDeleteAll,
                               RollMode::kTurn};

class RollSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    // The demo layout's vehicles need the demo host folder to load.
    SetHostInstallDirOption(Utf8FromPath(DemoHost()) + "\\");
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(ReadBytes(SourceDir() / "examples" / "demo.anl"));
    // Without bytes the later comparisons with original_ would say nothing, so the setup stops
    // here.
    ASSERT_FALSE(original_.empty());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Rollmaterial"));
    RecordingMessages quiet;
    const std::optional<std::vector<std::string>> names = FillNameList(layout_.string(), quiet);
    ASSERT_TRUE(names.has_value()) << (quiet.Warnings().empty() ? "" : quiet.Warnings()[0]);
    names_ = *names;
    ASSERT_FALSE(names_.empty());
  }
  // Resets the host option, which is not part of the fixture and would otherwise stay set for the
  // tests that follow.
  void TearDown() override {
    WinSheetTest::TearDown();
    SetHostInstallDirOption(std::nullopt);
  }
  // The vehicle names as FillNameList gives them, in CP1252; convert them to UTF-8 before they go
  // into a control or are compared with its text.
  std::vector<std::string> names_;
};

TEST_F(RollSheetTest, NoModeAsksForOneAndEachModeEnablesItsControls) {
  for (int id : kModeIds) EXPECT_FALSE(Checked(id)) << id;
  EXPECT_EQ(Text(IDC_ROLL_MASSE), "");  // empty value fields keep each vehicle's own values
  EXPECT_EQ(Text(IDC_ROLL_LEER_HINWEIS), "Wertefelder: leer = unverändert");
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kChoice, "Bitte Operation auswählen!"}}));
  EXPECT_EQ(ReadBytes(layout_), original_);

  for (size_t i = 0; i < std::size(kModeIds); ++i) {
    SCOPED_TRACE(i);
    Click(kModeIds[i]);
    // The expected states come from RollControlsEnabled, so this checks that the window follows
    // that table, not that the table itself is right.
    const RollEnabling e = RollControlsEnabled(kModes[i]);
    EXPECT_EQ(Enabled(IDC_ROLL_ALT_NAME), e.oldName);
    EXPECT_EQ(Enabled(IDC_ROLL_NEU_NAME), e.newName);
    EXPECT_EQ(Enabled(IDC_ROLL_ALT_ROL), e.oldRolFile);
    EXPECT_EQ(Enabled(IDC_ROLL_NEU_ROL), e.newRolFile);
    EXPECT_EQ(Enabled(IDC_ROLL_NEU_ROL_BROWSE), e.browse);
  }

  // The name list fills when it opens.
  SetText(IDC_ROLL_ALT_NAME, L"xyz");
  // Opening the list must fill it with every name while the typed text, which is none of them,
  // stays in the field.
  SendMessageW(Control(IDC_ROLL_ALT_NAME), CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(Control(IDC_ROLL_ALT_NAME), CB_SHOWDROPDOWN, FALSE, 0);
  Pump();
  EXPECT_EQ(static_cast<size_t>(SendMessageW(Control(IDC_ROLL_ALT_NAME), CB_GETCOUNT, 0, 0)), names_.size());
  EXPECT_EQ(Text(IDC_ROLL_ALT_NAME), "xyz");
}

TEST_F(RollSheetTest, TheLengthsShowTheirUnitBesideTheField) {
  // Radstand and the overhangs are in the layout's units, centimetres.
  for (int id : {IDC_ROLL_RADSTAND, IDC_ROLL_VORNE, IDC_ROLL_HINTEN}) {
    // The next window in z-order, so the unit text has to stand directly after its field; a
    // control put between them would be taken for the unit.
    HWND unit = GetWindow(Control(id), GW_HWNDNEXT);
    ASSERT_NE(unit, nullptr) << id;
    EXPECT_EQ(win::WindowTextUtf8(unit), "cm") << id;
    RECT f, u;
    GetWindowRect(Control(id), &f);
    GetWindowRect(unit, &u);
    EXPECT_GE(u.left, f.right) << id;
    // Two spans overlap when each starts before the other ends. A field from 100 to 112 and a text
    // from 102 to 110 pass, as 102 < 112 and 100 < 110; a text starting at 112 fails.
    EXPECT_TRUE(u.top < f.bottom && f.top < u.bottom) << id << ": in the field's row";
  }
}

TEST_F(RollSheetTest, ExactValuesThenChangeAndTurnGiveTheBytesOfThePageFunction) {
  SetText(IDC_ROLL_ALT_NAME, win::Wide(Cp1252ToUtf8(names_[0])));
  Click(IDC_ROLL_AUS_ANL);
  RollFields expected;
  expected.oldName = names_[0];
  RecordingMessages quiet;
  // Fills the other fields of expected from the vehicle named in oldName, the same lookup the
  // button has just done for the window.
  ASSERT_TRUE(ExactValuesFromLayout(expected, layout_.string(), quiet));
  EXPECT_EQ(Text(IDC_ROLL_MASSE), expected.mass);
  EXPECT_EQ(Text(IDC_ROLL_RADSTAND), expected.wheelbase);
  EXPECT_EQ(Text(IDC_ROLL_ALT_ROL), Cp1252ToUtf8(expected.oldRolFile));
  EXPECT_TRUE(messages_.all.empty());

  const struct {
    int id;
    RollMode mode;
    const char* report;
  } cases[] = {{IDC_ROLL_AENDERN, RollMode::kChangeOne, "1 Fahrzeug geändert"},
               {IDC_ROLL_DREHEN, RollMode::kTurn, "2 Fahrzeuge geändert"}};
  SetText(IDC_ROLL_MASSE, L"12345");
  // Keeps expected in step with the field typed above; otherwise the direct call would write the
  // old mass and the bytes would differ.
  expected.mass = "12345";
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Each mode starts from the original bytes again, as the copy below does; without this Drehen
    // would work on the file Ändern had already changed.
    UseLayout(original_);
    messages_.clear();
    Click(c.id);
    Click(IDC_APPLY);
    EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kInfo, Done(c.report)}}));
    RollFields f = expected;
    f.mode = c.mode;
    const auto copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    ASSERT_TRUE(ApplyRollPage(f, copy.string(), quiet));
    EXPECT_EQ(ReadBytes(layout_), ReadBytes(copy));
    EXPECT_NE(ReadBytes(layout_), original_);
  }

  // A value the field cannot hold: its warning, nothing written.
  UseLayout(original_);
  messages_.clear();
  SetText(IDC_ROLL_RADSTAND, L"-1");
  // OK instead of Übernehmen, since only OK could end the program: the refused value must keep the
  // window open.
  Click(IDOK);
  EXPECT_EQ(messages_.Warnings().size(), 1u);
  EXPECT_EQ(programEnds_, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

// "Alle ändern" with only "Masse:" typed changes the mass of every vehicle of that file and
// keeps all their other values: the bytes of the page function with only the mass given.
TEST_F(RollSheetTest, AlleAendernWithOnlyTheMassKeepsTheOtherValues) {
  Click(IDC_ROLL_ALLE_AENDERN);
  SetText(IDC_ROLL_ALT_ROL, L"Wagen\\Gueterwagen.rol");
  SetText(IDC_ROLL_MASSE, L"40");
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kInfo, Done("2 Fahrzeuge geändert")}}));
  // The fields left empty here match the empty ones in the window, and empty means that each
  // vehicle keeps its own value.
  RollFields f;
  f.mode = RollMode::kChangeAll;
  f.oldRolFile = "Wagen\\Gueterwagen.rol";
  f.mass = "40";
  const auto copy = dir_ / "copy.anl";
  WriteBytes(copy, original_);
  RecordingMessages quiet;
  ASSERT_TRUE(ApplyRollPage(f, copy.string(), quiet));
  EXPECT_EQ(ReadBytes(layout_), ReadBytes(copy));
  // The wagons keep their wheelbase: the exact values show it as before.
  RollFields shown;
  // FC is ü in CP1252. The escape ends there because t is no hex digit.
  shown.oldName = "G\xFCterwagen_2";
  ASSERT_TRUE(ExactValuesFromLayout(shown, layout_.string(), quiet));
  EXPECT_EQ(shown.mass, "40");
  EXPECT_EQ(shown.wheelbase, "10");
  EXPECT_EQ(shown.overhangRear, "3");
}

TEST_F(RollSheetTest, DurchsuchenStartsInTheHostsFolderAndTakesTheFileName) {
  // One answer for each click below: a chosen file, then a cancelled dialog.
  files_.answers = {Utf8FromPath(dir_.path() / PathFromUtf8("G\u00fcter.rol")), std::nullopt};
  Click(IDC_ROLL_NEU_ROL_BROWSE);
  ASSERT_EQ(files_.requests.size(), 1u);
  RecordingMessages quiet;
  // The page's fields are still empty at this point, so the start folder must equal the one for an
  // empty RollFields.
  EXPECT_EQ(files_.requests[0].initialPath, *RolFileBrowseStart(RollFields{}, quiet));
  EXPECT_EQ(files_.requests[0].defaultExt, L"rol");
  EXPECT_EQ(Text(IDC_ROLL_NEU_ROL), "G\u00fcter.rol");
  Click(IDC_ROLL_NEU_ROL_BROWSE);
  // Cancelling leaves the name from the first click in place.
  EXPECT_EQ(Text(IDC_ROLL_NEU_ROL), "G\u00fcter.rol");
  EXPECT_TRUE(messages_.all.empty());
}

}  // namespace
}  // namespace nahtstein::test
