// The main window "UBEK Anlagen Nahtstein": a frame window of our own that holds the
// property sheet with the pages in their fixed tab order, below it "Rückgängig",
// "Wiederherstellen", "Vorschau" and "UBEK-Verzeichnis...", beside it the preview, and a status line naming the
// UBEK folder in use. The frame is a plain top-level window so that it can be resized,
// minimised and maximised and takes dropped files; the sheet inside keeps its size (its
// pages keep their layout) and the preview takes the room the window gains. "Rückgängig" and
// "Wiederherstellen" go one step through the layout's history; the drop-down of each lists
// the steps it can go, read as it opens (its k-th item goes k + 1 steps; pages/undo_page.h),
// the one of "Rückgängig" with "Sicherung anlegen" below them. The help (F1)
// and about entries are in the frame's system menu. The sheet's own OK / Abbrechen / Übernehmen row is removed:
// every page carries its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "win/marker_dlg.h"
#include "win/preview.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CMainSheet {
 public:
  // Controls and commands of the frame.
  static constexpr int kUndoButton = 40001;
  static constexpr int kPreviewButton = 40002;
  static constexpr int kUbekDirButton = 40003;
  static constexpr int kStatusLine = 40004;
  static constexpr int kRedoButton = 40005;
  static constexpr int kBackupSetting = 40010;  // "Sicherung anlegen" in the menu of "Rückgängig"
  // The commands of the history's items in the drop-downs: base + (steps - 1).
  static constexpr int kUndoCommands = 0x1000;
  static constexpr int kRedoCommands = 0x2000;

  explicit CMainSheet(const PageContext& context);
  ~CMainSheet();
  CMainSheet(const CMainSheet&) = delete;
  CMainSheet& operator=(const CMainSheet&) = delete;

  // Creates and shows the window at its stored place, first page in front; null when that
  // failed.
  HWND Create();
  // The frame window: caption, icon, system menu, size.
  HWND frame() const { return frame_; }
  // The property sheet inside the frame.
  HWND hwnd() const { return hwnd_; }
  HWND Control(int id) const { return GetDlgItem(frame_, id); }

  // The pages in tab order with their tab captions.
  size_t PageCount() const { return pages_.size(); }
  CPropPage& Page(size_t index) const { return *pages_[index].page; }
  const std::wstring& Caption(size_t index) const { return pages_[index].caption; }
  // The index of the page under caption, or -1.
  int IndexOf(std::wstring_view caption) const;

  // The shared "Marker definieren" dialog; its window is null until first shown.
  CMarkerDlg& MarkerDialog() { return marker_; }
  CPreview& Preview() { return preview_; }

  // Makes the file (UTF-8) the layout every page works on (Anlage1 of "Verbinden").
  void OpenLayout(const std::string& path);
  void ChooseUbekDir();
  void Undo(unsigned steps = 1);
  void Redo(unsigned steps = 1);
  // The drop-downs of "Rückgängig" and "Wiederherstellen", and how they are filled as they
  // open: the steps of the current layout's history.
  HMENU UndoMenu() const { return undoMenu_; }
  HMENU RedoMenu() const { return redoMenu_; }
  void FillHistoryMenu(HMENU menu);
  void ShowPreview(bool shown);
  // Enables "Rückgängig" and "Wiederherstellen" while each has something to do on the
  // current layout, and shows the UBEK folder.
  void UpdateState();

  // Opens the handbook beside the program in the browser ("Hilfe" in the system menu, F1).
  void ShowHelp();
  // How the handbook is opened (default: ShellExecuteW) and the folder it is looked for from
  // (default: the program's own); tests set both.
  void SetHelpOpener(std::function<bool(const std::filesystem::path&)> open, std::filesystem::path programDir);

  // For the message loop: true when the message was for the sheet, its pages, the frame's
  // buttons or the marker dialog (F1 in any of them opens the handbook).
  bool IsDialogMessage(MSG* message);
  // The window was closed by its close box, the system menu or Escape.
  bool Closed() const;
  // The page in front; null before the sheet is there.
  CPropPage* CurrentPage() const;
  // Escape: closes the window, after asking when a page holds typed text not yet applied.
  void EndOnEscape();

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateSheet();
  void RemoveSheetButtons();
  void CreateBar();
  void Layout();
  void PlaceFromSettings();
  void StorePlace() const;
  // "Sicherung anlegen", in the drop-down of "Rückgängig" and in the system menu.
  void SwitchBackup();
  // Opens the drop-down of the split button below it.
  void ShowHistoryMenu(int button);
  // A command of a history item: true when it was one (and has gone its steps).
  bool GoThroughHistory(int command);
  PreviewRequest CurrentRequest() const;
  int Pixels(int dialogUnitsX) const;
  // The height of the button row and the status line.
  int BelowSheet() const;

  struct Entry {
    std::wstring caption;
    std::unique_ptr<CPropPage> page;
  };
  PageContext context_;
  CMarkerDlg marker_;
  std::function<bool(const std::filesystem::path&)> openHelp_;
  std::filesystem::path programDir_;
  CPreview preview_;
  std::vector<Entry> pages_;
  HWND frame_ = nullptr;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HMENU undoMenu_ = nullptr;
  HMENU redoMenu_ = nullptr;
  SIZE sheet_{};  // the sheet's size without its button row
  bool previewShown_ = true;
  int previewWidth_ = 0;  // the preview's width when it was last hidden
  bool closed_ = false;
};

// Shows the about box "Info über nahtstein" and returns when it is closed.
void ShowAboutBox(HWND owner);

// The program: the sheet on the layout path in state, running until a page ends the
// program or the window is closed. Returns the exit status (0).
int RunMainSheet(AppState& state);

}  // namespace nahtstein::win
