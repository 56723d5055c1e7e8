#include "win/win_messages.h"

#include <cstdio>
#include <string>

#include <windows.h>

#include "win/win_text.h"

namespace nahtstein::win {

namespace {

// A trailing newline of a message is a line end in the text, not an empty last line.
void Show(HWND owner, std::string_view text, UINT style) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  const std::wstring caption = Wide(kAppCaption);
  MessageBoxW(owner, Wide(text).c_str(), caption.c_str(), MB_OK | style);
}

}  // namespace

void WinMessages::Warn(std::string_view text) { Show(nullptr, text, MB_ICONWARNING | MB_TASKMODAL); }

void WinMessages::Info(std::string_view text) { Show(GetActiveWindow(), text, 0); }

void WinMessages::Choice(std::string_view text) { Show(GetActiveWindow(), text, 0); }

void WinMessages::Diagnostic(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace nahtstein::win
