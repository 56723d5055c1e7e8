// The frame every page of the Windows sheet shares: a dialog template with the page's
// controls and the buttons "OK", "Übernehmen" and "Abbrechen", and the apply cycle behind
// them. A page copies its controls into the same fields as the Qt page and calls the same
// page function.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>
// after windows.h, which it needs
#include <prsht.h>

#include "pages/page_cycle.h"

namespace nahtstein {
class Messages;
}  // namespace nahtstein

namespace nahtstein::win {

class FileChooser;

// Keeps the wait cursor up while a page loads or changes a layout, on every way out.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// Posted to the main window after an operation changed the layout (its undo state).
inline constexpr UINT kLayoutChanged = WM_APP + 1;

// What the pages share: the layout they work on, the message boxes, the file chooser, and
// how the program ends (the sheet's message loop ends; tests count it).
struct PageContext {
  AppState& state;
  Messages& messages;
  FileChooser& fileChooser;
  std::function<void()> endProgram;
  // Shows the shared "Marker definieren" dialog (set by the sheet).
  std::function<void()> showMarkerDialog;
};

class CPropPage {
 public:
  CPropPage(const PageContext& context, int templateId);
  virtual ~CPropPage() = default;
  CPropPage(const CPropPage&) = delete;
  CPropPage& operator=(const CPropPage&) = delete;

  // The PROPSHEETPAGEW the sheet creates the page from.
  PROPSHEETPAGEW SheetPage();
  // The page's window once the sheet has shown it; null before.
  HWND hwnd() const { return hwnd_; }

  // Copies the controls into the page's fields and runs the page operation under the wait
  // cursor. False when either step failed after showing its message, or when an
  // operation is already running.
  PageResult RunOperation();
  // Copies the controls into the page's fields without any message (a text a layout
  // cannot hold gives false), for the preview that follows what is typed.
  bool PeekFields();
  // The UBEK folder was chosen anew: lists the page took from it are filled again.
  virtual void HostDirChanged() {}
  // "Übernehmen" as if clicked (Return in a field of the page).
  void Apply();
  // True when the user typed in a text field of the page since its operation last
  // succeeded (Escape asks before it throws that away).
  bool TypedSinceApply() const { return typed_; }

 protected:
  // The page's window exists: show the fields in the controls.
  virtual void OnInit() {}
  // Copies the controls into the fields; false after a message for a text that a layout
  // cannot hold.
  virtual bool UpdateFields() = 0;
  // Loads the current layout afresh, changes it by the fields and saves it.
  virtual PageResult PageOperation() = 0;
  // A command of one of the page's own controls; true when handled.
  virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }

  const PageContext& context() const { return context_; }
  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
  bool Checked(int id) const;
  void SetChecked(int id, bool checked) const;
  // Edit texts in the fields' Windows-1252.
  void SetText(int id, std::string_view cp1252) const;
  std::optional<std::string> TypedText(int id, std::string_view label) const;
  // Combo lists: items in Windows-1252 or UTF-8, the chosen index (-1: none).
  void SetComboItems(int id, const std::vector<std::string>& cp1252Items) const;
  void SetComboUtf8Items(int id, const std::vector<std::string>& utf8Items) const;
  int ComboIndex(int id) const;
  void SetComboIndex(int id, int index) const;
  // Texts that are not layout data (file paths) in UTF-8.
  void SetUtf8Text(int id, std::string_view utf8) const;
  std::string Utf8Text(int id) const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnButton(int id);

  PageContext context_;
  int templateId_;
  HWND hwnd_ = nullptr;
  bool running_ = false;
  bool quiet_ = false;
  // While the page itself puts a text into a control, the control's change is not typing.
  mutable bool filling_ = false;
  bool typed_ = false;
};

}  // namespace nahtstein::win
