// nahtstein-gui [--ubek-dir DIR] [ANLAGE]: the main sheet on the layout ANLAGE.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "gui/app_icon.h"
#include "gui/app_settings.h"
#include "gui/file_chooser.h"
#include "gui/main_sheet.h"
#include "gui/qt_messages.h"
#include "gui/start_up.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/paths.h"

int main(int argc, char** argv) {
  using namespace nahtstein;

  const std::vector<std::string> rawArgs(argv + 1, argv + argc);
  // Help and version need no window, so also no display.
  if (const std::string text = HelpOrVersionRequest(rawArgs); !text.empty()) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (!DisplayAvailable(std::vector<std::string>(argv + 1, argv + argc),
                        [](const char* name) { return std::getenv(name); })) {
    std::fputs(NoDisplayMessage().c_str(), stderr);
    return 1;
  }

  QApplication app(argc, argv);
  SetSettingsNames();
  InstallGermanTranslations();
  QApplication::setWindowIcon(AppIcon());

  // The toolkit has removed its own options from argv by now.
  const GuiArguments args = ParseGuiArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!args.output.empty()) {
    std::fputs(args.output.c_str(), stdout);
    return 0;
  }
  const std::string error = args.error.empty() ? UbekDirError(args.ubekDir) : args.error;
  if (!error.empty()) {
    std::fputs(error.c_str(), stderr);
    return 2;
  }
  // The command line comes first, then the folder chosen in the window.
  // A stored folder that has gone since counts as not chosen.
  std::optional<std::string> ubekDir = args.ubekDir ? args.ubekDir : StoredUbekDir();
  std::error_code ec;
  if (ubekDir && !args.ubekDir && !std::filesystem::is_directory(PathFromUtf8(*ubekDir), ec)) ubekDir.reset();
  // Then UBEK_DIR, which must name a folder as the option must.
  if (const std::string envError = ubekDir ? std::string() : UbekEnvironmentError(); !envError.empty()) {
    std::fputs(envError.c_str(), stderr);
    return 2;
  }
  SetHostInstallDirOption(ubekDir);

  AppState state;
  state.currentLayoutPath = args.layoutPath;
  QtMessages messages;
  QtFileChooser fileChooser;
  CMainSheet sheet(PageContext{state, messages, fileChooser, [] { QCoreApplication::exit(0); }});
  messages.SetWindow(&sheet);
  sheet.show();
  QApplication::exec();
  return 0;
}
