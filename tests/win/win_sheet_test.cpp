// The Windows main sheet and its common cycle, driven on the Verschieben page.
#include <string>
#include <vector>

#include "pages/move_page.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// Drives the real sheet through window messages on a small layout file and checks three kinds of
// result: the bytes in layout_, the messages in messages_ and the count in programEnds_. The
// fixture creates the sheet first, then writes the layout and brings the page to the front, so
// that the control helpers find their window. For applied moves the expected bytes come from the
// page function run on a copy of original_, so sheet and function have to agree to the byte. Undo
// and redo are checked against versions of the file collected after each step.
std::vector<uint8_t> SmallLayout() {
  LayoutSpec s;
  s.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  s.tracks.push_back(MakeTrack(2, 1, {1000, 0, 0}, {2000, 500, 30}));
  s.immos.push_back(MakeImmo(1, "Haus", {300, 400, -100}));
  // The loop only alters the cameras a new LayoutSpec already holds and adds none. The direction
  // has length 1, since 0.36 + 0.64 = 1.
  for (KameraRec& c : s.cameras) {
    c.pos = {100, 200, 1500};
    c.dir = {0.6f, 0.0f, -0.8f};
  }
  return BuildLayout(s);
}

class MoveSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    // A fatal assertion in a called function returns from that function only. The wrapper makes
    // this SetUp stop as well, instead of going on without a sheet.
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(SmallLayout());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
  }

  // What the command's page function makes of the original layout.
  std::vector<uint8_t> MovedByLibrary(const MoveFields& fields) {
    // The copy starts from original_, not from layout_, which the sheet may have changed by the
    // time this is called. It is written anew on every call, so cases do not build on each other.
    const auto copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    // A recorder of its own keeps the function's messages out of messages_, which the tests
    // compare as a whole.
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyMovePage(fields, copy.string(), quiet));
    return ReadBytes(copy);
  }
};

TEST_F(MoveSheetTest, SheetHasTitleIconAboutEntryAndThePagesButtons) {
  // Title, icons and system menu belong to frame(), while the tab control and the standard buttons
  // are looked up in hwnd().
  EXPECT_EQ(win::WindowTextUtf8(sheet_->frame()), "UBEK Anlagen Nahtstein");
  EXPECT_NE(SendMessageW(sheet_->frame(), WM_GETICON, ICON_BIG, 0), 0);

  // The tabs in their fixed order.
  HWND tabs = PropSheet_GetTabControl(sheet_->hwnd());
  std::vector<std::string> captions;
  for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
    wchar_t text[64] = {};
    // TCM_GETITEM copies the caption into the caller's buffer, so the item has to carry both the
    // pointer and its size of 64 characters.
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    TabCtrl_GetItem(tabs, i, &item);
    captions.push_back(win::Utf8(text));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Verbinden", "Rollmaterial", "Immobilien", "Konvertieren",
                                                "Verschieben", "Löschen", "Bearbeiten"}));
  EXPECT_NE(SendMessageW(sheet_->frame(), WM_GETICON, ICON_SMALL, 0), 0);

  // FALSE returns the menu as the sheet has changed it; TRUE would reset it to the system default
  // and drop the added entries.
  HMENU menu = GetSystemMenu(sheet_->frame(), FALSE);
  ASSERT_NE(menu, nullptr);
  const int last = GetMenuItemCount(menu) - 1;
  EXPECT_EQ(GetMenuItemID(menu, last), static_cast<UINT>(IDM_ABOUTBOX));
  wchar_t item[64] = {};
  GetMenuStringW(menu, last, item, 64, MF_BYPOSITION);
  EXPECT_EQ(win::Utf8(item), "Inf&o über Nahtstein...");

  // The sheet's own button row is gone; the page carries the three buttons.
  for (int id : {IDOK, IDCANCEL, 0x3021}) {
    HWND b = GetDlgItem(sheet_->hwnd(), id);
    // A button that does not exist passes as well as a hidden one.
    if (b) {
      EXPECT_FALSE(IsWindowVisible(b)) << id;
    }
  }
  // Text looks in page_, so these are the page's buttons although the sheet uses the ids IDOK and
  // IDCANCEL too.
  EXPECT_EQ(Text(IDOK), "OK");
  EXPECT_EQ(Text(IDC_APPLY), "Ü&bernehmen");
  EXPECT_EQ(Text(IDCANCEL), "Abbrechen");
  for (int id : {IDC_MOVE_GLEISE, IDC_MOVE_IMMOS, IDC_MOVE_KAMERAS}) EXPECT_FALSE(Checked(id)) << id;
  for (int id : {IDC_MOVE_X, IDC_MOVE_Y, IDC_MOVE_Z, IDC_MOVE_ZSET}) EXPECT_EQ(Text(id), "") << id;
}

// The about box opens from the system menu and its "OK" returns to the sheet.
std::string aboutText;
// Called for each child window of the box; TRUE continues the enumeration. The text goes into a
// variable outside the function because the test reads it after the box is gone.
BOOL CALLBACK TakeAboutText(HWND child, LPARAM) {
  wchar_t t[128] = {};
  GetWindowTextW(child, t, 128);
  if (std::wstring(t).starts_with(L"UBEK")) aboutText = win::Utf8(t);
  return TRUE;
}
// Runs as a timer procedure while the box's own message loop is active. If the box is not up yet,
// it returns with the timer still running and tries again at the next tick.
void CALLBACK CloseAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND about = FindWindowW(L"#32770", L"Info über nahtstein");
  if (!about) return;
  // The timer has no window, so it is ended by the id passed in. Without this it would go on
  // firing after the box has closed.
  KillTimer(nullptr, timer);
  EnumChildWindows(about, TakeAboutText, 0);
  SendMessageW(about, WM_COMMAND, IDOK, 0);
}

TEST_F(MoveSheetTest, AboutBoxOpensFromTheSystemMenuAndOkReturns) {
  aboutText.clear();
  // The timer has to be set before the command is sent, because SendMessageW does not return until
  // the box is closed and the test could not press "OK" itself.
  SetTimer(nullptr, 0, 20, CloseAboutBox);
  SendMessageW(sheet_->frame(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_EQ(aboutText, "UBEK Anlagennahtstein 1.7d");
  EXPECT_FALSE(sheet_->Closed());
  EXPECT_EQ(programEnds_, 0);
}

// "Hilfe" in the system menu and F1 in any field hand the handbook beside the program to the
// shell; without a handbook a warning names the missing file.
TEST_F(MoveSheetTest, F1AndHilfeOpenTheHandbook) {
  HMENU menu = GetSystemMenu(sheet_->frame(), FALSE);
  ASSERT_NE(menu, nullptr);
  // The help entry stands directly above the about entry, which is last: with n entries its
  // position is n - 2.
  const int help = GetMenuItemCount(menu) - 2;
  EXPECT_EQ(GetMenuItemID(menu, help), static_cast<UINT>(IDM_HELP));
  wchar_t item[64] = {};
  GetMenuStringW(menu, help, item, 64, MF_BYPOSITION);
  EXPECT_EQ(win::Utf8(item), "&Hilfe\tF1");

  const std::filesystem::path programDir = dir_ / "Nahtstein";
  const std::filesystem::path handbook = programDir / "handbuch" / "handbuch.html";
  std::vector<std::filesystem::path> opened;
  // The opener replaces the call to the shell by one that records the path, and programDir moves
  // the search for the handbook into the temporary directory.
  sheet_->SetHelpOpener(
      [&](const std::filesystem::path& file) {
        opened.push_back(file);
        return true;
      },
      programDir);
  const auto pressF1 = [this](HWND window) {
    SetFocus(window);
    // The key is posted, not sent, so that it passes through Pump and IsDialogMessage.
    // SendMessageW would hand it straight to the field's window procedure.
    PostMessageW(window, WM_KEYDOWN, VK_F1, 0);
    Pump();
  };
  pressF1(Control(IDC_MOVE_X));
  EXPECT_EQ(
      messages_.Warnings(),
      std::vector<std::string>{"Das Handbuch wurde nicht gefunden: " + win::Utf8(handbook.wstring()) + " fehlt.\n"});
  EXPECT_TRUE(opened.empty());

  // From here on the file exists. Its three bytes are no real page, but the opener only records
  // the path.
  std::filesystem::create_directories(handbook.parent_path());
  WriteBytes(handbook, {'<', '/', '>'});
  messages_.clear();
  // Three ways lead to the handbook: F1 in a field of the page, the system menu entry, and F1 in a
  // field of the marker dialog. Hence the same path is expected three times.
  pressF1(Control(IDC_MOVE_X));
  SendMessageW(sheet_->frame(), WM_SYSCOMMAND, IDM_HELP, 0);
  sheet_->MarkerDialog().Show(sheet_->frame());
  Pump();
  ASSERT_NE(sheet_->MarkerDialog().hwnd(), nullptr);
  pressF1(GetDlgItem(sheet_->MarkerDialog().hwnd(), IDC_MARKER_START));
  EXPECT_EQ(opened, (std::vector<std::filesystem::path>{handbook, handbook, handbook}));
  EXPECT_TRUE(messages_.all.empty());
  EXPECT_FALSE(sheet_->Closed());
  EXPECT_EQ(programEnds_, 0);
}

TEST_F(MoveSheetTest, ApplyGivesTheBytesOfThePageFunction) {
  struct Case {
    std::vector<int> boxes;
    std::wstring x, y, z, zSet;
    MoveFields fields;
    const char* report;
  };
  // Each case gives the input twice, as clicks and texts for the sheet and as MoveFields for the
  // page function, and the two must match. The numbers stay text, with point or comma, signs and
  // blanks included. The last case ticks no box, so its 7 moves nothing, yet a message is still
  // expected.
  const std::vector<Case> cases = {
      {{IDC_MOVE_GLEISE},
       L"1.5",
       L"",
       L"",
       L"",
       {true, false, false, "1.5", "", "", ""},
       "2 Gleise um (1,50 | 0,00 | 0,00) m verschoben"},
      {{IDC_MOVE_IMMOS, IDC_MOVE_KAMERAS},
       L"",
       L"1,5",
       L"-0.29",
       L"0",
       {false, true, true, "", "1,5", "-0.29", "0"},
       "1 Immobilie und 5 Kameras geändert"},
      {{IDC_MOVE_GLEISE, IDC_MOVE_IMMOS, IDC_MOVE_KAMERAS},
       L" +0 ",
       L"2",
       L"5",
       L"2",
       {true, true, true, " +0 ", "2", "5", "2"},
       "2 Gleise, 1 Immobilie und 5 Kameras geändert"},
      {{}, L"7", L"", L"", L"", {false, false, false, "7", "", "", ""}, "Keine Änderung."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.x + "|" + c.fields.y + "|" + c.fields.zSet);
    // Undoes the previous case on disk. UseLayout assigns original_ to itself here, which leaves
    // the vector as it is.
    UseLayout(original_);
    messages_.clear();
    // One sheet serves all cases and a click toggles, so boxes still ticked are cleared first.
    // Otherwise "Gleise" from the first case would stay on in the second.
    for (int id : {IDC_MOVE_GLEISE, IDC_MOVE_IMMOS, IDC_MOVE_KAMERAS})
      if (Checked(id)) Click(id);
    for (int id : c.boxes) Click(id);
    SetText(IDC_MOVE_X, c.x);
    SetText(IDC_MOVE_Y, c.y);
    SetText(IDC_MOVE_Z, c.z);
    SetText(IDC_MOVE_ZSET, c.zSet);
    Click(IDC_APPLY);
    EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kInfo, Done(c.report)}}));
    EXPECT_EQ(ReadBytes(layout_), MovedByLibrary(c.fields));
    EXPECT_EQ(programEnds_, 0);
  }
}

TEST_F(MoveSheetTest, OkAfterFailureKeepsRunningAndAbbrechenEnds) {
  // With an empty path the apply must fail. The expected texts therefore have a gap where the file
  // name would stand.
  state_.currentLayoutPath.clear();
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1.5");
  Click(IDOK);
  EXPECT_EQ(messages_.all,
            (std::vector<Recorded>{{Recorded::kWarn, " kann nicht geöffnet werden: Datei nicht gefunden.\n"},
                                   {Recorded::kWarn, "Anlage  nicht OK!"}}));
  EXPECT_EQ(programEnds_, 0);
  EXPECT_FALSE(sheet_->Closed());
  EXPECT_TRUE(Checked(IDC_MOVE_GLEISE));
  EXPECT_EQ(Text(IDC_MOVE_X), "1.5");

  // "Abbrechen" reports the end of the program once. The callback merely counts, so the test can
  // go on and read the file.
  Click(IDCANCEL);
  EXPECT_EQ(programEnds_, 1);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(MoveSheetTest, OkAfterSuccessEndsWithoutInfoBox) {
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1.5");
  Click(IDOK);
  EXPECT_TRUE(messages_.all.empty());
  EXPECT_EQ(programEnds_, 1);
  EXPECT_NE(ReadBytes(layout_), original_);
}

TEST_F(MoveSheetTest, TextOutsideWindows1252IsRefusedNamingTheField) {
  Click(IDC_MOVE_GLEISE);
  // The Greek capital delta has no place in Windows-1252. The 2 before it is fine, so one such
  // character is enough to refuse the whole input.
  SetText(IDC_MOVE_ZSET, L"2\u0394");
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.Warnings(), (std::vector<std::string>{"Das Feld „Z-Wert setzen auf“ enthält ein Zeichen, das "
                                                            "Windows-1252 nicht darstellen kann.\n"}));
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(MoveSheetTest, ReturnOnABoxAndClosingTheSheetChangeNothing) {
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1.5");
  SetFocus(Control(IDC_MOVE_GLEISE));
  // Posted to the focused box so that IsDialogMessage sees the key, which in a dialog commonly
  // triggers the default button. Here it must neither apply nor close.
  PostMessageW(Control(IDC_MOVE_GLEISE), WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(Control(IDC_MOVE_GLEISE), WM_KEYUP, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(sheet_->Closed());
  EXPECT_TRUE(messages_.all.empty());

  // Closing by WM_CLOSE sets Closed() but does not call the end-of-program callback, unlike
  // "Abbrechen".
  SendMessageW(sheet_->frame(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(sheet_->Closed());
  EXPECT_TRUE(messages_.all.empty());
  EXPECT_EQ(programEnds_, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

// The drop-downs of "Rückgängig" and "Wiederherstellen" below the pages list the steps of the
// layout's history as they open; an item goes that many steps, and each button is enabled
// while it has a step to go.
TEST_F(MoveSheetTest, TheDropDownsGoBackAndForwardThroughTheHistory) {
  HMENU undoMenu = sheet_->UndoMenu(), redoMenu = sheet_->RedoMenu();
  ASSERT_NE(undoMenu, nullptr);
  ASSERT_NE(redoMenu, nullptr);
  HWND undo = sheet_->Control(win::CMainSheet::kUndoButton), redo = sheet_->Control(win::CMainSheet::kRedoButton);
  wchar_t label[64] = {};
  GetWindowTextW(redo, label, 64);
  EXPECT_EQ(win::Utf8(label), "Wieder&herstellen");
  // What the menu shows as it opens.
  const auto items = [&](HMENU menu) {
    // No menu is opened on screen, so the test itself calls the function that fills it.
    sheet_->FillHistoryMenu(menu);
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(menu, i, text, 256, MF_BYPOSITION);
      const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
      texts.push_back((state & MF_SEPARATOR) ? std::string("---")
                                             : win::Utf8(text) + ((state & MF_GRAYED) ? " (grau)" : ""));
    }
    return texts;
  };
  // Sends the command id the item has now, so the menu must have been filled with items() since
  // the last change to the history.
  const auto choose = [&](HMENU menu, int item) {
    SendMessageW(sheet_->frame(), WM_COMMAND, GetMenuItemID(menu, item), 0);
    Pump();
  };
  const auto enabled = [](HWND button) { return IsWindowEnabled(button) != FALSE; };
  // These two entries close the undo menu only; the redo menu is compared without them.
  const std::vector<std::string> settings = {"---", "&Sicherung anlegen"};
  const auto withSettings = [&](std::vector<std::string> steps) {
    steps.insert(steps.end(), settings.begin(), settings.end());
    return steps;
  };

  EXPECT_EQ(items(undoMenu), withSettings({"(keine Schritte) (grau)"}));
  EXPECT_FALSE(enabled(undo));
  EXPECT_FALSE(enabled(redo));
  // versions[i] is the file after step i, with the original at 0. Box and text stay set, so three
  // applies move the tracks by 1 m each and give versions 0 to 3.
  std::vector<std::vector<uint8_t>> versions = {original_};
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1");
  for (int i = 0; i < 3; ++i) {
    Click(IDC_APPLY);
    versions.push_back(ReadBytes(layout_));
  }
  sheet_->UpdateState();
  EXPECT_TRUE(enabled(undo));
  EXPECT_FALSE(enabled(redo));
  const std::string report = "2 Gleise um (1,00 | 0,00 | 0,00) m verschoben";
  EXPECT_EQ(items(undoMenu), withSettings({"Schritt 3: " + report, "Schritt 2: " + report, "Schritt 1: " + report}));
  EXPECT_EQ(items(redoMenu), std::vector<std::string>{"(keine Schritte) (grau)"});

  messages_.clear();
  // The list runs from the newest step down, so position 1 is step 2. Choosing it takes back steps
  // 3 and 2 and leaves versions[1].
  choose(undoMenu, 1);
  EXPECT_EQ(messages_.all,
            (std::vector<Recorded>{{Recorded::kInfo, Done("Schritte 2 bis 3 rückgängig gemacht; die Anlage ist jetzt "
                                                          "die Fassung nach Schritt 1.")}}));
  EXPECT_EQ(ReadBytes(layout_), versions[1]);
  EXPECT_TRUE(enabled(undo));
  EXPECT_TRUE(enabled(redo));
  EXPECT_EQ(items(redoMenu), (std::vector<std::string>{"Schritt 2: " + report, "Schritt 3: " + report}));
  // The redo list runs the other way, with the next step first: position 0 is step 2 and leads
  // from versions[1] to versions[2].
  choose(redoMenu, 0);
  EXPECT_EQ(ReadBytes(layout_), versions[2]);
  // The buttons go one step; back at the oldest version only "Wiederherstellen" is left.
  SendMessageW(undo, BM_CLICK, 0, 0);
  // Two presses lead from versions[2] to versions[0], where no step is left to undo.
  SendMessageW(undo, BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(ReadBytes(layout_), versions[0]);
  EXPECT_FALSE(enabled(undo));
  EXPECT_TRUE(enabled(redo));
  SendMessageW(redo, BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(ReadBytes(layout_), versions[1]);
  // Saved outside the history (as by UBEK): undo takes that version in and goes back, and
  // nothing is left to redo.
  UseLayout(original_);
  // The file was rewritten without the sheet's doing, so the buttons have to be updated before
  // they are read.
  sheet_->UpdateState();
  EXPECT_TRUE(enabled(undo));
  EXPECT_FALSE(enabled(redo));
  EXPECT_FALSE(sheet_->Closed());
}

}  // namespace
}  // namespace nahtstein::test
