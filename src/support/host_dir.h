// The host simulator's installation directory and its files.
//
// HostInstallDir comes from the --ubek-dir option (SetHostInstallDirOption), else the
// environment variable UBEK_DIR, else the registry entry that the host registers for
// opening its documents: on Windows the system's registry, elsewhere the registry of
// Wine's default prefix (WINEPREFIX, else ~/.wine), whose drive path is followed through
// the prefix's drive links. The result always ends with a separator. The
// host's own file names are Windows names (backslashes, any letter case); ResolveHostFile
// finds them component by component ignoring letter case, and is the one way to a host
// file: a name it refuses is a missing file.
//
// The common part is host_dir.cpp; host_dir_posix.cpp and host_dir_win.cpp hold what the
// two systems do differently (environment, registry, case-insensitive lookup, links).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nahtstein {

// Set by the front ends from --ubek-dir before anything looks for the host (and by the
// window's "UBEK-Verzeichnis..."); an empty text counts as not given. Setting it, also to
// the same value, forgets the directory found before, so the next HostInstallDir looks
// again.
void SetHostInstallDirOption(std::optional<std::string> dir);

// The installation directory with a trailing separator, or none. A found directory is
// kept until the option is set again; a failed lookup is tried again next time.
std::optional<std::string> HostInstallDir();

// The line that tells the user how to give the host folder; it follows a message about
// something that could not be done for want of the folder.
inline constexpr std::string_view kHostDirHint =
    "UBEK-Verzeichnis angeben: mit --ubek-dir DIR, mit der Umgebungsvariablen UBEK_DIR oder im "
    "Fenster mit \"UBEK-Verzeichnis...\".";
// text followed by kHostDirHint on a line of its own when no host folder is found (or
// the one named does not exist), else
// text as it is. A trailing newline of text stays at the end.
std::string WithHostDirHint(std::string_view text);

// The usage error for a UBEK_DIR that is set but names no existing folder
// ("UBEK_DIR: \"...\" ist kein Verzeichnis."); empty when it does or is not set. The front
// ends check it where the variable would be used, as they check --ubek-dir.
std::string HostDirEnvironmentError();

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
// separator (also a UNC name), with a drive or stream (":"), a ".." above hostDir, a
// component of three or more dots, a Windows device name ("NUL.txt", "COM1"), or reaching
// through a symbolic link, a junction or another reparse point to a place outside hostDir.
std::optional<std::filesystem::path> ResolveHostFile(const std::string& hostDir, std::string_view relative);

// The files directly in a host folder whose names match a pattern of the form
// "prefix*suffix" ignoring ASCII case (e.g. "gleis*.ini", "*.mod"), sorted by name. Each
// is a name that ResolveHostFile accepts: an entry that is a link leading out of hostDir
// is left out.
std::vector<std::filesystem::path> ListHostFiles(const std::string& hostDir, std::string_view folder,
                                                 std::string_view pattern);

}  // namespace nahtstein
