// The host simulator's installation directory and its files.
//
// HostInstallDir comes from the --ubek-dir option (SetHostInstallDirOption), else the
// environment variable UBEK_DIR, else the registry entry that the host registers for
// opening its documents: on Windows the system's registry, elsewhere the registry of
// Wine's default prefix (WINEPREFIX, else ~/.wine), whose drive path is followed through
// the prefix's drive links. The result always ends with a separator. The
// host's own file names are Windows names (backslashes, any letter case); on Linux
// ResolveHostFile finds them component by component ignoring letter case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nahtstein {

// Set by the front ends from --ubek-dir before anything looks for the host.
void SetHostInstallDirOption(std::optional<std::string> dir);

// The installation directory with a trailing separator, or none. A found directory is
// cached for the life of the process; a failed lookup is tried again next time.
std::optional<std::string> HostInstallDir();
// Forgets the cached directory (tests).
void ResetHostInstallDirCache();

// The line that tells the user how to give the host folder; it follows a message about
// something that could not be done for want of the folder.
inline constexpr std::string_view kHostDirHint =
    "UBEK-Verzeichnis angeben: mit --ubek-dir DIR, mit der Umgebungsvariablen UBEK_DIR oder im "
    "Fenster mit \"UBEK-Verzeichnis...\".";
// text followed by kHostDirHint on a line of its own when no host folder is found (or
// the one named does not exist), else
// text as it is. A trailing newline of text stays at the end.
std::string WithHostDirHint(std::string_view text);

#ifndef _WIN32
// The host folder registered in the Wine prefix: the default value of the key
// SOFTWARE\Classes\UbekSimDoc\shell\open\command in its system.reg (also below
// Wow6432Node), its drive path followed through prefix/dosdevices; none when the key,
// the drive or the folder is missing.
std::optional<std::string> HostDirFromWinePrefix(const std::filesystem::path& prefix);
#endif

// Turns the registry value (the command line with which the host opens its documents)
// into the directory: everything up to and including the last backslash; none when the
// value has no backslash or needs 300 bytes or more. A value that starts with a quote is
// a quoted program path: the directory is taken from inside the quotes, without them.
std::optional<std::string> HostDirFromRegistryValue(std::string_view value);
// The same without the length limit (for a value whose length was checked as stored,
// before its environment references were expanded).
std::optional<std::string> HostDirFromCommandLine(std::string_view value);

// An existing file or folder below hostDir named by a relative Windows name such as
// "Rollmaterial/Datenblätter/Lok.txt" or "prellbock\\PB1.MOD": separators may be "\\" or
// "/", each component is matched ignoring letter case as Windows file systems do
// (FoldFileNameCase). Components are UTF-8. None when some component does not exist, and
// none for a name that would leave hostDir: one holding a NUL byte, starting with a
// separator, with a drive or stream (":"), a ".." above hostDir, a component of three or
// more dots, a Windows device name ("NUL.txt", "COM1"), or reaching through a symbolic
// link to a place outside hostDir.
std::optional<std::filesystem::path> ResolveHostFile(const std::string& hostDir, std::string_view relative);

// The files directly in a host folder whose names match a pattern of the form
// "prefix*suffix" ignoring ASCII case (e.g. "gleis*.ini", "*.mod"), sorted by name.
std::vector<std::filesystem::path> ListHostFiles(const std::string& hostDir, std::string_view folder,
                                                 std::string_view pattern);

}  // namespace nahtstein
