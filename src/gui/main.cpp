// nahtstein-gui [--ubek-dir DIR] [ANLAGE]: the main sheet on the layout ANLAGE.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "gui/app_icon.h"
#include "gui/file_chooser.h"
#include "gui/main_sheet.h"
#include "gui/qt_messages.h"
#include "gui/start_up.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"

int main(int argc, char** argv) {
  using namespace nahtstein;

  if (!DisplayAvailable(std::vector<std::string>(argv + 1, argv + argc),
                        [](const char* name) { return std::getenv(name); })) {
    std::fputs(NoDisplayMessage().c_str(), stderr);
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("nahtstein-gui"));
  QApplication::setWindowIcon(AppIcon());

  // The toolkit has removed its own options from argv by now.
  const GuiArguments args = ParseGuiArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!args.error.empty()) {
    std::fputs(args.error.c_str(), stderr);
    return 2;
  }
  SetHostInstallDirOption(args.ubekDir);

  AppState state;
  state.currentLayoutPath = args.layoutPath;
  QtMessages messages;
  QtFileChooser fileChooser;
  CMainSheet sheet(PageContext{state, messages, fileChooser, [] { QCoreApplication::exit(0); }});
  sheet.show();
  QApplication::exec();
  return 0;
}
