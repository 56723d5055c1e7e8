#include "gui/start_up.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nahtstein {

bool InstallGermanTranslations() {
  // The application keeps only a pointer to an installed translator, so it lives as long as
  // the program; it is filled once, at start-up, before any window exists.
  static QTranslator translator;
  const QLocale german(QLocale::German, QLocale::Germany);
  // Dates and sizes in the file dialog as well. Layout numbers never go through the
  // toolkit's locale: the pages read and write them by their own rules.
  QLocale::setDefault(german);
  for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
    if (translator.load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(&translator);
      return true;
    }
  }
  return false;
}

bool DisplayAvailable(const std::vector<std::string>& args, const std::function<const char*(const char*)>& getEnv) {
#if defined(__unix__) && !defined(__APPLE__)
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = getEnv(name);
    // A variable set to an empty text counts as unset.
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
