/*
 * Runs one modeless dialog whose mode list and two number fields edit a MarkerSpec owned
 * elsewhere. The window is created by the first Show and filled from the spec once, in
 * WM_INITDIALOG; after that the controls lead, and a later change of the spec from outside does
 * not reach them. User edits arrive in DialogProc, which has Store read the controls back into the
 * spec. PutNumber and Reset change the controls from code and then call ApplyEnableRules and Store
 * themselves.
 */
#include "win/marker_dlg.h"

#include <algorithm>
#include <string>

#include "pages/marker_dialog.h"
#include "pages/preview_model.h"
#include "win/resource.h"
#include "win/win_text.h"

namespace nahtstein::win {

// DestroyWindow sends WM_DESTROY to DialogProc while this object still exists, and that clears
// hwnd_. If the owner's end has already destroyed the dialog, hwnd_ is null here and nothing is
// destroyed twice.
CMarkerDlg::~CMarkerDlg() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void CMarkerDlg::Show(HWND owner) {
  if (!hwnd_) {
    hwnd_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MARKER), owner, &CMarkerDlg::DialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (!hwnd_) return;
    // Only a newly created window is placed; on later calls it stays where the user moved it.
    PlaceBeside(owner);
  }
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

// Right of the owner's window where the screen has room, else left of it, else over its
// right edge: never over the tabs and fields at its left.
void CMarkerDlg::PlaceBeside(HWND owner) const {
  if (!owner) return;
  RECT o, d;
  GetWindowRect(owner, &o);
  GetWindowRect(hwnd_, &d);
  const int w = d.right - d.left, h = d.bottom - d.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  // With an owner from 100 to 900 and a dialog 300 wide, x is 900 if the work area reaches 1280.
  // If it runs from 0 to 1100, neither side has room (900 + 300 > 1100, 100 - 300 < 0), so x
  // becomes 900 - 300 = 600.
  int x = o.right;
  if (x + w > work.right)
    x = o.left - w >= work.left ? static_cast<int>(o.left) - w
                                : std::max(static_cast<int>(work.left), static_cast<int>(o.right) - w);
  // std::clamp needs its lower bound not above the upper one, so a dialog taller than the work
  // area gets bottom = top and starts at the top edge.
  const int top = work.top, bottom = std::max(top, static_cast<int>(work.bottom) - h);
  const int y = std::clamp(static_cast<int>(o.top), top, bottom);
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMarkerDlg::PutNumber(HWND owner, bool start, uint16_t id) {
  Show(owner);
  if (!hwnd_) return;
  const int index = static_cast<int>(SendDlgItemMessageW(hwnd_, IDC_MARKER_MODE, CB_GETCURSEL, 0, 0));
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the enable rules have to be applied by hand after it.
  SendDlgItemMessageW(hwnd_, IDC_MARKER_MODE, CB_SETCURSEL, static_cast<WPARAM>(MarkerModeForNumber(index, start)), 0);
  ApplyEnableRules();
  SetDlgItemTextW(hwnd_, start ? IDC_MARKER_START : IDC_MARKER_END, std::to_wstring(id).c_str());
  Store();
}

INT_PTR CALLBACK CMarkerDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CMarkerDlg*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->hwnd_ = window;
    HWND mode = GetDlgItem(window, IDC_MARKER_MODE);
    for (std::string_view item : kMarkerModeItems)
      SendMessageW(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    // Filled once, here; the controls keep what they hold when the dialog is shown again.
    const MarkerDialogFields fields = FillMarkerDialog(self->spec_);
    // SetDlgItemTextW raises EN_CHANGE at once; without the flag the first text would store a
    // half-filled dialog over the spec.
    self->filling_ = true;
    SendMessageW(mode, CB_SETCURSEL, static_cast<WPARAM>(fields.index), 0);
    SetDlgItemTextW(window, IDC_MARKER_START, Wide(fields.startText).c_str());
    SetDlgItemTextW(window, IDC_MARKER_END, Wide(fields.endText).c_str());
    self->filling_ = false;
    self->ApplyEnableRules();
    return TRUE;
  }
  auto* self = reinterpret_cast<CMarkerDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  // Messages such as WM_SETFONT come before WM_INITDIALOG has stored the pointer.
  if (!self) return FALSE;
  if (message == WM_DESTROY) {  // with its owner, the sheet
    self->hwnd_ = nullptr;
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case IDOK:
    case IDCANCEL:  // "Beenden", Escape, the close box: hide, keep everything
      ShowWindow(window, SW_HIDE);
      return TRUE;
    case IDC_MARKER_RESET:
      if (code == BN_CLICKED) self->Reset();
      return TRUE;
    case IDC_MARKER_MODE:
      if (code == CBN_SELCHANGE) {
        self->ApplyEnableRules();
        self->Store();
      }
      return TRUE;
    case IDC_MARKER_START:
    case IDC_MARKER_END:
      if (code == EN_CHANGE && !self->filling_) self->Store();
      return TRUE;
    default:
      return FALSE;
  }
}

void CMarkerDlg::ApplyEnableRules() const {
  const int index = static_cast<int>(SendDlgItemMessageW(hwnd_, IDC_MARKER_MODE, CB_GETCURSEL, 0, 0));
  EnableWindow(GetDlgItem(hwnd_, IDC_MARKER_START), MarkerStartEnabled(index));
  EnableWindow(GetDlgItem(hwnd_, IDC_MARKER_END), MarkerEndEnabled(index));
}

void CMarkerDlg::Store() {
  MarkerDialogFields fields;
  fields.index = static_cast<int>(SendDlgItemMessageW(hwnd_, IDC_MARKER_MODE, CB_GETCURSEL, 0, 0));
  fields.startText = WindowTextUtf8(GetDlgItem(hwnd_, IDC_MARKER_START));
  fields.endText = WindowTextUtf8(GetDlgItem(hwnd_, IDC_MARKER_END));
  spec_ = StoreMarkerDialog(fields);
}

void CMarkerDlg::Reset() {
  // Holds back the stores that clearing each field would cause, so the spec changes once, from the
  // finished state.
  filling_ = true;
  SetDlgItemTextW(hwnd_, IDC_MARKER_START, L"");
  SetDlgItemTextW(hwnd_, IDC_MARKER_END, L"");
  SendDlgItemMessageW(hwnd_, IDC_MARKER_MODE, CB_SETCURSEL, 0, 0);
  filling_ = false;
  ApplyEnableRules();
  Store();
}

}  // namespace nahtstein::win
