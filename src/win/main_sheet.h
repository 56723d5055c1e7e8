// The main window: the modeless property sheet "UBEK Anlagen Nahtstein" with the pages in
// their fixed tab order, the program icon, and in the system menu "Rückgängig" and
// "Wiederherstellen" (each a submenu of the steps of the layout's history, filled as it
// opens: its k-th item goes k steps; pages/undo_page.h) and the help (F1) and about
// entries. The sheet's own OK / Abbrechen / Übernehmen row is removed: every page carries
// its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "win/marker_dlg.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CMainSheet {
 public:
  explicit CMainSheet(const PageContext& context);
  ~CMainSheet();
  CMainSheet(const CMainSheet&) = delete;
  CMainSheet& operator=(const CMainSheet&) = delete;

  // Creates and shows the window, first page in front; null when that failed.
  HWND Create();
  HWND hwnd() const { return hwnd_; }

  // The pages in tab order with their tab captions.
  size_t PageCount() const { return pages_.size(); }
  CPropPage& Page(size_t index) const { return *pages_[index].page; }
  const std::wstring& Caption(size_t index) const { return pages_[index].caption; }
  // The index of the page under caption, or -1.
  int IndexOf(std::wstring_view caption) const;

  // The shared "Marker definieren" dialog; its window is null until first shown.
  CMarkerDlg& MarkerDialog() { return marker_; }

  // Opens the handbook beside the program in the browser ("Hilfe" in the system menu, F1).
  void ShowHelp();
  // How the handbook is opened (default: ShellExecuteW) and the folder it is looked for from
  // (default: the program's own); tests set both.
  void SetHelpOpener(std::function<bool(const std::filesystem::path&)> open, std::filesystem::path programDir);

  // The submenus "Rückgängig" and "Wiederherstellen" of the system menu.
  HMENU UndoMenu() const { return undoMenu_; }
  HMENU RedoMenu() const { return redoMenu_; }

  // For the message loop: true when the message was for the sheet, its pages or the
  // marker dialog (F1 in any of them opens the handbook).
  bool IsDialogMessage(MSG* message);
  // The sheet was closed by its close box, the system menu or Escape.
  bool Closed() const;

 private:
  static LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
  void RemoveSheetButtons();
  // Fills the submenu with the steps it can go, as it opens.
  void FillHistoryMenu(HMENU menu);
  // A system command of a history item: true when it was one (and has gone its steps).
  bool GoThroughHistory(UINT command);

  struct Entry {
    std::wstring caption;
    std::unique_ptr<CPropPage> page;
  };
  CMarkerDlg marker_;
  AppState& state_;
  Messages& messages_;
  std::function<bool(const std::filesystem::path&)> openHelp_;
  std::filesystem::path programDir_;
  std::vector<Entry> pages_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HMENU undoMenu_ = nullptr;
  HMENU redoMenu_ = nullptr;
};

// Shows the about box "Info über nahtstein" and returns when it is closed.
void ShowAboutBox(HWND owner);

// The program: the sheet on the layout path in state, running until a page ends the
// program or the sheet is closed. Returns the exit status (0).
int RunMainSheet(AppState& state);

}  // namespace nahtstein::win
