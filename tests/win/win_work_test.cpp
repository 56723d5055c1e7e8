// The Bearbeiten page of the Windows sheet.
#include <string>
#include <vector>

#include "pages/edit_page.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// Marker 1 -> 2 -> 3 -> marker 4, styles 0 and 7.
std::vector<uint8_t> StrandLayout() {
  LayoutSpec s;
  // The end points of neighbours coincide: marker 1 ends at x = 0 where track 2 begins, track 2
  // meets track 3 at 1000, and marker 4 starts at 2000.
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec a = MakeTrack(2, 1, {0, 0, 0}, {1000, 0, 0});
  GleisRec b = MakeTrack(3, 1, {1000, 0, 0}, {2000, 0, 0});
  GleisRec m2 = MakeMarker(4, 2, {2000, 0, 0}, {2100, 0, 0});
  b.style = 7;
  // Connects end 2 of each record to end 1 of the next. This has to happen before the list below
  // is filled, since it takes copies.
  Connect(m1, 2, a, 1);
  Connect(a, 2, b, 1);
  Connect(b, 2, m2, 1);
  s.tracks = {m1, a, b, m2};
  return BuildLayout(s);
}

class WorkSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(StrandLayout());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Bearbeiten"));
  }
  // Runs the page function on a fresh copy of original_ with the marker definition from state_,
  // the same state the sheet works on.
  std::vector<uint8_t> WorkedByLibrary(const WorkFields& fields) {
    const auto copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyWorkPage(fields, state_.markerSpec, copy.string(), quiet));
    return ReadBytes(copy);
  }
};

TEST_F(WorkSheetTest, StartsWithNoModeChosenAndItsLists) {
  EXPECT_EQ(Text(IDC_WORK_ABSTAND), "0");
  for (int id : {IDC_WORK_MODE_NOTHING, IDC_WORK_MODE_WHOLE, IDC_WORK_MODE_MARKERS}) EXPECT_FALSE(Checked(id)) << id;
  EXPECT_EQ(Items(IDC_WORK_MARKER_ACTION), (std::vector<std::string>{"Beibehalten", "Löschen", "Umwandeln"}));
  // CB_ERR means that no entry is selected, not even the first.
  EXPECT_EQ(SendMessageW(Control(IDC_WORK_MARKER_ACTION), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(IDC_MARKER_DEF), "Marker de&f. ");
  std::vector<std::string> target;
  for (const std::string& item : TargetStyleItems(BuildTrackStyleList(std::nullopt))) target.push_back(item);
  EXPECT_EQ(Items(IDC_WORK_TARGET), target);

  // The free style list fills from the layout when it opens; what is typed stays.
  EXPECT_TRUE(Items(IDC_WORK_STYLE_COMBO).empty());
  SetText(IDC_WORK_STYLE_COMBO, L"7");
  // Opening the list by message makes the combo box notify its parent, and that is when the list
  // is filled. The 7 is typed beforehand to show that filling does not erase it.
  SendMessageW(Control(IDC_WORK_STYLE_COMBO), CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(Control(IDC_WORK_STYLE_COMBO), CB_SHOWDROPDOWN, FALSE, 0);
  Pump();
  RecordingMessages quiet;
  EXPECT_EQ(Items(IDC_WORK_STYLE_COMBO), *StylesInLayout(layout_.string(), quiet));
  // Two empty lists would also be equal, so the comparison alone would not show that anything was
  // filled in.
  EXPECT_FALSE(Items(IDC_WORK_STYLE_COMBO).empty());
  EXPECT_EQ(Text(IDC_WORK_STYLE_COMBO), "7");
  EXPECT_TRUE(messages_.all.empty());
}

TEST_F(WorkSheetTest, ApplyGivesTheBytesOfThePageFunction) {
  struct Case {
    std::vector<int> clicks;
    std::vector<std::pair<int, std::wstring>> texts;
    int markerAction;
    WorkFields fields;
  };
  // Each WorkFields describes the same input as the clicks and texts of its case. styleMode 1 goes
  // with the mode "whole", and markerAction 1 is the second list entry, "Löschen".
  WorkFields ramp;
  ramp.rampe = true;
  ramp.z1 = "1";
  ramp.z2 = "2.5";
  WorkFields style;
  style.styleBoxes[0] = true;
  style.customStyle = true;
  style.customStyleText = "7";
  style.targetStyleText = "3";
  style.styleMode = 1;
  WorkFields parallel;
  parallel.parallelgleis = true;
  parallel.abstand = "4";
  parallel.markerAction = 1;
  const std::vector<Case> cases = {
      {{}, {}, -1, WorkFields{}},
      {{IDC_WORK_RAMPE}, {{IDC_WORK_Z1, L"1"}, {IDC_WORK_Z2, L"2.5"}}, -1, ramp},
      {{IDC_WORK_STYLE_GLEISE, IDC_WORK_STYLE_CUSTOM, IDC_WORK_MODE_WHOLE},
       {{IDC_WORK_STYLE_COMBO, L"7"}, {IDC_WORK_TARGET, L"3"}},
       -1,
       style},
      {{IDC_WORK_PARALLEL}, {{IDC_WORK_ABSTAND, L"4"}}, 1, parallel},
  };
  // Ordered like cases and read with the same index, so a new case needs its report at the same
  // position.
  const char* const reports[] = {"Keine Änderung.", "2 Gleise geändert", "4 Gleise geändert",
                                 "2 Gleise hinzugefügt; 1 Gleis gelöscht"};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // A fresh sheet for each case: the fields persist while it runs.
    sheet_.reset();
    // Calls the base version, which builds the sheet but leaves the layout alone. Until ShowPage
    // has run, page_ still holds a window of the destroyed sheet.
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Bearbeiten"));
    UseLayout(original_);
    messages_.clear();
    for (int id : c.clicks) Click(id);
    for (const auto& [id, text] : c.texts) SetText(id, text);
    // An index of -1 clears the selection. CB_SETCURSEL sends no change notification, so the page
    // has to read the selection when it applies.
    SendMessageW(Control(IDC_WORK_MARKER_ACTION), CB_SETCURSEL, static_cast<WPARAM>(c.markerAction), 0);
    Click(IDC_APPLY);
    EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kInfo, Done(reports[i])}}));
    const std::vector<uint8_t> expected = WorkedByLibrary(c.fields);
    EXPECT_EQ(ReadBytes(layout_), expected);
    // The first case changes nothing and may equal the original. The others must differ, or equal
    // bytes would also result if neither side did anything.
    if (i > 0) {
      EXPECT_NE(expected, original_);
    }
  }
}

}  // namespace
}  // namespace nahtstein::test
