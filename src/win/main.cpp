// nahtstein-gui.exe [ANLAGE]: the main sheet on the layout given as first argument.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "pages/page_cycle.h"
#include "win/main_sheet.h"
#include "win/win_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  nahtstein::AppState state;
  int count = 0;
  // Only the first argument is taken; further ones are ignored.
  if (wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count)) {
    if (count > 1) state.currentLayoutPath = nahtstein::win::Utf8(args[1]);
    LocalFree(args);
  }
  return nahtstein::win::RunMainSheet(state);
}
