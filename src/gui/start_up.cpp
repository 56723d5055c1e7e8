#include "gui/start_up.h"

#include <string_view>

namespace nahtstein {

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
