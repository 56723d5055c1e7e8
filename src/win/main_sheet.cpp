/*
 * Builds and runs the main window: a frame holding a property sheet as its child, a row of buttons
 * and a status line below it, and the preview at its right. RunMainSheet creates the window and
 * offers each message to CMainSheet::IsDialogMessage before dispatching it; what reaches the frame
 * goes through FrameProc to Handle. Pages, preview and buttons work on one shared AppState, and
 * UpdateState brings the buttons and the status line in step with it, on a timer and after
 * changes. The sheet has to exist before the bar and the layout, which take their font and
 * measures from it. Closing just hides the frame and sets a flag that ends the loop; the
 * destructor destroys the windows.
 */
#include "win/main_sheet.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "pages/delete_page.h"
#include "pages/handbook.h"
#include "pages/move_page.h"
#include "pages/page_cycle.h"
#include "pages/page_keys.h"
#include "pages/ubek_folder.h"
#include "pages/undo_page.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "win/file_chooser.h"
#include "win/prop_del.h"
#include "win/prop_immo.h"
#include "win/prop_konv.h"
#include "win/prop_move.h"
#include "win/prop_roll.h"
#include "win/prop_verb.h"
#include "win/prop_work.h"
#include "win/resource.h"
#include "win/win_messages.h"
#include "win/win_settings.h"
#include "win/win_text.h"

namespace nahtstein::win {

namespace {

constexpr wchar_t kSheetTitle[] = L"UBEK Anlagen Nahtstein";
constexpr wchar_t kFrameClass[] = L"NahtsteinHauptfenster";
constexpr int kApplyNow = 0x3021;  // the sheet's own "Übernehmen"
constexpr wchar_t kUndoText[] = L"&Rückgängig";
constexpr wchar_t kRedoText[] = L"Wieder&herstellen";
// The entries of the history menus have the ids base to base + kMaxHistorySteps - 1.
// GoThroughHistory tells undo from redo by these ranges alone, so they must not overlap each other
// or reach the button ids.
static_assert(CMainSheet::kUndoCommands + kMaxHistorySteps <= CMainSheet::kRedoCommands);
static_assert(CMainSheet::kRedoCommands + kMaxHistorySteps < CMainSheet::kUndoButton);
constexpr UINT_PTR kStateTimer = 1;
constexpr UINT kStateMs = 500;
constexpr int kDefaultPreviewWidth = 520;
constexpr int kMinPreviewWidth = 240;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The folder of the running program, or an empty path when its name cannot be read. A name that
// does not fit is cut and the returned length equals the buffer size, so the buffer doubles (260,
// 520, 1040 characters and so on) until the length is smaller.
std::filesystem::path ProgramDir() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Before the sheet's window is made from its template: a child of the frame instead of a
// window of its own.
int CALLBACK SheetTemplate(HWND, UINT message, LPARAM lParam) {
  // At this message lParam points to the dialog template in memory, which may still be changed.
  // The other messages of the callback carry no template.
  if (message != PSCB_PRECREATE || !lParam) return 0;
  auto* words = reinterpret_cast<WORD*>(lParam);
  DWORD* style = nullptr;
  DWORD* exStyle = nullptr;
  // In a plain DLGTEMPLATE this word is the upper half of the style; 0xFFFF there marks the
  // extended form. Version and signature fill words 0 and 1 and the help id words 2 and 3, so the
  // extended style starts at word 4 and the style at word 6.
  if (words[1] == 0xFFFF) {  // DLGTEMPLATEEX: version, signature, help id, extended style, style
    exStyle = reinterpret_cast<DWORD*>(words + 4);
    style = reinterpret_cast<DWORD*>(words + 6);
  } else {
    auto* t = reinterpret_cast<DLGTEMPLATE*>(lParam);
    style = &t->style;
    exStyle = &t->dwExtendedStyle;
  }
  *style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME | WS_MINIMIZEBOX |
                                WS_MAXIMIZEBOX | DS_CONTEXTHELP);
  *style |= WS_CHILD | WS_VISIBLE | DS_CONTROL | WS_CLIPSIBLINGS;
  *exStyle &= ~static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_APPWINDOW | WS_EX_CONTEXTHELP);
  *exStyle |= WS_EX_CONTROLPARENT;
  return 0;
}

// What the page shows now (its controls as typed); kNone for a page the preview does not follow.
PreviewRequest RequestOfPage(CPropPage* page, const AppState& state) {
  PreviewRequest r;
  if (page == nullptr) return r;
  r.spec = state.markerSpec;
  // The preview follows the fields as they are typed: a text that is no number yet draws
  // nothing beside the layout, and tells nothing.
  SilentMessages quiet;
  // The type of the page decides the kind of request. Where the fields cannot be read or
  // converted, the request goes back with its kind untouched, so that half-typed input draws no
  // operation.
  if (auto* del = dynamic_cast<CPropDel*>(page)) {
    if (!del->PeekFields()) return r;
    const std::optional<DeleteParams> params = ToDeleteParams(del->fields(), quiet);
    if (!params) return r;
    r.kind = PreviewRequest::kDelete;
    r.del = *params;
  } else if (auto* move = dynamic_cast<CPropMove*>(page)) {
    if (!move->PeekFields()) return r;
    const std::optional<MoveParams> params = ToMoveParams(move->fields(), quiet);
    if (!params) return r;
    r.kind = PreviewRequest::kMove;
    r.move = *params;
  } else if (auto* verb = dynamic_cast<CPropVerb*>(page)) {
    if (!verb->PeekFields()) return r;
    r.kind = PreviewRequest::kJoin;
    r.anlage2 = verb->fields().anlage2;
    r.direct = verb->fields().direkt;
  } else if (dynamic_cast<CPropWork*>(page) || dynamic_cast<CPropKonv*>(page)) {
    r.kind = PreviewRequest::kStrand;
  }
  return r;
}

// True for the ancestor itself and for its descendants at any depth. A null ancestor gives false,
// so callers may pass a window that has not been made yet.
bool IsWithin(HWND window, HWND ancestor) { return ancestor && (window == ancestor || IsChild(ancestor, window)); }

bool HasClass(HWND window, const wchar_t* name) {
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  return lstrcmpiW(kind, name) == 0;
}

// The combo box of a window: the combo box itself or the edit inside it; null for others.
HWND ComboOf(HWND window) {
  if (HasClass(window, L"ComboBox")) return window;
  HWND parent = GetParent(window);
  return parent && HasClass(parent, L"ComboBox") ? parent : nullptr;
}

// A text field or a list field of a page, where Return runs "Übernehmen".
bool IsField(HWND window) { return HasClass(window, L"Edit") || ComboOf(window) != nullptr; }

// An open list takes Return and Escape itself.
bool ListOpen(HWND window) {
  HWND combo = ComboOf(window);
  return combo && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

// A letter in lower case, umlauts too (CharLowerW takes a single letter in place of a text).
wchar_t Lower(WPARAM letter) {
  return static_cast<wchar_t>(
      reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<wchar_t*>(static_cast<UINT_PTR>(letter & 0xFFFF)))));
}

// The suggestions the shell's autocompletion shows below an edit (the recent layouts of
// "Anlage1:") are a popup window of this thread touching the edit's lower edge; while they
// are open, Return takes the chosen one and Escape closes them.
struct SuggestionSearch {
  RECT edit;
  bool found = false;
};

BOOL CALLBACK FindSuggestions(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<SuggestionSearch*>(search);
  // Returning TRUE goes on to the next window of the thread; FALSE further down ends the search at
  // the first match.
  if (!IsWindowVisible(window) || !(GetWindowLongW(window, GWL_STYLE) & WS_POPUP)) return TRUE;
  RECT r;
  GetWindowRect(window, &r);
  // The popup must start within 8 pixels of the edit's lower edge and overlap it horizontally.
  // With the edit ending at 100, a popup starting at 99 or 108 counts and one starting at 109 does
  // not.
  if (std::abs(r.top - s->edit.bottom) <= 8 && r.left < s->edit.right && r.right > s->edit.left) {
    s->found = true;
    return FALSE;
  }
  return TRUE;
}

// The edit inside a combo box is left out, because ListOpen looks after its list. The enumeration
// is finished when EnumThreadWindows returns, so the search record can live on the stack.
bool SuggestionsOpen(HWND edit) {
  if (!HasClass(edit, L"Edit") || ComboOf(edit)) return false;
  SuggestionSearch search;
  GetWindowRect(edit, &search.edit);
  EnumThreadWindows(GetCurrentThreadId(), &FindSuggestions, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The letter after the '&' of a control's text, in lower case; 0 without one.
wchar_t MnemonicOf(HWND control) {
  wchar_t text[128] = {};
  GetWindowTextW(control, text, 128);
  // "&&" stands for a plain ampersand and is skipped as a pair, while a single '&' marks the key:
  // "Vors&chau" gives c. The loop needs a character after the current one, so an '&' at the very
  // end marks nothing.
  for (const wchar_t* c = text; *c && c[1]; ++c) {
    if (*c != L'&') continue;
    if (c[1] != L'&') return Lower(c[1]);
    ++c;
  }
  return 0;
}

}  // namespace

void ShowAboutBox(HWND owner) { DialogBoxParamW(Instance(), MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, AboutProc, 0); }

// The callbacks set here and in Create hold this, so the object has to stay at its address. They
// read frame_ when they are called, since the window does not exist yet while the constructor
// runs.
CMainSheet::CMainSheet(const PageContext& sheetContext)
    : context_(sheetContext),
      marker_(sheetContext.state.markerSpec),
      programDir_(ProgramDir()),
      preview_(sheetContext.state) {
  openHelp_ = [this](const std::filesystem::path& file) {
    // ShellExecuteW reports success by a value above 32; smaller values are error codes.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(frame_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) >
           32;
  };
  // The pages are built with a changed copy of the context, whose showMarkerDialog opens the one
  // marker dialog of this window. The captions below are also keys: OpenLayout looks for its page
  // under "Verbinden", so renaming that tab means changing the search too.
  PageContext context = sheetContext;
  context.showMarkerDialog = [this] { marker_.Show(frame_); };
  // The tab order; each page is one line.
  pages_.push_back({L"Verbinden", std::make_unique<CPropVerb>(context)});
  pages_.push_back({L"Rollmaterial", std::make_unique<CPropRoll>(context)});
  pages_.push_back({L"Immobilien", std::make_unique<CPropImmo>(context)});
  pages_.push_back({L"Konvertieren", std::make_unique<CPropKonv>(context)});
  pages_.push_back({L"Verschieben", std::make_unique<CPropMove>(context)});
  pages_.push_back({L"Löschen", std::make_unique<CPropDel>(context)});
  pages_.push_back({L"Bearbeiten", std::make_unique<CPropWork>(context)});
}

CMainSheet::~CMainSheet() {
  if (frame_) {
    // The place has to be read while the frame still exists. The user data is cleared before the
    // frame is destroyed, so that the messages sent during DestroyWindow go to DefWindowProcW and
    // no longer reach this object through FrameProc.
    StorePlace();
    if (hwnd_) RemoveWindowSubclass(hwnd_, &CMainSheet::SheetProc, 1);
    SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);
    DestroyWindow(frame_);
  }
  if (icon_) DestroyIcon(icon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
  if (undoMenu_) DestroyMenu(undoMenu_);
  if (redoMenu_) DestroyMenu(redoMenu_);
}

// Builds the window from the outside in and returns the frame, or null when the class, the frame
// or the sheet cannot be made. CreateBar, PlaceFromSettings and Layout rely on the sheet's font
// and size, so they come after CreateSheet.
HWND CMainSheet::Create() {
  // The class is registered once per process, at the first call; later windows reuse the result.
  static const ATOM registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CMainSheet::FrameProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFrameClass;
    return RegisterClassExW(&wc);
  }();
  if (!registered) return nullptr;
  icon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_NAHTSTEIN), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_NAHTSTEIN), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  // The last argument carries this to FrameProc, which needs it for the messages that arrive
  // before CreateWindowExW returns. WS_EX_ACCEPTFILES makes dropped files arrive as WM_DROPFILES,
  // and WS_EX_CONTROLPARENT lets Tab move into the child windows.
  frame_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kFrameClass, kSheetTitle,
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 900, 500, nullptr,
                           nullptr, Instance(), this);
  if (!frame_) return nullptr;
  if (!CreateSheet()) {
    DestroyWindow(frame_);
    // With frame_ null again the destructor neither stores a place nor destroys the window a
    // second time.
    frame_ = nullptr;
    return nullptr;
  }
  CreateBar();
  undoMenu_ = CreatePopupMenu();
  redoMenu_ = CreatePopupMenu();
  preview_.Create(frame_);
  // The preview fetches its request through this callback, so the pages need not know about the
  // preview.
  preview_.SetRequestSource([this] { return CurrentRequest(); });
  preview_.SetMarkerTarget([this](bool start, uint16_t id) { marker_.PutNumber(frame_, start, id); });

  if (HMENU menu = GetSystemMenu(frame_, FALSE)) {
    wchar_t text[128] = {};
    wchar_t help[64] = {};
    if (LoadStringW(Instance(), IDS_ABOUTBOX, text, 128) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      // Also here, where it stays reachable while "Rückgängig" (and with it its drop-down) is
      // disabled: switched off, no change would ever leave something to undo.
      AppendMenuW(menu, MF_STRING, IDM_BACKUP, L"&Sicherung anlegen");
      if (LoadStringW(Instance(), IDS_HELP, help, 64) > 0) AppendMenuW(menu, MF_STRING, IDM_HELP, help);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
    }
  }
  SendMessageW(frame_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(frame_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

  // Both switches count as on until a choice has been stored. previewShown_ must be known before
  // PlaceFromSettings, which adds the preview's width to the default size.
  context_.state.cycle.keepBackup = StoredSwitch(L"Sicherung").value_or(true);
  previewShown_ = StoredSwitch(L"Vorschau").value_or(true);
  SendMessageW(Control(kPreviewButton), BM_SETCHECK, previewShown_ ? BST_CHECKED : BST_UNCHECKED, 0);
  ShowWindow(preview_.hwnd(), previewShown_ ? SW_SHOW : SW_HIDE);
  PlaceFromSettings();
  Layout();
  UpdateState();
  AddRecentLayout(context_.state.currentLayoutPath);
  SetTimer(frame_, kStateTimer, kStateMs, nullptr);
  return frame_;
}

// Makes the sheet as a modeless child of the frame. SheetTemplate, called back from
// PropertySheetW, changes the window styles before the window exists.
bool CMainSheet::CreateSheet() {
  std::vector<PROPSHEETPAGEW> pages;
  for (Entry& e : pages_) pages.push_back(e.page->SheetPage());
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW | PSH_USECALLBACK;
  header.hwndParent = frame_;
  header.hInstance = Instance();
  header.pszCaption = kSheetTitle;
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = 0;
  header.ppsp = pages.data();
  header.pfnCallback = &SheetTemplate;
  hwnd_ = reinterpret_cast<HWND>(PropertySheetW(&header));
  // A modeless sheet reports failure as 0 or as -1. Both become null, because the other methods
  // test hwnd_ against null.
  if (!hwnd_ || hwnd_ == reinterpret_cast<HWND>(-1)) {
    hwnd_ = nullptr;
    return false;
  }
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The unused strip with the buttons is cut off before the size is taken, since sheet_ is the
  // measure by which the button row, the preview and the minimum size are placed.
  RemoveSheetButtons();
  RECT r;
  GetWindowRect(hwnd_, &r);
  sheet_ = {r.right - r.left, r.bottom - r.top};
  font_ = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  // The pair of procedure and id 1 identifies the subclass; the destructor has to name the same
  // pair to remove it.
  SetWindowSubclass(hwnd_, &CMainSheet::SheetProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void CMainSheet::RemoveSheetButtons() {
  for (int id : {IDOK, IDCANCEL, kApplyNow, IDHELP}) {
    if (HWND button = GetDlgItem(hwnd_, id)) {
      ShowWindow(button, SW_HIDE);
      EnableWindow(button, FALSE);
    }
  }
  // The sheet ends below the tabs with the same margin as at their left.
  HWND tabs = PropSheet_GetTabControl(hwnd_);
  if (!tabs) return;
  RECT r;
  GetWindowRect(tabs, &r);
  // The tab rectangle is moved from screen to sheet coordinates, its two corners as two points, so
  // that r.left is the margin at the left of the tabs.
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  RECT client;
  GetClientRect(hwnd_, &client);
  // With a client height of 400, tabs ending at 350 and a left margin of 7, the sheet loses 400 -
  // 357 = 43 pixels. Nothing is cut when the tabs already reach that far down.
  const int cut = client.bottom - (r.bottom + r.left);
  if (cut <= 0) return;
  RECT window;
  GetWindowRect(hwnd_, &window);
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - cut,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height of everything under the sheet: a button of 14 dialog units with 4 units above and 4
// below, 22 in all, plus the status line. With a font whose 8 vertical units make 16 pixels the
// button row takes 44 pixels. The status line must exist already.
int CMainSheet::BelowSheet() const {
  RECT bar{0, 0, 0, 14 + 2 * 4};
  MapDialogRect(hwnd_, &bar);
  RECT status;
  GetWindowRect(Control(kStatusLine), &status);
  return bar.bottom + (status.bottom - status.top);
}

// Turns horizontal dialog units into pixels by the sheet's font. Vertical units have another
// scale, so heights are mapped through the bottom of a rectangle instead.
int CMainSheet::Pixels(int dialogUnitsX) const {
  RECT r{0, 0, dialogUnitsX, 0};
  MapDialogRect(hwnd_, &r);
  return r.right;
}

void CMainSheet::CreateBar() {
  struct Button {
    int id;
    const wchar_t* text;
    DWORD style;
  };
  const Button buttons[] = {
      {kUndoButton, kUndoText, BS_SPLITBUTTON | WS_TABSTOP | WS_GROUP},
      {kRedoButton, kRedoText, BS_SPLITBUTTON | WS_TABSTOP},
      {kPreviewButton, L"Vors&chau", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP},
      {kUbekDirButton, L"UBEK-&Verzeichnis...", BS_PUSHBUTTON | WS_TABSTOP},
  };
  // Place and size are provisional; Layout sets them. The order of creation is the order in which
  // Tab visits the buttons.
  for (const Button& b : buttons) {
    HWND button = CreateWindowExW(0, WC_BUTTONW, b.text, WS_CHILD | WS_VISIBLE | b.style, 0, 0, 10, 10, frame_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), Instance(), nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  SendMessageW(Control(kUndoButton), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kUndoText));
  SendMessageW(Control(kRedoButton), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kRedoText));
  HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, frame_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusLine)), Instance(), nullptr);
  SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void CMainSheet::Layout() {
  // WM_SIZE can arrive before the sheet exists, and then there is nothing to measure by.
  if (!frame_ || !hwnd_) return;
  RECT client;
  GetClientRect(frame_, &client);
  HWND status = Control(kStatusLine);
  // A status bar finds its own place at the bottom of its parent when it gets WM_SIZE, so its
  // height is read afterwards.
  SendMessageW(status, WM_SIZE, 0, 0);
  RECT s;
  GetWindowRect(status, &s);
  const int statusHeight = s.bottom - s.top;
  const int margin = Pixels(7), gap = Pixels(4);
  RECT height{0, 0, 0, 14};
  MapDialogRect(hwnd_, &height);
  const int buttonHeight = height.bottom;
  int x = margin;
  RECT above{0, 0, 0, 4};
  MapDialogRect(hwnd_, &above);
  const int y = sheet_.cy + above.bottom;
  // The widths are dialog units. From a margin of 7 and a gap of 4 the buttons start at about 7,
  // 81, 165 and 219 units, and the row ends near 299.
  for (auto [id, units] : {std::pair{kUndoButton, 70}, {kRedoButton, 80}, {kPreviewButton, 50}, {kUbekDirButton, 80}}) {
    const int w = Pixels(units);
    SetWindowPos(Control(id), nullptr, x, y, w, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    x += w + gap;
  }
  const int previewX = sheet_.cx;
  // The preview takes what is left beside the sheet: a client width of 1100, a sheet of 560 and a
  // margin of 14 give 526 pixels. A window too small for it would give a negative size, hence the
  // lower bound of 0.
  const int previewW = std::max(0, static_cast<int>(client.right) - previewX - margin);
  const int previewH = std::max(0, static_cast<int>(client.bottom) - statusHeight - 2 * margin);
  SetWindowPos(preview_.hwnd(), nullptr, previewX, margin, previewW, previewH, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sizes the frame so that its client area holds the sheet, the bar and, when shown, the preview. A
// stored place then replaces this default. The preview width is in pixels, its margin in dialog
// units.
void CMainSheet::PlaceFromSettings() {
  RECT r{0, 0, sheet_.cx + (previewShown_ ? kDefaultPreviewWidth + Pixels(7) : 0), sheet_.cy + BelowSheet()};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(frame_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(frame_, GWL_EXSTYLE)));
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  // The position Windows chose at creation is kept; just the right and bottom edges are derived
  // from the wanted size.
  GetWindowPlacement(frame_, &place);
  place.rcNormalPosition.right = place.rcNormalPosition.left + (r.right - r.left);
  place.rcNormalPosition.bottom = place.rcNormalPosition.top + (r.bottom - r.top);
  place.showCmd = SW_SHOWNORMAL;
  if (const std::optional<WindowPlace> stored = StoredWindowPlace()) {
    const RECT wanted{stored->x, stored->y, stored->x + stored->width, stored->y + stored->height};
    // A place on a monitor that is no longer there is not taken.
    if (MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL)) {
      place.rcNormalPosition = wanted;
      if (stored->maximized) place.showCmd = SW_SHOWMAXIMIZED;
    }
  }
  // This also shows the frame, which was created without WS_VISIBLE.
  SetWindowPlacement(frame_, &place);
}

void CMainSheet::StorePlace() const {
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!frame_ || !GetWindowPlacement(frame_, &place)) return;
  // The normal position is the one the window returns to, also while it is maximized or minimized.
  // Storing it with the maximized flag keeps both; a minimized window is stored as a normal one.
  const RECT& r = place.rcNormalPosition;
  StoreWindowPlace({r.left, r.top, r.right - r.left, r.bottom - r.top, place.showCmd == SW_SHOWMAXIMIZED});
}

LRESULT CALLBACK CMainSheet::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the object pointer given to CreateWindowExW. From here on the window knows
  // its object; messages before that get the default handling. frame_ is set here already because
  // Handle uses it before CreateWindowExW returns.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CMainSheet*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->frame_ = window;
  }
  auto* self = reinterpret_cast<CMainSheet*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT CMainSheet::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      if (!hwnd_) break;
      // The smallest size keeps the whole sheet and the bar visible, plus 240 pixels of preview
      // while that is shown.
      RECT r{0, 0, sheet_.cx + (previewShown_ ? kMinPreviewWidth + Pixels(7) : 0), sheet_.cy + BelowSheet()};
      AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(frame_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongW(frame_, GWL_EXSTYLE)));
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
      return 0;
    }
    case WM_TIMER:
      if (wParam == kStateTimer) UpdateState();
      return 0;
    case kLayoutChanged:
      UpdateState();
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked out. The ids
      // added to the system menu must therefore have these bits clear, or they would not match.
      if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
        ShowAboutBox(frame_);
        return 0;
      }
      if ((wParam & 0xFFF0) == IDM_HELP) {
        ShowHelp();
        return 0;
      }
      if ((wParam & 0xFFF0) == IDM_BACKUP) {
        SwitchBackup();
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      // The high word is set for the window menu. Its tick is refreshed at each opening, because
      // the setting can also be switched from the undo drop-down.
      if (HIWORD(lParam))
        CheckMenuItem(reinterpret_cast<HMENU>(wParam), IDM_BACKUP,
                      MF_BYCOMMAND | (context_.state.cycle.keepBackup ? MF_CHECKED : MF_UNCHECKED));
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kUndoButton:
          if (HIWORD(wParam) == BN_CLICKED) Undo();
          return 0;
        case kRedoButton:
          if (HIWORD(wParam) == BN_CLICKED) Redo();
          return 0;
        case kPreviewButton:
          if (HIWORD(wParam) == BN_CLICKED)
            ShowPreview(SendMessageW(Control(kPreviewButton), BM_GETCHECK, 0, 0) == BST_CHECKED);
          return 0;
        case kUbekDirButton:
          if (HIWORD(wParam) == BN_CLICKED) ChooseUbekDir();
          return 0;
        case kBackupSetting:
          SwitchBackup();
          return 0;
        default:
          // The entries of the two history menus arrive here as ordinary commands; an id outside
          // their ranges goes on to the default handling.
          if (GoThroughHistory(LOWORD(wParam))) return 0;
          break;
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if ((header->idFrom == static_cast<UINT_PTR>(kUndoButton) ||
           header->idFrom == static_cast<UINT_PTR>(kRedoButton)) &&
          header->code == BCN_DROPDOWN) {
        ShowHistoryMenu(static_cast<int>(header->idFrom));
        return 0;
      }
      break;
    }
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wParam);
      // One layout at a time: a drop of several files is left alone.
      if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        // The length does not count the closing null, so the buffer is one longer and is cut back
        // afterwards.
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, 0, path.data(), length + 1);
        path.resize(length);
        OpenLayout(Utf8(path));
        SetForegroundWindow(frame_);
      }
      DragFinish(drop);
      return 0;
    }
    case WM_CLOSE:
      StorePlace();
      // The window is hidden, not destroyed: the loop in RunMainSheet sees closed_ and leaves, and
      // the destructor then takes the windows down.
      closed_ = true;
      ShowWindow(frame_, SW_HIDE);
      return 0;
    case WM_DESTROY:
      closed_ = true;
      KillTimer(frame_, kStateTimer);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(frame_, message, wParam, lParam);
}

// Rebuilds the menu at each opening, so it shows the history as it stands. Entry i gets the id
// base + i, which GoThroughHistory turns back into i + 1 steps. The grey placeholder shares the
// first id, but a grey entry sends no command.
void CMainSheet::FillHistoryMenu(HMENU menu) {
  const bool undo = menu == undoMenu_;
  const HistoryMenus menus = HistoryMenusOf(context_.state);
  const std::vector<std::string>& steps = undo ? menus.undo : menus.redo;
  const int base = undo ? kUndoCommands : kRedoCommands;
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  if (steps.empty()) AppendMenuW(menu, MF_STRING | MF_GRAYED, static_cast<UINT_PTR>(base), L"(keine Schritte)");
  for (size_t i = 0; i < steps.size() && i < kMaxHistorySteps; ++i) {
    // "&" would mark the key of the item; a report shows it as it is.
    std::wstring text;
    for (const wchar_t c : Wide(steps[i])) text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(base) + i, text.c_str());
  }
  if (!undo) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (context_.state.cycle.keepBackup ? MF_CHECKED : MF_UNCHECKED), kBackupSetting,
              L"&Sicherung anlegen");
}

// The new value is stored at once. The menus read the flag when they open, so no tick has to be
// changed here.
void CMainSheet::SwitchBackup() {
  context_.state.cycle.keepBackup = !context_.state.cycle.keepBackup;
  StoreSwitch(L"Sicherung", context_.state.cycle.keepBackup);
}

void CMainSheet::ShowHistoryMenu(int button) {
  HMENU menu = button == kUndoButton ? undoMenu_ : redoMenu_;
  FillHistoryMenu(menu);
  RECT r;
  GetWindowRect(Control(button), &r);
  // The menu opens under the button's left edge. The choice is not returned here but sent to the
  // frame as WM_COMMAND.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, frame_, nullptr);
}

bool CMainSheet::GoThroughHistory(int command) {
  for (const int base : {kUndoCommands, kRedoCommands}) {
    if (command < base || command >= base + static_cast<int>(kMaxHistorySteps)) continue;
    // The first entry means one step, so kUndoCommands + 2 undoes three steps in one go.
    const auto steps = static_cast<unsigned>(command - base + 1);
    if (base == kUndoCommands)
      Undo(steps);
    else
      Redo(steps);
    return true;
  }
  return false;
}

// Shows or hides the preview and changes the frame's width to match. A frame of 1100 pixels with a
// preview of 526 and a margin of 14 shrinks to 560, and the remembered width brings it back to
// 1100.
void CMainSheet::ShowPreview(bool shown) {
  if (shown == previewShown_) return;
  RECT window;
  GetWindowRect(frame_, &window);
  RECT p;
  GetWindowRect(preview_.hwnd(), &p);
  const int margin = Pixels(7);
  int width = window.right - window.left;
  if (!shown) {
    previewWidth_ = p.right - p.left;
    width -= previewWidth_ + margin;
  } else {
    width += (previewWidth_ > 0 ? previewWidth_ : kDefaultPreviewWidth) + margin;
  }
  // The flag has to change before the frame is resized: WM_GETMINMAXINFO reads it, and with the
  // old value the minimum width would still include the preview and stop the frame from shrinking.
  previewShown_ = shown;
  SendMessageW(Control(kPreviewButton), BM_SETCHECK, shown ? BST_CHECKED : BST_UNCHECKED, 0);
  ShowWindow(preview_.hwnd(), shown ? SW_SHOW : SW_HIDE);
  // The pages keep their size: the window gives up or takes back the preview's room.
  if (!IsZoomed(frame_))
    SetWindowPos(frame_, nullptr, 0, 0, width, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
  // A maximized frame keeps its size and gets no WM_SIZE, so the layout is brought up to date
  // here.
  Layout();
  StoreSwitch(L"Vorschau", shown);
}

// Runs twice a second, so it compares first and touches a button or the status text just when
// something differs; otherwise the controls would be repainted at each tick.
void CMainSheet::UpdateState() {
  const UndoRedoState can = UndoRedoStateOf(context_.state.currentLayoutPath, context_.state.cycle);
  for (auto [id, enabled] : {std::pair{kUndoButton, can.undo}, {kRedoButton, can.redo}}) {
    HWND button = Control(id);
    if ((IsWindowEnabled(button) != FALSE) != enabled) EnableWindow(button, enabled);
  }
  const std::optional<std::string> dir = HostInstallDir();
  const std::wstring text = dir ? L"UBEK-Verzeichnis: " + Wide(*dir)
                                : std::wstring(L"UBEK-Verzeichnis: nicht gefunden – mit „UBEK-Verzeichnis...“ wählen");
  HWND status = Control(kStatusLine);
  wchar_t shown[1024] = {};
  SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(shown));
  if (text != shown) SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CMainSheet::Undo(unsigned steps) {
  UndoFromBar(context_.state, steps, context_.messages);
  UpdateState();
}

void CMainSheet::Redo(unsigned steps) {
  RedoFromBar(context_.state, steps, context_.messages);
  UpdateState();
}

void CMainSheet::ChooseUbekDir() {
  const std::optional<std::string> chosen =
      context_.fileChooser.ChooseFolder(frame_, HostInstallDir().value_or(std::string()));
  if (!chosen) return;
  // A folder that does not pass the check leaves the stored setting, the running option and the
  // pages as they were.
  if (const std::string error = UbekFolderError(*chosen); !error.empty()) {
    context_.messages.Warn(error);
    return;
  }
  StoreUbekDir(*chosen);
  SetHostInstallDirOption(*chosen);
  // The pages are told after the option is set, so that a page asking for the folder now gets the
  // new one.
  for (Entry& e : pages_) e.page->HostDirChanged();
  UpdateState();
}

// Hands the path to the "Verbinden" page, or sets it in the state directly when there is no such
// page. Either way the path joins the recent layouts and the buttons are refreshed for it.
void CMainSheet::OpenLayout(const std::string& path) {
  const int verb = IndexOf(L"Verbinden");
  if (auto* page = verb >= 0 ? dynamic_cast<CPropVerb*>(pages_[static_cast<size_t>(verb)].page.get()) : nullptr)
    page->OpenLayout(path);
  else
    context_.state.currentLayoutPath = path;
  AddRecentLayout(path);
  UpdateState();
}

PreviewRequest CMainSheet::CurrentRequest() const {
  CPropPage* page = CurrentPage();
  return page ? RequestOfPage(page, context_.state) : PreviewRequest{};
}

LRESULT CALLBACK CMainSheet::SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // Return in a field would press the sheet's hidden "OK": it neither runs an operation
  // nor ends the program.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == kApplyNow)) return 0;
  return DefSubclassProc(window, message, wParam, lParam);
}

// The position of the page with this caption, or -1. Callers must test for -1 before using it as
// an index.
int CMainSheet::IndexOf(std::wstring_view caption) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].caption == caption) return static_cast<int>(i);
  return -1;
}

void CMainSheet::ShowHelp() { OpenHandbook(programDir_, context_.messages, openHelp_); }

// Replaces the opener and the program folder set by the constructor. ShowHelp reads both at each
// call, so the change holds from the next request for help.
void CMainSheet::SetHelpOpener(std::function<bool(const std::filesystem::path&)> open,
                               std::filesystem::path programDir) {
  openHelp_ = std::move(open);
  programDir_ = std::move(programDir);
}

// Returns true when the message is dealt with and must not be dispatched again. The order of the
// tests matters: the dialog functions at the end would consume keys that the tests above them need
// to see first.
bool CMainSheet::IsDialogMessage(MSG* message) {
  // F1 is taken before the dialogs see it, wherever the focus is in the window.
  if (message->message == WM_KEYDOWN && message->wParam == VK_F1 &&
      (IsWithin(message->hwnd, frame_) || IsWithin(message->hwnd, marker_.hwnd()))) {
    ShowHelp();
    return true;
  }
  // The marker dialog is a window of its own: Tab, Enter and Escape in it move through and
  // close that dialog, not the sheet.
  if (HWND marker = marker_.hwnd(); IsWithin(message->hwnd, marker))
    return ::IsDialogMessageW(marker, message) != FALSE;
  // This must come before the Escape test below, or closing the suggestions would end the program
  // instead.
  if (message->message == WM_KEYDOWN && IsWithin(message->hwnd, frame_) &&
      (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE) && SuggestionsOpen(message->hwnd)) {
    // Straight to the edit, whose autocompletion takes them; the dialog would not pass them on.
    TranslateMessage(message);
    DispatchMessageW(message);
    return true;
  }
  // With a list open, Return and Escape skip this block and go on to the sheet, whose combo box
  // closes its list.
  if (message->message == WM_KEYDOWN && IsWithin(message->hwnd, frame_) && !ListOpen(message->hwnd)) {
    if (message->wParam == VK_ESCAPE) {
      EndOnEscape();
      return true;
    }
    // Return in a field runs the page's "Übernehmen", never "OK", which would end the program.
    CPropPage* page = CurrentPage();
    // Return on something other than a field, such as a button, is left to the dialog handling
    // below.
    if (message->wParam == VK_RETURN && page && IsWithin(message->hwnd, page->hwnd()) && IsField(message->hwnd)) {
      page->Apply();
      return true;
    }
  }
  // The mnemonics of the buttons below the sheet work from the pages too.
  if (message->message == WM_SYSCHAR && IsWithin(message->hwnd, frame_)) {
    // Alt with a letter arrives as WM_SYSCHAR. The bar takes r, h, c and v ahead of equal
    // mnemonics on a page; while its button is disabled, the letter goes on to the page.
    const wchar_t key = Lower(message->wParam);
    for (int id : {kUndoButton, kRedoButton, kPreviewButton, kUbekDirButton}) {
      HWND button = Control(id);
      if (MnemonicOf(button) == key && IsWindowEnabled(button)) {
        // The simulated click sends BN_CLICKED to the frame, so the key takes the same path
        // through Handle as the mouse, and the preview button changes its check state first.
        SendMessageW(button, BM_CLICK, 0, 0);
        return true;
      }
    }
  }
  // The sheet needs its own function, which also handles the keys for changing tabs. Messages for
  // the preview pass by both dialog functions, so its keys reach it by normal dispatch.
  if (IsWithin(message->hwnd, hwnd_)) return PropSheet_IsDialogMessage(hwnd_, message) != FALSE;
  if (IsWithin(message->hwnd, frame_) && !IsWithin(message->hwnd, preview_.hwnd()))
    return ::IsDialogMessageW(frame_, message) != FALSE;
  return false;
}

// Finds the visible page by its window. The test of current matters because a property sheet makes
// a page's window when the page is first shown: a page without one could otherwise match a null
// handle.
CPropPage* CMainSheet::CurrentPage() const {
  HWND current = hwnd_ ? PropSheet_GetCurrentPageHwnd(hwnd_) : nullptr;
  for (const Entry& e : pages_)
    if (current && e.page->hwnd() == current) return e.page.get();
  return nullptr;
}

// Input not yet applied on any page counts, not just on the visible one. Sending WM_CLOSE takes
// the same way out as the close button, so the place is stored and closed_ is set when the call
// returns.
void CMainSheet::EndOnEscape() {
  bool typed = false;
  for (const Entry& e : pages_) typed = typed || e.page->TypedSinceApply();
  if (MayEndOnEscape(typed, context_.messages)) SendMessageW(frame_, WM_CLOSE, 0, 0);
}

// A modeless property sheet shows that it has ended by having no current page, so that counts as
// closed too.
bool CMainSheet::Closed() const { return closed_ || !hwnd_ || !PropSheet_GetCurrentPageHwnd(hwnd_); }

// Runs the program's window until it is closed. The messages and the file chooser are declared
// before the sheet because it refers to them, and the inner block destroys the sheet before OLE is
// shut down.
int RunMainSheet(AppState& state) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The folder chooser is a shell dialog.
  OleInitialize(nullptr);

  WinMessages messages;
  CommonFileChooser files;
  bool ended = false;
  const auto endProgram = [&ended] {
    ended = true;
    // GetMessageW waits until something arrives; the empty message wakes the loop so that it sees
    // ended at once.
    PostMessageW(nullptr, WM_NULL, 0, 0);
  };
  {
    CMainSheet sheet(PageContext{state, messages, files, endProgram, {}});
    if (!sheet.Create()) return 0;
    MSG msg;
    // The flags are tested before waiting for the next message. GetMessageW gives 0 for WM_QUIT
    // and -1 for an error, and both end the loop.
    while (!ended && !sheet.Closed() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (!sheet.IsDialogMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  OleUninitialize();
  return 0;
}

}  // namespace nahtstein::win
