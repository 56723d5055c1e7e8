#include "win/win_messages.h"

#include <cstdio>
#include <string>

#include <windows.h>

#include "win/win_text.h"

namespace nahtstein::win {

int CaptionWidth(HWND window) {
  const std::wstring caption = [window] {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }();
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return 0;
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  DeleteObject(font);
  // The caption text, the window icon, the close button and the frame.
  return size.cx + GetSystemMetrics(SM_CXSMICON) + 2 * GetSystemMetrics(SM_CXSIZE) + 4 * GetSystemMetrics(SM_CXFRAME) +
         16;
}

void WidenToCaption(HWND box) {
  RECT r;
  GetWindowRect(box, &r);
  const int grow = CaptionWidth(box) - (r.right - r.left);
  if (grow <= 0) return;
  SetWindowPos(box, nullptr, r.left - grow / 2, r.top, r.right - r.left + grow, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[16] = {};
    GetClassNameW(child, kind, 16);
    if (lstrcmpiW(kind, L"Button") != 0) continue;
    RECT b;
    GetWindowRect(child, &b);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&b), 2);
    SetWindowPos(child, nullptr, b.left + grow / 2, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

namespace {

HHOOK widening = nullptr;

// The message box sizes itself to its text and button; its caption, longer than "Operation
// ausgeführt.", would be cut ("UBEK...tstein"). Before the box is shown it is made wide
// enough for the whole caption, its buttons moved along to stay centred.
LRESULT CALLBACK WidenForCaption(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    auto* box = reinterpret_cast<HWND>(wParam);
    UnhookWindowsHookEx(widening);
    widening = nullptr;
    // The buttons of a question in German whatever language Windows speaks.
    if (HWND yes = GetDlgItem(box, IDYES)) SetWindowTextW(yes, L"&Ja");
    if (HWND no = GetDlgItem(box, IDNO)) SetWindowTextW(no, L"&Nein");
    WidenToCaption(box);
    return 0;
  }
  return CallNextHookEx(widening, code, wParam, lParam);
}

// A trailing newline of a message is a line end in the text, not an empty last line.
// Returns the button that closed the box.
int Show(HWND owner, std::string_view text, UINT style) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  const std::wstring caption = Wide(kAppCaption);
  widening = SetWindowsHookExW(WH_CBT, &WidenForCaption, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, Wide(text).c_str(), caption.c_str(), style);
  if (widening) {
    UnhookWindowsHookEx(widening);
    widening = nullptr;
  }
  return answer;
}

}  // namespace

void WinMessages::Warn(std::string_view text) { Show(nullptr, text, MB_OK | MB_ICONWARNING | MB_TASKMODAL); }

void WinMessages::Info(std::string_view text) { Show(GetActiveWindow(), text, MB_OK); }

void WinMessages::Choice(std::string_view text) { Show(GetActiveWindow(), text, MB_OK); }

bool WinMessages::Ask(std::string_view question) {
  return Show(GetActiveWindow(), question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void WinMessages::Diagnostic(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace nahtstein::win
