#include "win/main_sheet.h"

#include <commctrl.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "pages/handbook.h"
#include "pages/page_cycle.h"
#include "pages/undo_page.h"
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
#include "win/win_text.h"

namespace nahtstein::win {

namespace {

constexpr wchar_t kSheetTitle[] = L"UBEK Anlagen Nahtstein";
constexpr int kApplyNow = 0x3021;  // the sheet's own "Übernehmen"
// The commands of the history's items: base + 16 * (steps - 1), as a system command's low
// four bits are the system's own. Both ranges end below the system's commands (0xF000).
constexpr UINT kUndoCommands = 0x1000;
constexpr UINT kRedoCommands = 0x5000;
static_assert(kUndoCommands + 16 * kMaxHistorySteps <= kRedoCommands);
static_assert(kRedoCommands + 16 * kMaxHistorySteps < 0xF000);

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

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

}  // namespace

void ShowAboutBox(HWND owner) { DialogBoxParamW(Instance(), MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, AboutProc, 0); }

CMainSheet::CMainSheet(const PageContext& sheetContext)
    : marker_(sheetContext.state.markerSpec),
      state_(sheetContext.state),
      messages_(sheetContext.messages),
      programDir_(ProgramDir()) {
  openHelp_ = [this](const std::filesystem::path& file) {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(hwnd_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  };
  PageContext context = sheetContext;
  context.showMarkerDialog = [this] { marker_.Show(hwnd_); };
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
  if (hwnd_) {
    RemoveWindowSubclass(hwnd_, &CMainSheet::SheetProc, 1);
    DestroyWindow(hwnd_);
  }
  if (icon_) DestroyIcon(icon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

HWND CMainSheet::Create() {
  icon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_NAHTSTEIN), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_NAHTSTEIN), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  std::vector<PROPSHEETPAGEW> pages;
  for (Entry& e : pages_) pages.push_back(e.page->SheetPage());

  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW | PSH_USEHICON;
  header.hwndParent = nullptr;
  header.hInstance = Instance();
  header.hIcon = icon_;
  header.pszCaption = kSheetTitle;
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = 0;
  header.ppsp = pages.data();
  hwnd_ = reinterpret_cast<HWND>(PropertySheetW(&header));
  if (!hwnd_ || hwnd_ == reinterpret_cast<HWND>(-1)) {
    hwnd_ = nullptr;
    return nullptr;
  }
  // The sheet's caption, not "Eigenschaften für ...".
  SetWindowTextW(hwnd_, kSheetTitle);
  RemoveSheetButtons();

  if (HMENU menu = GetSystemMenu(hwnd_, FALSE)) {
    wchar_t text[128] = {};
    wchar_t help[64] = {};
    if (LoadStringW(Instance(), IDS_ABOUTBOX, text, 128) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      undoMenu_ = CreatePopupMenu();
      redoMenu_ = CreatePopupMenu();
      // The system menu owns them from here on and destroys them with the window. Its own
      // "Wiederherstellen" (the window's size) stands above: ours says what it restores.
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(undoMenu_), L"&Rückgängig");
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(redoMenu_), L"Wiederherstellen im &Verlauf");
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      if (LoadStringW(Instance(), IDS_HELP, help, 64) > 0) AppendMenuW(menu, MF_STRING, IDM_HELP, help);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
    }
  }
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  SetWindowSubclass(hwnd_, &CMainSheet::SheetProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return hwnd_;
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
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  RECT client;
  GetClientRect(hwnd_, &client);
  const int cut = client.bottom - (r.bottom + r.left);
  if (cut <= 0) return;
  RECT window;
  GetWindowRect(hwnd_, &window);
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - cut,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainSheet::FillHistoryMenu(HMENU menu) {
  const bool undo = menu == undoMenu_;
  const HistoryMenus menus = HistoryMenusOf(state_);
  const std::vector<std::string>& steps = undo ? menus.undo : menus.redo;
  const UINT base = undo ? kUndoCommands : kRedoCommands;
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  if (steps.empty()) {
    AppendMenuW(menu, MF_STRING | MF_GRAYED, base, L"(keine Schritte)");
    return;
  }
  for (size_t i = 0; i < steps.size() && i < kMaxHistorySteps; ++i) {
    // "&" would mark the key of the item; a report shows it as it is.
    std::wstring text;
    for (const wchar_t c : Wide(steps[i])) text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
    AppendMenuW(menu, MF_STRING, base + 16 * static_cast<UINT>(i), text.c_str());
  }
}

bool CMainSheet::GoThroughHistory(UINT command) {
  for (const UINT base : {kUndoCommands, kRedoCommands}) {
    if (command < base || command >= base + 16 * kMaxHistorySteps) continue;
    const unsigned steps = (command - base) / 16 + 1;
    if (base == kUndoCommands)
      UndoFromBar(state_, steps, messages_);
    else
      RedoFromBar(state_, steps, messages_);
    return true;
  }
  return false;
}

void CMainSheet::ShowHelp() { OpenHandbook(programDir_, messages_, openHelp_); }

void CMainSheet::SetHelpOpener(std::function<bool(const std::filesystem::path&)> open,
                               std::filesystem::path programDir) {
  openHelp_ = std::move(open);
  programDir_ = std::move(programDir);
}

LRESULT CALLBACK CMainSheet::SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
        ShowAboutBox(window);
        return 0;
      }
      if ((wParam & 0xFFF0) == IDM_HELP) {
        reinterpret_cast<CMainSheet*>(self)->ShowHelp();
        return 0;
      }
      if (reinterpret_cast<CMainSheet*>(self)->GoThroughHistory(static_cast<UINT>(wParam & 0xFFF0))) return 0;
      break;
    case WM_INITMENUPOPUP: {
      auto* sheet = reinterpret_cast<CMainSheet*>(self);
      const auto menu = reinterpret_cast<HMENU>(wParam);
      if (menu && (menu == sheet->undoMenu_ || menu == sheet->redoMenu_)) sheet->FillHistoryMenu(menu);
      break;
    }
    case WM_COMMAND:
      // Return in a field would press the sheet's hidden "OK": it neither runs an
      // operation nor ends the program.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == kApplyNow) return 0;
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

int CMainSheet::IndexOf(std::wstring_view caption) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].caption == caption) return static_cast<int>(i);
  return -1;
}

bool CMainSheet::IsDialogMessage(MSG* message) {
  // F1 is taken before the dialogs see it, wherever the focus is in the sheet's windows.
  if (message->message == WM_KEYDOWN && message->wParam == VK_F1 && hwnd_ &&
      (message->hwnd == hwnd_ || IsChild(hwnd_, message->hwnd) ||
       (marker_.hwnd() && (message->hwnd == marker_.hwnd() || IsChild(marker_.hwnd(), message->hwnd))))) {
    ShowHelp();
    return true;
  }
  // The marker dialog is a window of its own: Tab, Enter and Escape in it move through and
  // close that dialog, not the sheet.
  if (HWND marker = marker_.hwnd(); marker && (message->hwnd == marker || IsChild(marker, message->hwnd)))
    return ::IsDialogMessageW(marker, message) != FALSE;
  return hwnd_ && PropSheet_IsDialogMessage(hwnd_, message);
}

bool CMainSheet::Closed() const { return !hwnd_ || !PropSheet_GetCurrentPageHwnd(hwnd_); }

int RunMainSheet(AppState& state) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  WinMessages messages;
  CommonFileChooser files;
  bool ended = false;
  const auto endProgram = [&ended] {
    ended = true;
    PostMessageW(nullptr, WM_NULL, 0, 0);
  };
  CMainSheet sheet(PageContext{state, messages, files, endProgram, {}});
  if (!sheet.Create()) return 0;
  MSG msg;
  while (!ended && !sheet.Closed() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!sheet.IsDialogMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return 0;
}

}  // namespace nahtstein::win
