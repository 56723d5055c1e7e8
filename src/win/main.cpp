// nahtstein-gui.exe [--ubek-dir DIR] [ANLAGE]: the main sheet on the layout ANLAGE.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>
#include <vector>

#include "pages/gui_arguments.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "win/main_sheet.h"
#include "win/win_messages.h"
#include "win/win_settings.h"
#include "win/win_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace nahtstein;
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(win::Utf8(wide[i]));
    LocalFree(wide);
  }
  // A window program has no console to print to: a wrong command line is a warning box.
  const GuiArguments parsed = ParseGuiArguments(args);
  if (!parsed.output.empty()) {
    win::WinMessages().Info(parsed.output);
    return 0;
  }
  std::string error = parsed.error.empty() ? UbekDirError(parsed.ubekDir) : parsed.error;
  // Without the option UBEK_DIR gives the folder; it must name one as the option must.
  if (error.empty() && !parsed.ubekDir) error = UbekEnvironmentError();
  if (!error.empty()) {
    win::WinMessages().Warn(error);
    return 2;
  }
  // The command line comes first, then the folder chosen in the window; a stored folder
  // that has gone since counts as not chosen.
  std::optional<std::string> ubekDir = parsed.ubekDir ? parsed.ubekDir : win::StoredUbekDir();
  if (ubekDir && !parsed.ubekDir && !UbekDirError(ubekDir).empty()) ubekDir.reset();
  SetHostInstallDirOption(ubekDir);
  AppState state;
  state.currentLayoutPath = parsed.layoutPath;
  return win::RunMainSheet(state);
}
