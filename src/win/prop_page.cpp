/*
 * Runs a sheet page's dialog and the apply cycle around the virtual methods of the page class.
 * SheetPage passes the object to Windows, DialogProc gets it back and turns messages into OnInit,
 * OnButton and OnCommand, and RunOperation calls UpdateFields before PageOperation. Three flags
 * steer this: running_ refuses a second operation, quiet_ mutes the messages of PeekFields, and
 * filling_ tells the page's own writes from typing. The object must outlive its window, because
 * the window keeps a bare pointer to it.
 */
#include "win/prop_page.h"

#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "support/messages.h"
#include "support/text.h"
#include "win/resource.h"
#include "win/win_settings.h"
#include "win/win_text.h"

namespace nahtstein::win {

CPropPage::CPropPage(const PageContext& context, int templateId) : context_(context), templateId_(templateId) {}

PROPSHEETPAGEW CPropPage::SheetPage() {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = GetModuleHandleW(nullptr);
  page.pszTemplate = MAKEINTRESOURCEW(templateId_);
  page.pfnDlgProc = &CPropPage::DialogProc;
  page.lParam = reinterpret_cast<LPARAM>(this);
  return page;
}

INT_PTR CALLBACK CPropPage::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CPropPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    // Set before OnInit, because the helpers that OnInit uses find their controls through hwnd_.
    self->hwnd_ = window;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<CPropPage*>(GetWindowLongPtrW(window, DWLP_USER));
  // Some messages, such as WM_SETFONT, reach a dialog before WM_INITDIALOG, when no pointer is
  // stored yet.
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // Only a click on the page's own buttons counts; Return and Escape are the main
      // window's (CMainSheet::IsDialogMessage).
      if ((id == IDOK || id == IDC_APPLY || id == IDCANCEL) && code == BN_CLICKED &&
          reinterpret_cast<HWND>(lParam) == self->Control(id)) {
        self->OnButton(id);
        return TRUE;
      }
      // A change the page did not make itself was typed (or pasted) by the user.
      if ((code == EN_CHANGE || code == CBN_EDITCHANGE) && !self->filling_) self->typed_ = true;
      return self->OnCommand(id, code) ? TRUE : FALSE;
    }
    case WM_CTLCOLORSTATIC: {
      // A read-only field on the page's grey, so that it does not look like one to type into.
      HWND control = reinterpret_cast<HWND>(lParam);
      wchar_t kind[16] = {};
      GetClassNameW(control, kind, 16);
      if (lstrcmpiW(kind, L"Edit") != 0 || !(GetWindowLongW(control, GWL_STYLE) & ES_READONLY)) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The text background and the returned brush use the same colour, otherwise the text would
      // stand on a patch of its own. The brush belongs to the system and must not be deleted.
      SetBkColor(dc, GetSysColor(COLOR_3DFACE));
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_DESTROY:
      self->hwnd_ = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

void CPropPage::OnButton(int id) {
  if (id == IDCANCEL) {
    context_.endProgram();
  } else if (const PageResult result = RunOperation()) {
    if (id == IDOK)
      context_.endProgram();
    else
      context_.messages.Info(OperationDoneText(result));
  }
}

PageResult CPropPage::RunOperation() {
  // A message box shown during an operation runs its own message loop, so a click or a timer can
  // come back in here before the first call has ended.
  if (running_) return {};
  running_ = true;
  PageResult result;
  {
    WaitCursor wait;
    if (UpdateFields()) result = PageOperation();
  }
  if (result) {
    typed_ = false;
    AddRecentLayout(context_.state.currentLayoutPath);
    // Posted, not sent, so the main window takes it from its queue after running_ is cleared
    // below.
    if (HWND main = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr) PostMessageW(main, kLayoutChanged, 0, 0);
  }
  running_ = false;
  return result;
}

void CPropPage::Apply() { OnButton(IDC_APPLY); }

bool CPropPage::PeekFields() {
  // During an operation the fields must stay as they are, since PageOperation works from them.
  if (!hwnd_ || running_) return false;
  quiet_ = true;
  const bool ok = UpdateFields();
  quiet_ = false;
  return ok;
}

bool CPropPage::Checked(int id) const { return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }

void CPropPage::SetChecked(int id, bool checked) const {
  CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CPropPage::SetText(int id, std::string_view cp1252) const { SetUtf8Text(id, Cp1252ToUtf8(cp1252)); }

void CPropPage::SetComboItems(int id, const std::vector<std::string>& cp1252Items) const {
  std::vector<std::string> utf8;
  utf8.reserve(cp1252Items.size());
  for (const std::string& item : cp1252Items) utf8.push_back(Cp1252ToUtf8(item));
  SetComboUtf8Items(id, utf8);
}

void CPropPage::SetComboUtf8Items(int id, const std::vector<std::string>& utf8Items) const {
  HWND combo = Control(id);
  filling_ = true;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : utf8Items)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  filling_ = false;
}

int CPropPage::ComboIndex(int id) const { return static_cast<int>(SendMessageW(Control(id), CB_GETCURSEL, 0, 0)); }

void CPropPage::SetComboIndex(int id, int index) const {
  filling_ = true;
  // An index of -1 clears the selection and the combo's edit text.
  SendMessageW(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  filling_ = false;
}

void CPropPage::SetUtf8Text(int id, std::string_view utf8) const {
  // The edit's change notification arrives inside SetDlgItemTextW, so the flag has to be set
  // around just this call to keep typed_ unchanged.
  filling_ = true;
  SetDlgItemTextW(hwnd_, id, Wide(utf8).c_str());
  filling_ = false;
}

std::string CPropPage::Utf8Text(int id) const { return WindowTextUtf8(Control(id)); }

std::optional<std::string> CPropPage::TypedText(int id, std::string_view label) const {
  if (quiet_) {
    SilentMessages quiet;  // the messages of a copy that nobody asked for
    return TypedFieldText(WindowTextUtf8(Control(id)), label, quiet);
  }
  return TypedFieldText(WindowTextUtf8(Control(id)), label, context_.messages);
}

}  // namespace nahtstein::win
