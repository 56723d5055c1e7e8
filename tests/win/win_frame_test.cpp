// The Windows main window around the sheet: the preview beside it, "Rückgängig", the UBEK
// folder, a dropped layout, and what the window keeps in the registry.
#include <set>
#include <string>
#include <vector>

#include "document/anlage_doc.h"
#include "pages/delete_page.h"
#include "pages/recent_layouts.h"
#include "pages/ubek_folder.h"
#include "pages/undo_page.h"
#include "support/history.h"
#include "support/host_dir.h"
#include "support/text.h"
#include "win/prop_verb.h"
#include "win/resource.h"
#include "win/win_messages.h"
#include "win/win_settings.h"
#include "win_sheet_support.h"
// after windows.h, which it needs
#include <shlobj.h>

namespace nahtstein::test {
namespace {

namespace fs = std::filesystem;

// The source directory comes from the build as a macro, so the examples are found whatever the
// working directory is.
const fs::path kExamples = fs::path(NAHTSTEIN_SOURCE_DIR) / "examples";

// What a deletion takes away, by record id. Sets make the comparison independent of the order in
// which the preview or the file lists the records.
struct Gone {
  std::set<uint16_t> tracks, immos, rolls;
  friend bool operator==(const Gone&, const Gone&) = default;
};

// The ids of doc's records at the given indices.
template <class List>
std::set<uint16_t> IdsAt(const List& records, const std::vector<size_t>& indices) {
  std::set<uint16_t> ids;
  // at() throws for an index beyond the list, so a preview index that does not fit the loaded file
  // fails the test instead of reading foreign memory.
  for (size_t i : indices) ids.insert(records.at(i).id);
  return ids;
}

// The ids of before's records that after no longer has.
template <class List>
std::set<uint16_t> Removed(const List& before, const List& after) {
  // Compares ids because positions shift once a record is gone: before {1, 2, 3} and after {1, 3}
  // give {2}. Records with id 0 are left out of the result.
  std::set<uint16_t> kept, gone;
  for (const auto& r : after) kept.insert(r.id);
  for (const auto& r : before)
    if (r.id != 0 && !kept.contains(r.id)) gone.insert(r.id);
  return gone;
}

// Runs the main window on the demo layout. The deletion helpers bring two views of one request,
// the preview's marks and the page function's result, into the same form, so that a test can
// compare them directly.
class WinFrameTest : public WinSheetTest {
 protected:
  void SetUp() override {
    // The demo layout's vehicles need the demo UBEK folder.
    SetHostInstallDirOption((kExamples / "ubek").string());
    // Has to follow the folder option, so that the sheet is built with the demo folder already in
    // force.
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(ReadBytes(kExamples / "demo.anl"));
  }
  void TearDown() override {
    // The sheet goes first, then the option, which would otherwise stay set for the tests that run
    // after this one.
    WinSheetTest::TearDown();
    SetHostInstallDirOption(std::nullopt);
  }

  AnlageDoc Load(const fs::path& file) {
    AnlageDoc doc;
    RecordingMessages quiet;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot
    // stand in a function that returns a document.
    EXPECT_TRUE(doc.Load(file, quiet)) << file;
    return doc;
  }

  // What the Löschen page's function removes from a copy of the layout.
  Gone RemovedByLibrary(const DeleteFields& fields) {
    // The copy is made from original_ but compared with layout_, so this is valid only while the
    // page has not yet changed the layout.
    const fs::path copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyDeletePage(fields, state_.markerSpec, copy.string(), quiet));
    const AnlageDoc before = Load(layout_), after = Load(copy);
    return {Removed(before.tracks, after.tracks), Removed(before.immos, after.immos),
            Removed(before.rolls, after.rolls)};
  }

  // What the preview marks to be deleted, as ids of the layout's records.
  Gone MarkedByPreview() {
    // Brings the overlay up to date with the fields just set, before it is read. The overlay holds
    // positions in the record lists, which the freshly loaded document turns into ids.
    sheet_->Preview().Refresh();
    const SceneOverlay& o = sheet_->Preview().model().overlay();
    const AnlageDoc doc = Load(layout_);
    return {IdsAt(doc.tracks, o.deleteTracks), IdsAt(doc.immos, o.deleteImmos), IdsAt(doc.rolls, o.deleteRolls)};
  }

  // Reaches the controls of the frame around the sheet, such as the undo and preview buttons;
  // Click is for those of the page.
  HWND FrameControl(int id) const { return sheet_->Control(id); }
  void ClickFrame(int id) {
    SendMessageW(FrameControl(id), BM_CLICK, 0, 0);
    Pump();
  }
};

TEST_F(WinFrameTest, PreviewMarksExactlyWhatLoeschenRemoves) {
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Löschen"));
  HWND preview = sheet_->Preview().hwnd();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(IsWindowVisible(preview));
  sheet_->Preview().Refresh();
  // A preview without a scene would mark nothing, so the test stops here and prints the preview's
  // own status as the reason.
  ASSERT_GT(sheet_->Preview().model().scene().tracks.size(), 3u) << sheet_->Preview().model().Status();

  // The same request twice: boxes and wide texts for the page, fields for the page function. The
  // two halves must be kept in step by hand. The Z limits stay empty in both.
  struct Case {
    const char* what;
    std::vector<int> boxes;
    std::wstring xmin, xmax, ymin, ymax;
    DeleteFields fields;
  };
  DeleteFields box;
  box.gleise = box.immobilien = box.rollmaterial = true;
  box.xmin = "-5";
  box.xmax = "40";
  box.ymin = "-30";
  box.ymax = "10";
  DeleteFields strand;
  strand.gleisstrang = true;
  const Case cases[] = {
      {"box", {IDC_DEL_GLEISE, IDC_DEL_IMMOS, IDC_DEL_ROLLS}, L"-5", L"40", L"-30", L"10", box},
      {"strand", {IDC_DEL_STRAND}, L"", L"", L"", L"", strand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clicks toggle, so boxes still on from the previous case are switched off first.
    for (int id : {IDC_DEL_GLEISE, IDC_DEL_IMMOS, IDC_DEL_ROLLS, IDC_DEL_STRAND})
      if (Checked(id)) Click(id);
    for (int id : c.boxes) Click(id);
    SetText(IDC_DEL_XMIN, c.xmin);
    SetText(IDC_DEL_XMAX, c.xmax);
    SetText(IDC_DEL_YMIN, c.ymin);
    SetText(IDC_DEL_YMAX, c.ymax);
    // Nothing is applied in this test. Both results describe the same untouched layout, one as a
    // forecast and one as worked out on a copy.
    const Gone marked = MarkedByPreview();
    const Gone removed = RemovedByLibrary(c.fields);
    // Two empty results would be equal too; this makes sure that the case really deletes tracks.
    EXPECT_FALSE(removed.tracks.empty());
    EXPECT_EQ(marked, removed);
    EXPECT_EQ(sheet_->Preview().model().Status(), "");
  }
  EXPECT_TRUE(messages_.all.empty());
  EXPECT_EQ(ReadBytes(layout_), original_);  // the preview writes nothing
}

TEST_F(WinFrameTest, ClickShowsTheElementAndItsMenuFillsTheMarkerDialog) {
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Bearbeiten"));
  win::CPreview& preview = sheet_->Preview();
  preview.Refresh();
  const auto& tracks = preview.model().scene().tracks;
  ASSERT_FALSE(tracks.empty());
  // The longest track gives the click a clear target.
  size_t longest = 0;
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].length > tracks[longest].length) longest = i;
  const SceneTrack& t = tracks[longest];
  // The two middle points of the path: for five points these are 1 and 2, for two points 0 and 1.
  // The path needs at least two points, since for a single one the unsigned index would wrap
  // around.
  const ScenePoint& a = t.path[t.path.size() / 2 - 1];
  const ScenePoint& b = t.path[t.path.size() / 2];
  // The click goes halfway between the two points, on the drawn piece itself, and is converted to
  // the client pixels that mouse messages carry.
  const PixelPoint at = preview.model().view().ToPixels({(a.x + b.x) / 2, (a.y + b.y) / 2});
  const LPARAM where = MAKELPARAM(static_cast<int>(at.x), static_cast<int>(at.y));
  // Press and release at the same spot make a click; the drag further down differs by the move
  // between them.
  SendMessageW(preview.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageW(preview.hwnd(), WM_LBUTTONUP, 0, where);
  EXPECT_EQ(preview.model().Caption(), TrackLabel(t));

  // The menu's commands are sent directly, since a popup menu would hold the test in its own
  // message loop. They act on the selected track, so the click has to come first. Start and end
  // are given the same track.
  SendMessageW(preview.hwnd(), WM_COMMAND, win::CPreview::kToStart, 0);
  SendMessageW(preview.hwnd(), WM_COMMAND, win::CPreview::kToEnd, 0);
  Pump();
  // The marker button was never pressed here; the menu commands alone must have created the
  // dialog.
  HWND marker = sheet_->MarkerDialog().hwnd();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(win::WindowTextUtf8(GetDlgItem(marker, IDC_MARKER_START)), std::to_string(t.id));
  EXPECT_EQ(state_.markerSpec, (MarkerSpec{t.id, kStrandForward, t.id}));
  // Beside the window, not over its pages.
  RECT m, frame;
  GetWindowRect(marker, &m);
  GetWindowRect(sheet_->frame(), &frame);
  RECT sheet;
  GetWindowRect(sheet_->hwnd(), &sheet);
  // All three rectangles are in screen coordinates. The dialog may stand right of the sheet, even
  // over the preview, or wholly left of the frame.
  EXPECT_TRUE(m.left >= sheet.right || m.right <= frame.left) << m.left << " " << sheet.right;

  // A drag pans the drawing and leaves the selection as it was.
  const ScenePoint centre = preview.model().view().centre();
  SendMessageW(preview.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  SendMessageW(preview.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(140, 100));
  SendMessageW(preview.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(140, 100));
  // The drawing follows the pointer: dragging 40 pixels to the right brings what lies further left
  // into the middle, so the centre's x becomes smaller.
  EXPECT_LT(preview.model().view().centre().x, centre.x);
  // The release at the end of a drag must not count as a click on empty ground, which could clear
  // the selection.
  EXPECT_TRUE(preview.model().selected().has_value());
}

TEST_F(WinFrameTest, UndoAndRedoGoThroughTheHistoryAndTheBackupSettingIsKept) {
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
  EXPECT_FALSE(IsWindowEnabled(FrameControl(win::CMainSheet::kUndoButton))) << "nothing to undo yet";
  EXPECT_FALSE(IsWindowEnabled(FrameControl(win::CMainSheet::kRedoButton)));
  // This move by 1.5 m is the single step in the history that the undo and redo below work on.
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1.5");
  Click(IDC_APPLY);
  // Kept because redo has to bring back exactly these bytes.
  const std::vector<uint8_t> moved = ReadBytes(layout_);
  ASSERT_NE(moved, original_);
  ASSERT_TRUE(IsWindowEnabled(FrameControl(win::CMainSheet::kUndoButton)));
  EXPECT_FALSE(IsWindowEnabled(FrameControl(win::CMainSheet::kRedoButton)));
  // Drops the report of the move, so that the undo's message is the only one counted.
  messages_.clear();
  ClickFrame(win::CMainSheet::kUndoButton);
  ASSERT_EQ(messages_.all.size(), 1u);
  EXPECT_EQ(messages_.all[0].kind, Recorded::kInfo);
  EXPECT_TRUE(messages_.all[0].text.starts_with("Operation ausgeführt.\nSchritt 1 rückgängig gemacht"))
      << messages_.all[0].text;
  EXPECT_EQ(ReadBytes(layout_), original_);
  // With one step undone there is nothing further back, and that step is now the one to redo.
  EXPECT_FALSE(IsWindowEnabled(FrameControl(win::CMainSheet::kUndoButton)));
  ASSERT_TRUE(IsWindowEnabled(FrameControl(win::CMainSheet::kRedoButton)));
  ClickFrame(win::CMainSheet::kRedoButton);
  EXPECT_EQ(ReadBytes(layout_), moved);
  EXPECT_FALSE(IsWindowEnabled(FrameControl(win::CMainSheet::kRedoButton)));

  // "Sicherung anlegen" off: kept in the registry, and the next change leaves no backup.
  ASSERT_TRUE(state_.cycle.keepBackup);
  SendMessageW(sheet_->frame(), WM_COMMAND, win::CMainSheet::kBackupSetting, 0);
  EXPECT_FALSE(state_.cycle.keepBackup);
  EXPECT_EQ(win::StoredSwitch(L"Sicherung"), false);
  UseLayout(original_);
  // The first Apply left a backup, its id file and a history folder. They are removed so that
  // finding none later proves the next Apply made none.
  fs::remove(layout_.string() + ".bak");
  fs::remove(layout_.string() + ".bak.id");
  fs::remove_all(HistoryFilesBeside(layout_).folder);
  // The page still holds the ticked tracks and the 1.5 m, so this is a real change and not an
  // empty run.
  Click(IDC_APPLY);
  EXPECT_FALSE(fs::exists(layout_.string() + ".bak"));
  EXPECT_FALSE(fs::exists(HistoryFilesBeside(layout_).folder));
  // The files were deleted behind the window's back, so it is told to look again before its button
  // is checked.
  sheet_->UpdateState();
  EXPECT_FALSE(IsWindowEnabled(FrameControl(win::CMainSheet::kUndoButton)));
  // With "Rückgängig" and its drop-down disabled, the system menu still switches it on.
  HMENU system = GetSystemMenu(sheet_->frame(), FALSE);
  // The check mark is brought up to date when the menu opens. WM_INITMENUPOPUP imitates that, and
  // TRUE in the high word says that it is the window menu.
  const auto checked = [&] {
    SendMessageW(sheet_->frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));
    return (GetMenuState(system, IDM_BACKUP, MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  EXPECT_FALSE(checked());
  SendMessageW(sheet_->frame(), WM_SYSCOMMAND, IDM_BACKUP, 0);
  EXPECT_TRUE(checked());
  EXPECT_TRUE(state_.cycle.keepBackup);
  EXPECT_EQ(win::StoredSwitch(L"Sicherung"), true);
}

TEST_F(WinFrameTest, ChosenUbekFolderIsKeptAndUsedAndAFolderWithoutUbekIsRefused) {
  // Two candidates: a folder with nothing in it, and one with a buffer-stop model. The model file
  // may be empty, since the list needs only its name.
  const fs::path empty = dir_ / "leer";
  fs::create_directories(empty);
  const fs::path ubek = dir_ / "UBEK";
  fs::create_directories(ubek / "Prellbock");
  WriteBytes(ubek / "Prellbock" / "Puffer.mod", {});
  // Takes back the demo folder from SetUp before the page is shown, so that its list starts
  // without models.
  SetHostInstallDirOption(std::nullopt);
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Konvertieren"));
  EXPECT_TRUE(Items(IDC_KONV_BUFFER_STOP).empty()) << "no UBEK folder: no buffer-stop models";

  // Read rather than assumed, so the later check holds whatever the machine already offers as a
  // folder.
  const std::optional<std::string> before = HostInstallDir();
  // Answers for the folder dialog, used up in order: the first click gets the empty folder, the
  // second the proper one.
  files_.folders = {empty.string(), ubek.string()};
  ClickFrame(win::CMainSheet::kUbekDirButton);
  EXPECT_EQ(messages_.Warnings(), std::vector<std::string>{UbekFolderError(empty.string())});
  // A refused folder must leave no trace, neither in the registry nor in the folder in use.
  EXPECT_FALSE(win::StoredUbekDir());
  EXPECT_EQ(HostInstallDir(), before);

  messages_.clear();
  ClickFrame(win::CMainSheet::kUbekDirButton);
  EXPECT_TRUE(messages_.all.empty());
  EXPECT_EQ(win::StoredUbekDir(), ubek.string());
  ASSERT_TRUE(HostInstallDir());
  // The folder in use ends in a backslash, the stored one does not. A trailing separator counts
  // when paths are compared, so it is added here.
  EXPECT_EQ(fs::path(*HostInstallDir()), fs::path(ubek.string() + "\\"));
  // The page's list is filled from the new folder, and the status line names it.
  EXPECT_TRUE(Enabled(IDC_KONV_BUFFER_STOP));
  // The list begins with an empty entry, and the model appears without its extension.
  EXPECT_EQ(Items(IDC_KONV_BUFFER_STOP), (std::vector<std::string>{"", "Puffer"}));
  // SB_GETTEXTW is given no buffer size, so the array has to be larger than any text the status
  // line shows here.
  wchar_t status[512] = {};
  SendMessageW(FrameControl(win::CMainSheet::kStatusLine), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_NE(win::Utf8(status).find(ubek.string()), std::string::npos) << win::Utf8(status);
}

TEST_F(WinFrameTest, ADroppedLayoutBecomesAnlage1AndARecentLayout) {
  // The name has letters outside ASCII, so a wrong conversion on the way would show.
  const fs::path other = dir_ / "Größe.anl";
  WriteBytes(other, original_);
  const std::wstring path = other.wstring();
  // The dropped list is a run of names, each closed by a null, with one more null at the end. The
  // two extra characters are those nulls, and GHND has already zeroed them, so the copy below
  // writes only the name.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // The names start directly behind the header, and this is their offset in bytes from its
  // beginning.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  path.copy(reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES)), path.size());
  GlobalUnlock(memory);
  // By the rules of this message the receiver releases the memory with DragFinish, so nothing is
  // freed here.
  SendMessageW(sheet_->frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  Pump();
  EXPECT_EQ(state_.currentLayoutPath, win::Utf8(path));
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verbinden"));
  EXPECT_EQ(Text(IDC_VERB_ANLAGE1), win::Utf8(path));
  const std::vector<std::string> recent = win::RecentLayouts();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(fs::path(win::Wide(recent.front())), fs::absolute(other));
}

TEST_F(WinFrameTest, RecentLayoutsAreNewestFirstWithoutDuplicatesAndOfferedInAnlage1) {
  const fs::path a = dir_ / "a.anl", b = dir_ / "b.anl";
  WriteBytes(a, original_);
  WriteBytes(b, original_);
  win::AddRecentLayout(a.string());
  win::AddRecentLayout(b.string());
  std::string upper = a.string();
  // toupper is undefined for negative values, which a char above 127 can have, hence the cast to
  // unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  win::AddRecentLayout(upper);                          // the same file, as Windows compares names
  win::AddRecentLayout((dir_ / "fehlt.anl").string());  // not a file: left out
  const std::vector<std::string> recent = win::RecentLayouts();
  ASSERT_EQ(recent.size(), 2u);
  // Adding the first file again moves it to the front, giving a, b. Case is folded because this
  // check does not care which spelling the list keeps.
  EXPECT_EQ(FoldFileNameCase(recent[0]), FoldFileNameCase(fs::absolute(a).string()));
  EXPECT_EQ(recent[1], fs::absolute(b).string());
  // Twelve more names on top of the two in the list push it to its limit. The files have no
  // content, so existing is enough to be listed.
  for (int i = 0; i < 12; ++i) {
    const fs::path p = dir_ / ("n" + std::to_string(i) + ".anl");
    WriteBytes(p, {});
    win::AddRecentLayout(p.string());
  }
  EXPECT_EQ(win::RecentLayouts().size(), static_cast<size_t>(kRecentLayoutLimit));

  // A successful operation puts its layout at the top; "Anlage1:" offers the list.
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
  Click(IDC_APPLY);
  EXPECT_EQ(fs::path(win::Wide(win::RecentLayouts().front())), fs::absolute(layout_));
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verbinden"));
  // The cast also checks the page order: if page 0 were another class, it would throw.
  EXPECT_TRUE(dynamic_cast<win::CPropVerb&>(sheet_->Page(0)).RecentOffered());
}

TEST_F(WinFrameTest, WindowIsResizableAndKeepsPlaceSizeAndPreviewInTheRegistry) {
  const LONG style = GetWindowLongW(sheet_->frame(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  // The seven tabs in one row, with a tenth of the row to spare for a wider font.
  HWND tabs = PropSheet_GetTabControl(sheet_->hwnd());
  // Tab positions are measured as laid out, so a longer title or a wider font can break these
  // checks without any change in the code.
  EXPECT_EQ(TabCtrl_GetRowCount(tabs), 1);
  RECT last, row;
  TabCtrl_GetItemRect(tabs, TabCtrl_GetItemCount(tabs) - 1, &last);
  GetClientRect(tabs, &row);
  // For a row 400 pixels wide the last tab may end at 360 at most.
  EXPECT_LE(last.right, row.right * 9 / 10);

  RECT sheetBefore, previewBefore;
  GetWindowRect(sheet_->hwnd(), &sheetBefore);
  GetWindowRect(sheet_->Preview().hwnd(), &previewBefore);
  RECT start;
  GetWindowRect(sheet_->frame(), &start);
  // Grows the frame by 150 by 100 pixels from its own starting size, so the test does not depend
  // on the screen's scaling.
  const int wide = start.right - start.left + 150, high = start.bottom - start.top + 100;
  // SWP_NOZORDER makes the null window argument ignored; without it null would mean the top of the
  // window order.
  SetWindowPos(sheet_->frame(), nullptr, 40, 30, wide, high, SWP_NOZORDER);
  Pump();
  RECT sheetAfter, previewAfter;
  GetWindowRect(sheet_->hwnd(), &sheetAfter);
  GetWindowRect(sheet_->Preview().hwnd(), &previewAfter);
  // The pages keep their size; the preview takes the room.
  EXPECT_EQ(sheetAfter.right - sheetAfter.left, sheetBefore.right - sheetBefore.left);
  EXPECT_EQ(sheetAfter.bottom - sheetAfter.top, sheetBefore.bottom - sheetBefore.top);
  EXPECT_GT(previewAfter.right - previewAfter.left, previewBefore.right - previewBefore.left);
  EXPECT_GT(previewAfter.bottom - previewAfter.top, previewBefore.bottom - previewBefore.top);

  ClickFrame(win::CMainSheet::kPreviewButton);
  EXPECT_FALSE(IsWindowVisible(sheet_->Preview().hwnd()));
  EXPECT_EQ(win::StoredSwitch(L"Vorschau"), false);
  RECT narrow;
  // Hiding the preview narrows the frame but keeps its height. This width, not the one set above,
  // is what must be stored on closing.
  GetWindowRect(sheet_->frame(), &narrow);
  EXPECT_LT(narrow.right - narrow.left, wide);

  // The place is read back only after the window has closed, as at the end of a real session.
  SendMessageW(sheet_->frame(), WM_CLOSE, 0, 0);
  Pump();
  const std::optional<win::WindowPlace> place = win::StoredWindowPlace();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->x, 40);
  EXPECT_EQ(place->y, 30);
  EXPECT_EQ(place->width, narrow.right - narrow.left);
  EXPECT_EQ(place->height, high);

  // The next window opens there, with the preview hidden.
  sheet_ = std::make_unique<win::CMainSheet>(win::PageContext{state_, messages_, files_, [] {}, {}});
  ASSERT_NE(sheet_->Create(), nullptr);
  Pump();
  RECT again;
  GetWindowRect(sheet_->frame(), &again);
  EXPECT_EQ(again.left, 40);
  EXPECT_EQ(again.top, 30);
  EXPECT_EQ(again.bottom - again.top, high);
  EXPECT_FALSE(IsWindowVisible(sheet_->Preview().hwnd()));
}

// The real message box, closed by a timer once it was measured.
int boxWidth = 0, boxNeeds = 0;
// A timer callback has no parameter for data of its own, so the results go out through the two
// globals. It runs inside the message box's own loop while Info is still waiting.
void CALLBACK MeasureAndCloseBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", L"UBEK-Anlagennahtstein");
  // The box may not be up yet; the timer keeps running and tries again at the next tick.
  if (!box) return;
  KillTimer(nullptr, timer);
  RECT r;
  GetWindowRect(box, &r);
  boxWidth = r.right - r.left;
  boxNeeds = win::CaptionWidth(box);
  // Acts as a press of OK, which ends the box and lets Info return to the test.
  SendMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(WinMessageBox, ShortMessagesShowTheWholeCaption) {
  for (const char* text : {"OK", "Operation ausgeführt."}) {
    // Cleared so that a measurement from the previous text cannot pass for this one.
    boxWidth = boxNeeds = 0;
    // Started before Info, which blocks until the box closes. Without a window the system picks
    // the timer's id, and the callback receives it and uses it to stop the timer.
    SetTimer(nullptr, 0, 50, MeasureAndCloseBox);
    win::WinMessages().Info(text);
    // Shows that the box was found and measured; otherwise the next check would pass with 0
    // against 0.
    EXPECT_GT(boxNeeds, 0) << text;
    EXPECT_GE(boxWidth, boxNeeds) << text;
  }
}

}  // namespace
}  // namespace nahtstein::test
