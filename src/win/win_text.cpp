/*
 * Wraps the shared UTF conversions for window code and reads a window's text through them.
 */
#include "win/win_text.h"

#include "support/utf8.h"

namespace nahtstein::win {

std::wstring Wide(std::string_view utf8) { return WideFromUtf8(utf8); }

std::string Utf8(std::wstring_view wide) { return Utf8FromWide(wide); }

std::string WindowTextUtf8(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // The reported length leaves out the closing null, so the buffer holds one more.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return Utf8(text);
}

}  // namespace nahtstein::win
