// What the common part of the host folder (host_dir.cpp) needs of the system; one
// implementation per system in host_dir_posix.cpp and host_dir_win.cpp. Private to the
// support layer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein::host_platform {

// The separator HostInstallDir puts at the end, and the ones a folder text may end with.
extern const char kSeparator;
bool IsSeparator(char c);

// The text of UBEK_DIR as UTF-8; none when it is not set.
std::optional<std::string> EnvironmentDir();
// The folder of UBEK's registry entry (Windows: the system's registry; elsewhere the
// registry of Wine's default prefix), with a trailing separator; none without one.
std::optional<std::string> RegisteredDir();

// The entry of dir named name (one component, UTF-8), ignoring letter case as Windows
// does; the exact name wins. None when there is none or name could not be one component.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& dir, std::string_view name);

// True when found, reached from host component by component, is host itself or lies
// below it after every link on the way (symbolic link, junction, mount point) is followed.
bool StaysInside(const std::filesystem::path& host, const std::filesystem::path& found);

}  // namespace nahtstein::host_platform
