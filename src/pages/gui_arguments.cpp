/*
 * Parses the command line of the window program and builds its help, version and usage-error
 * texts. Nothing here prints or exits: the caller acts on the strings, where empty means nothing
 * to report. HelpOrVersionRequest is a separate scan that passes over unknown options, while
 * ParseGuiArguments stops at the first one with an error.
 */
#include "pages/gui_arguments.h"

#include <filesystem>
#include <string_view>

#include "support/host_dir.h"
#include "support/paths.h"

namespace nahtstein {

namespace {

constexpr std::string_view kUbekDirOption = "--ubek-dir";

// The literal stays open up to the #ifdef, and each branch closes it with its own semicolon, so
// text for both platforms belongs above it.
constexpr std::string_view kHelp =
    "Aufruf: nahtstein-gui [OPTIONEN] [--] [ANLAGE]\n"
    "Öffnet das Hauptfenster auf der Anlage ANLAGE (.anl); ohne ANLAGE wird sie auf der Seite\n"
    "\"Verbinden\" unter \"Anlage1:\" gewählt oder auf das Fenster gezogen.\n"
    "\n"
    "Optionen:\n"
    "  --ubek-dir DIR  UBEK-Installationsverzeichnis für diesen Lauf (wird nicht gespeichert)\n"
    "  -h, --help      zeigt diese Hilfe und endet\n"
    "  --version       zeigt die Version und endet\n"
    "\n"
    "Das UBEK-Verzeichnis kommt von --ubek-dir, sonst aus der Einstellung des Fensters\n"
    "(\"UBEK-Verzeichnis...\" wählt es und behält es für spätere Läufe), sonst aus der\n"
    "Umgebungsvariablen UBEK_DIR, sonst aus dem Eintrag, mit dem UBEK sich registriert.\n"
#ifdef _WIN32
    "Die Einstellungen des Fensters (Ort und Größe, zuletzt benutzte Anlagen,\n"
    "UBEK-Verzeichnis, \"Sicherung anlegen\", Vorschau) stehen in der Registrierung unter\n"
    "HKEY_CURRENT_USER\\Software\\Nahtstein.\n";
#else
    "UBEKs Eintrag wird in der Registrierung von Wine gesucht ($WINEPREFIX, sonst ~/.wine).\n"
    "Die Einstellungen des Fensters (Ort und Größe, zuletzt benutzte Anlagen,\n"
    "UBEK-Verzeichnis, \"Sicherung anlegen\") stehen in ~/.config/Nahtstein/nahtstein-gui.conf\n"
    "(mit $XDG_CONFIG_HOME statt ~/.config, wenn es gesetzt ist).\n"
    "Dazu kommen die Optionen von Qt, zum Beispiel -platform offscreen.\n";
#endif

std::string VersionText() { return std::string("nahtstein-gui ") + NAHTSTEIN_VERSION + "\n"; }

std::string UsageError(std::string_view what) {
  return "nahtstein-gui: " + std::string(what) + "\nMehr dazu: nahtstein-gui --help\n";
}

}  // namespace

GuiArguments ParseGuiArguments(const std::vector<std::string>& args) {
  GuiArguments result;
  size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string_view arg = args[next];
    // Stepping past the marker makes the next argument the layout, even one like "-a.anl". When
    // "--" comes last, the index equals the size and the layout stays empty.
    if (arg == "--") {
      ++next;
      break;
    }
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
      // Tested before the index moves on. The following argument is taken as the folder whatever
      // it looks like, even with a leading dash.
      if (next + 1 >= args.size()) {
        result.error = UsageError("--ubek-dir braucht ein Verzeichnis.");
        return result;
      }
      result.ubekDir = UnquotedPath(args[++next]);
    } else if (arg.starts_with(kUbekDirOption) && arg.size() > kUbekDirOption.size() &&
               arg[kUbekDirOption.size()] == '=') {
      // The option has 10 characters, so "=" stands at index 10 and the folder starts at 11.
      // "--ubek-dirx" fails the test for "=" and is reported as unknown.
      result.ubekDir = UnquotedPath(arg.substr(kUbekDirOption.size() + 1));
    } else {
      result.error = UsageError("unbekannte Option \"" + std::string(arg) + "\".");
      return result;
    }
  }
  if (next < args.size()) result.layoutPath = UnquotedPath(args[next]);
  return result;
}

// Does not stop at the layout: "a.anl --help" gives the help here, while ParseGuiArguments ignores
// what follows the layout.
std::string HelpOrVersionRequest(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return std::string(kHelp);
    if (arg == "--version") return VersionText();
  }
  return {};
}

std::string UbekDirError(const std::optional<std::string>& ubekDir) {
  if (!ubekDir) return {};
  std::error_code ec;
  // With the error code a failed query does not throw; it counts as no folder.
  if (std::filesystem::is_directory(PathFromUtf8(*ubekDir), ec)) return {};
  return UsageError("--ubek-dir: \"" + *ubekDir + "\" ist kein Verzeichnis.");
}

std::string UbekEnvironmentError() {
  const std::string error = HostDirEnvironmentError();
  // An empty text must pass unwrapped, since UsageError would turn it into a message.
  return error.empty() ? error : UsageError(error);
}

}  // namespace nahtstein
