// Text at the edge of the Windows API: the window speaks UTF-16, the program UTF-8.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace nahtstein::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A window's text (an edit field, a caption) as UTF-8.
std::string WindowTextUtf8(HWND window);

}  // namespace nahtstein::win
