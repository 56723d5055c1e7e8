#include "win/win_messages.h"

#include <cstdio>
#include <string>

#include <windows.h>

#include "win/win_text.h"

namespace nahtstein::win {

namespace {

// A trailing newline of a message is a line end in the text, not an empty last line.
int Show(HWND owner, std::string_view text, UINT style) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  const std::wstring caption = Wide(kAppCaption);
  return MessageBoxW(owner, Wide(text).c_str(), caption.c_str(), style);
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
