// The Löschen page of the Windows sheet and the shared "Marker definieren" dialog.
#include <string>
#include <vector>

#include "pages/delete_page.h"
#include "pages/marker_dialog.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// Marker 1 -> 2 (x 0..1000) -> 3 (x 0..1001) -> marker 4; placed models at x 500 and 3000.
std::vector<uint8_t> StrandLayout(bool withMarkers) {
  LayoutSpec s;
  // Without markers the two end pieces keep their ids, coordinates and connections and become
  // plain tracks, so a strand search with the default MarkerSpec finds no marker to start from.
  GleisRec m1 = withMarkers ? MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0}) : MakeTrack(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec a = MakeTrack(2, 1, {0, 0, 0}, {1000, 0, 0});
  // One unit longer than track 2: the page's limit of 10 m is 1000 units, so track 2 ends exactly
  // on it and track 3 ends just past it.
  GleisRec b = MakeTrack(3, 1, {0, 0, 0}, {1001, 0, 0});
  GleisRec m2 =
      withMarkers ? MakeMarker(4, 2, {1001, 0, 0}, {1101, 0, 0}) : MakeTrack(4, 1, {1001, 0, 0}, {1101, 0, 0});
  Connect(m1, 2, a, 1);
  Connect(a, 2, b, 1);
  Connect(b, 2, m2, 1);
  s.tracks = {m1, a, b, m2};
  s.immos = {MakeImmo(1, "..\\Haus", {500, 0, -100}), MakeImmo(2, "..\\Baum", {3000, 0, 0})};
  return BuildLayout(s);
}

// Drives the page and its marker dialog through window messages, then compares the layout file
// with what ApplyDeletePage makes of the same bytes.
class DeleteSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    // A fatal failure in a called function only leaves that function; the macro makes SetUp stop
    // too, before it works on a sheet that was not built.
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(StrandLayout(true));
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Löschen"));
  }

  // The expected bytes for a request. It starts from original_, not from layout_, so it may be
  // called after the page has changed the file. The strand uses the current state_.markerSpec, so
  // the dialog must be set first. The local recorder keeps messages_ free of its reports.
  std::vector<uint8_t> DeletedByLibrary(const DeleteFields& fields) {
    const auto copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyDeletePage(fields, state_.markerSpec, copy.string(), quiet));
    return ReadBytes(copy);
  }

  // Gives null until the dialog has been created, which the first click on IDC_MARKER_DEF does.
  HWND Marker(int id) const { return GetDlgItem(sheet_->MarkerDialog().hwnd(), id); }
  void PickMode(int index) {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand. Without it the dialog would not learn of the new item.
    SendMessageW(Marker(IDC_MARKER_MODE), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(sheet_->MarkerDialog().hwnd(), WM_COMMAND, MAKEWPARAM(IDC_MARKER_MODE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Marker(IDC_MARKER_MODE)));
    Pump();
  }
  void MarkerText(int id, const wchar_t* text) {
    // A single-line edit control reports WM_SETTEXT to its parent with EN_CHANGE, so no
    // notification has to be added here.
    SendMessageW(Marker(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    Pump();
  }
};

TEST_F(DeleteSheetTest, ApplyGivesTheBytesOfThePageFunction) {
  // One request in two forms: clicks and texts for the page, fields for the page function.
  struct Case {
    std::vector<int> clicks;
    std::vector<std::pair<int, std::wstring>> texts;
    DeleteFields fields;
  };
  DeleteFields none;
  DeleteFields immosInside = none;
  immosInside.immobilien = true;
  DeleteFields tracksBox = none;
  tracksBox.gleise = true;
  tracksBox.xmin = "0";
  tracksBox.xmax = "10";
  DeleteFields outside = none;
  outside.immobilien = outside.gleise = true;
  outside.xmin = "0";
  outside.xmax = "10";
  outside.inside = false;
  DeleteFields strand = none;
  strand.gleisstrang = true;
  const std::vector<Case> cases = {
      {{}, {}, none},
      {{IDC_DEL_IMMOS}, {}, immosInside},
      {{IDC_DEL_GLEISE}, {{IDC_DEL_XMIN, L"0"}, {IDC_DEL_XMAX, L"10"}}, tracksBox},
      {{IDC_DEL_IMMOS, IDC_DEL_GLEISE, IDC_DEL_OUTSIDE}, {{IDC_DEL_XMIN, L"0"}, {IDC_DEL_XMAX, L"10"}}, outside},
      {{IDC_DEL_INSIDE, IDC_DEL_STRAND}, {}, strand},
  };
  // Parallel to cases, so both must keep the same order. With empty limits both models go. The box
  // 0 to 10 m takes track 2 (0..1000) and spares track 3 (0..1001). Outside the same box lies the
  // model at 3000, while the one at 500 stays.
  const char* const reports[] = {"Keine Änderung.", "2 Immobilien gelöscht", "1 Gleis gelöscht",
                                 "1 Gleis und 1 Immobilie gelöscht", "2 Gleise gelöscht"};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    UseLayout(original_);
    messages_.clear();
    // A click toggles a check box, so only those left on by the previous round are clicked. The
    // Inside and Outside buttons are not reset: the first three cases run with neither chosen, and
    // the strand case has to click Inside after the Outside case.
    for (int id : {IDC_DEL_IMMOS, IDC_DEL_GLEISE, IDC_DEL_ROLLS, IDC_DEL_STRAND})
      if (Checked(id)) Click(id);
    for (int id : {IDC_DEL_XMIN, IDC_DEL_YMIN, IDC_DEL_ZMIN, IDC_DEL_XMAX, IDC_DEL_YMAX, IDC_DEL_ZMAX})
      SetText(id, L"");
    for (int id : c.clicks) Click(id);
    for (const auto& [id, text] : c.texts) SetText(id, text);
    Click(IDC_APPLY);
    EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kInfo, Done(reports[i])}}));
    const std::vector<uint8_t> expected = DeletedByLibrary(c.fields);
    EXPECT_EQ(ReadBytes(layout_), expected);
    // The first case asks for nothing and must leave the file alone; for the others this shows
    // that the comparison above was not between two untouched files.
    if (i > 0) {
      EXPECT_NE(expected, original_);
    }
  }
}

TEST_F(DeleteSheetTest, NeitherModeShownAtFirstAndAFailingStrandWritesNothing) {
  EXPECT_FALSE(Checked(IDC_DEL_INSIDE));
  EXPECT_FALSE(Checked(IDC_DEL_OUTSIDE));
  EXPECT_EQ(Text(IDC_DEL_OUTSIDE), "ausgewählten Bereich &stehen lassen\nRest löschen");

  UseLayout(StrandLayout(false));
  Click(IDC_DEL_IMMOS);
  // The models are ticked as well, so a run that deleted them before the strand failed would show
  // up in the bytes below.
  Click(IDC_DEL_STRAND);
  Click(IDOK);
  EXPECT_EQ(messages_.Warnings(), std::vector<std::string>{"Marker nicht gefunden!\n"});
  EXPECT_EQ(programEnds_, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(DeleteSheetTest, MarkerDialogStoresEveryChangeAndKeepsItsControlsWhenShownAgain) {
  // Set before the first click, because the dialog reads it on creation. The middle value 2
  // appears as item 3 of the list.
  state_.markerSpec = MarkerSpec{7, 2, 9};
  EXPECT_EQ(sheet_->MarkerDialog().hwnd(), nullptr);
  Click(IDC_MARKER_DEF);
  HWND dialog = sheet_->MarkerDialog().hwnd();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(win::WindowTextUtf8(dialog), "Marker definieren");

  // Filled from the MarkerSpec when created.
  EXPECT_EQ(SendMessageW(Marker(IDC_MARKER_MODE), CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(win::WindowTextUtf8(Marker(IDC_MARKER_START)), "7");
  EXPECT_EQ(win::WindowTextUtf8(Marker(IDC_MARKER_END)), "9");
  EXPECT_EQ(SendMessageW(Marker(IDC_MARKER_MODE), CB_GETCOUNT, 0, 0), 4);
  wchar_t item[32] = {};
  SendMessageW(Marker(IDC_MARKER_MODE), CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(win::Utf8(item), "-  (rückwärts)");

  // The enable rules and the storing rule, for each item.
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    PickMode(index);
    // IsWindowEnabled returns some non-zero BOOL for true, hence the comparison before it meets a
    // bool.
    EXPECT_EQ(IsWindowEnabled(Marker(IDC_MARKER_START)) != FALSE, MarkerStartEnabled(index));
    EXPECT_EQ(IsWindowEnabled(Marker(IDC_MARKER_END)) != FALSE, MarkerEndEnabled(index));
    EXPECT_EQ(state_.markerSpec, StoreMarkerDialog({index, "7", "9"}));
  }
  // The loop ended on item 3, which therefore stays the mode in the next two checks. Each text
  // change must reach state_ at once, without a button.
  MarkerText(IDC_MARKER_END, L"");
  EXPECT_EQ(state_.markerSpec, StoreMarkerDialog({3, "7", ""}));
  MarkerText(IDC_MARKER_START, L"12");
  EXPECT_EQ(state_.markerSpec, StoreMarkerDialog({3, "12", ""}));

  // "Beenden" hides it; the next "Marker def." shows the same dialog, unchanged.
  SendMessageW(Marker(IDOK), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(dialog));
  Click(IDC_MARKER_DEF);
  EXPECT_EQ(sheet_->MarkerDialog().hwnd(), dialog);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(win::WindowTextUtf8(Marker(IDC_MARKER_START)), "12");

  // The keyboard works in it as in any dialog: Tab leads to the next field, Escape hides it.
  SetFocus(Marker(IDC_MARKER_START));
  // Posted, not sent: dialog keys are handled in the message loop, and a sent message would go
  // straight to the control and bypass it.
  PostMessageW(Marker(IDC_MARKER_START), WM_KEYDOWN, VK_TAB, 0);
  Pump();
  EXPECT_EQ(GetFocus(), Marker(IDC_MARKER_MODE));
  PostMessageW(Marker(IDC_MARKER_MODE), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(win::WindowTextUtf8(Marker(IDC_MARKER_START)), "12");
  // Escape has hidden the dialog, so it is brought back before Reset is pressed.
  Click(IDC_MARKER_DEF);

  SendMessageW(Marker(IDC_MARKER_RESET), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(state_.markerSpec, MarkerSpec{});
  EXPECT_EQ(SendMessageW(Marker(IDC_MARKER_MODE), CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(Marker(IDC_MARKER_START)));
  EXPECT_FALSE(IsWindowEnabled(Marker(IDC_MARKER_END)));
  EXPECT_EQ(win::WindowTextUtf8(Marker(IDC_MARKER_START)), "");
}

TEST_F(DeleteSheetTest, StrandFromTheMarkerDialogDeletesTheSameAsThePageFunction) {
  Click(IDC_MARKER_DEF);
  PickMode(2);
  MarkerText(IDC_MARKER_START, L"2");
  MarkerText(IDC_MARKER_END, L"3");
  // DeletedByLibrary reads this same spec, so a wrongly stored one would spoil both sides of the
  // later comparison alike. The numbers are the ids of tracks 2 and 3 themselves, and both ends
  // belong to the strand: two tracks go.
  ASSERT_EQ(state_.markerSpec, (MarkerSpec{2, 1, 3}));
  Click(IDC_DEL_STRAND);
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.Texts(Recorded::kInfo), std::vector<std::string>{Done("2 Gleise gelöscht")});
  DeleteFields f;
  f.gleisstrang = true;
  EXPECT_EQ(ReadBytes(layout_), DeletedByLibrary(f));
  EXPECT_NE(ReadBytes(layout_), original_);
}

}  // namespace
}  // namespace nahtstein::test
