#include "support/host_dir.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "support/host_dir_platform.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace nahtstein {
namespace {

// The host's registry value is read into a buffer of this size, terminator included.
constexpr size_t kRegistryValueLimit = 300;

std::optional<std::string> WithSeparator(std::string_view dir) {
  if (dir.empty()) return std::nullopt;
  std::string result(dir);
  if (!host_platform::IsSeparator(result.back())) result.push_back(host_platform::kSeparator);
  return result;
}

// The host folder is a setting of the whole process: the front ends give it once from the
// command line (or the window's choice), and the readers of every layer below ask for it
// when they meet a host file, without each caller handing it down. The registry lookup
// behind it may read a whole Wine registry, so what it found is kept. Both live here
// together, under one lock, and only the two functions below touch them.
struct HostDirSetting {
  std::mutex mutex;
  std::optional<std::string> option;
  std::optional<std::string> found;
};

HostDirSetting& Setting() {
  static HostDirSetting setting;
  return setting;
}

// Names that Windows takes for a device in any folder and with any extension ("NUL.txt",
// "com1.dll"): opening one would read a device instead of a file, or wait for it forever.
bool IsWindowsDeviceName(std::string_view component) {
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (std::string_view device : kDevices)
    if (EqualsIgnoreAsciiCase(stem, device)) return true;
  return stem.size() == 4 && (StartsWithIgnoreAsciiCase(stem, "com") || StartsWithIgnoreAsciiCase(stem, "lpt")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

void SetHostInstallDirOption(std::optional<std::string> dir) {
  HostDirSetting& s = Setting();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.option = std::move(dir);
  s.found.reset();
}

std::optional<std::string> HostInstallDir() {
  HostDirSetting& s = Setting();
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (s.found) return s.found;
  std::optional<std::string> found;
  if (s.option) found = WithSeparator(*s.option);
  if (!found)
    if (const std::optional<std::string> env = host_platform::EnvironmentDir()) found = WithSeparator(*env);
  if (!found) found = host_platform::RegisteredDir();
  s.found = found;
  return found;
}

std::string WithHostDirHint(std::string_view text) {
  std::string out(text);
  // A folder that is named (UBEK_DIR, a stored setting) but not there counts as missing.
  std::error_code ec;
  if (const std::optional<std::string> host = HostInstallDir(); host && fs::is_directory(PathFromUtf8(*host), ec))
    return out;
  const bool newline = out.ends_with('\n');
  if (!newline) out.push_back('\n');
  out += kHostDirHint;
  if (newline) out.push_back('\n');
  return out;
}

std::string HostDirEnvironmentError() {
  const std::optional<std::string> env = host_platform::EnvironmentDir();
  if (!env || env->empty()) return {};
  std::error_code ec;
  if (fs::is_directory(PathFromUtf8(*env), ec)) return {};
  return "UBEK_DIR: \"" + *env + "\" ist kein Verzeichnis.";
}

std::optional<std::string> HostDirFromRegistryValue(std::string_view value) {
  if (value.size() + 1 >= kRegistryValueLimit) return std::nullopt;
  return HostDirFromCommandLine(value);
}

std::optional<std::string> HostDirFromCommandLine(std::string_view value) {
  // A quoted program path ("C:\\Programme\\UBEK\\Ubek.exe" "%1"): its folder, without the quote.
  if (!value.empty() && value.front() == '"') {
    value.remove_prefix(1);
    value = value.substr(0, value.find('"'));
  }
  const size_t slash = value.rfind('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(value.substr(0, slash + 1));
}

std::optional<fs::path> ResolveHostFile(const std::string& hostDir, std::string_view relative) {
  const fs::path host = hostDir.empty() ? fs::path(".") : PathFromUtf8(hostDir);
  std::error_code ec;
  if (!fs::is_directory(host, ec)) return std::nullopt;
  // The name comes from a layout, a list or a rolling-stock file: it must stay inside the
  // host folder. A terminator inside it (which would cut the path), a root, a UNC name or a
  // drive, a stream (":"), a ".." above the host folder, a component of three or more dots
  // (which Windows trims to a folder of its own choosing) and a device name such as
  // "NUL.txt" make it a missing file. A ".." inside the host folder stays allowed:
  // placed-model names reach "..\\Bruecken" from "Modelle" that way.
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  if (!relative.empty() && (relative.front() == '\\' || relative.front() == '/')) return std::nullopt;
  fs::path current = host;
  std::vector<fs::path> above;  // the folders walked through, to go back up on ".."
  while (!relative.empty()) {
    const size_t sep = relative.find_first_of("\\/");
    const std::string_view component = relative.substr(0, sep);
    relative.remove_prefix(sep == std::string_view::npos ? relative.size() : sep + 1);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (above.empty()) return std::nullopt;
      current = std::move(above.back());
      above.pop_back();
      continue;
    }
    if (component.find_first_not_of('.') == std::string_view::npos) return std::nullopt;
    if (component.find(':') != std::string_view::npos || IsWindowsDeviceName(component)) return std::nullopt;
    above.push_back(current);
    std::optional<fs::path> next = host_platform::FindEntry(current, component);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  // No link on the way may lead out of the host folder.
  if (!host_platform::StaysInside(host, current)) return std::nullopt;
  return current;
}

std::vector<fs::path> ListHostFiles(const std::string& hostDir, std::string_view folder, std::string_view pattern) {
  std::vector<fs::path> files;
  const std::optional<fs::path> dir = ResolveHostFile(hostDir, folder);
  if (!dir) return files;
  const size_t star = pattern.find('*');
  const std::string_view prefix = pattern.substr(0, star);
  const std::string_view suffix = star == std::string_view::npos ? std::string_view() : pattern.substr(star + 1);
  std::vector<std::pair<std::string, fs::path>> named;
  std::error_code ec;
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = Utf8FromPath(it->path().filename());
    const bool matches =
        star == std::string_view::npos
            ? EqualsIgnoreAsciiCase(name, pattern)
            : name.size() >= prefix.size() + suffix.size() && StartsWithIgnoreAsciiCase(name, prefix) &&
                  EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
    if (!matches) continue;
    // The one way to a host file: a link that leads out of the folder, or a name no
    // layout could give, is not listed.
    std::optional<fs::path> file = ResolveHostFile(hostDir, std::string(folder) + '/' + name);
    if (file) named.emplace_back(std::move(name), std::move(*file));
  }
  std::sort(named.begin(), named.end());
  files.reserve(named.size());
  for (auto& entry : named) files.push_back(std::move(entry.second));
  return files;
}

}  // namespace nahtstein
