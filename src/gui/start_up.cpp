/*
 * Works out what the command line asks for and whether a window can open, handing back texts,
 * values and flags; nothing here prints or exits. Two passes read the arguments:
 * HelpOrVersionRequest scans for its options and skips over everything else, while
 * ParseGuiArguments goes in order and rejects an unknown option. UbekDirError then checks the
 * folder that the parse stored without looking at the disk. InstallGermanTranslations alone
 * changes program-wide state.
 */
#include "gui/start_up.h"

#include <filesystem>
#include <string_view>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "support/paths.h"

namespace nahtstein {

namespace {

constexpr std::string_view kUbekDirOption = "--ubek-dir";

constexpr std::string_view kHelp =
    "Aufruf: nahtstein-gui [OPTIONEN] [--] [ANLAGE]\n"
    "Öffnet das Hauptfenster auf der Anlage ANLAGE (.anl).\n"
    "\n"
    "Optionen:\n"
    "  --ubek-dir DIR  UBEK-Installationsverzeichnis (sonst die Einstellung des Fensters,\n"
    "                  sonst UBEK_DIR, sonst die Registrierung)\n"
    "  -h, --help      zeigt diese Hilfe und endet\n"
    "  --version       zeigt die Version und endet\n"
    "Dazu kommen die Optionen von Qt, zum Beispiel -platform offscreen.\n";

std::string VersionText() { return std::string("nahtstein-gui ") + NAHTSTEIN_VERSION + "\n"; }

std::string UsageError(std::string_view what) {
  return "nahtstein-gui: " + std::string(what) + "\nMehr dazu: nahtstein-gui --help\n";
}

}  // namespace

GuiArguments ParseGuiArguments(const std::vector<std::string>& args) {
  GuiArguments result;
  size_t next = 0;
  // After the loop next is the index of the layout: with "--ubek-dir D a.anl" the value is skipped
  // as well, so the loop stops at index 2.
  for (; next < args.size(); ++next) {
    const std::string_view arg = args[next];
    if (arg == "--") {
      // Steps past "--" so that the argument behind it is taken verbatim, whatever it starts with.
      ++next;
      break;
    }
    // The size test comes first, so arg[0] is not read from an empty argument.
    if (arg.size() < 2 || arg[0] != '-') break;  // the layout ("-" alone is a name too)
    if (arg == "--help" || arg == "-h") {
      result.output = std::string(kHelp);
      return result;
    }
    if (arg == "--version") {
      result.output = VersionText();
      return result;
    }
    if (arg == kUbekDirOption) {
      if (next + 1 >= args.size()) {
        result.error = UsageError("--ubek-dir braucht ein Verzeichnis.");
        return result;
      }
      // The next argument is the value even if it starts with a dash; when the option is repeated,
      // the last one wins.
      result.ubekDir = args[++next];
    } else if (arg.starts_with(kUbekDirOption) && arg.size() > kUbekDirOption.size() &&
               arg[kUbekDirOption.size()] == '=') {
      // In "--ubek-dir=D" the '=' is at index 10, so the value starts at 11.
      result.ubekDir = std::string(arg.substr(kUbekDirOption.size() + 1));
    } else {
      result.error = UsageError("unbekannte Option \"" + std::string(arg) + "\".");
      return result;
    }
  }
  if (next < args.size()) result.layoutPath = args[next];
  return result;
}

std::string HelpOrVersionRequest(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // A layout does not end this scan: "a.anl --help" still yields the help, though
    // ParseGuiArguments ignores what follows the layout.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return std::string(kHelp);
    if (arg == "--version") return VersionText();
  }
  return {};
}

std::string UbekDirError(const std::optional<std::string>& ubekDir) {
  if (!ubekDir) return {};
  std::error_code ec;
  // With ec a failed lookup does not throw; it counts as no folder.
  if (std::filesystem::is_directory(PathFromUtf8(*ubekDir), ec)) return {};
  return UsageError("--ubek-dir: \"" + *ubekDir + "\" ist kein Verzeichnis.");
}

bool InstallGermanTranslations() {
  // Static because installTranslator keeps only the pointer, so the object must outlive this call.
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
