#include "gui/start_up.h"

#include <string_view>

namespace nahtstein {

namespace {
constexpr std::string_view kUbekDirOption = "--ubek-dir";
}

GuiArguments ParseGuiArguments(const std::vector<std::string>& args) {
  GuiArguments result;
  size_t next = 0;
  if (!args.empty()) {
    const std::string_view first = args[0];
    if (first == kUbekDirOption) {
      if (args.size() < 2) {
        result.error = "nahtstein-gui: --ubek-dir braucht ein Verzeichnis.\n";
        return result;
      }
      result.ubekDir = args[1];
      next = 2;
    } else if (first.starts_with(kUbekDirOption) && first.size() > kUbekDirOption.size() &&
               first[kUbekDirOption.size()] == '=') {
      result.ubekDir = std::string(first.substr(kUbekDirOption.size() + 1));
      next = 1;
    }
  }
  if (next < args.size()) result.layoutPath = args[next];
  return result;
}

bool DisplayAvailable(const std::vector<std::string>& args, const std::function<const char*(const char*)>& getEnv) {
#if defined(__unix__) && !defined(__APPLE__)
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = getEnv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  for (const std::string& arg : args)
    if (arg == "-platform" || arg == "--platform") return true;
  return false;
#else
  (void)args;
  (void)getEnv;
  return true;
#endif
}

std::string NoDisplayMessage() {
  return "nahtstein-gui: Es ist keine grafische Oberfläche erreichbar (weder DISPLAY noch "
         "WAYLAND_DISPLAY noch QT_QPA_PLATFORM ist gesetzt), daher kann das Fenster nicht "
         "geöffnet werden.\n"
         "Jede Seite des Fensters gibt es auch als Befehl der Kommandozeile, zum Beispiel:\n"
         "  nahtstein verschieben ANLAGE --gleise --x 1.5\n"
         "Eine Übersicht zeigt: nahtstein --help\n";
}

}  // namespace nahtstein
