#include "support/host_dir.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <unordered_map>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace nahtstein {
namespace {

// The host's registry value is read into a buffer of this size, terminator included.
constexpr size_t kRegistryValueLimit = 300;

std::optional<std::string>& DirOption() {
  static std::optional<std::string> option;
  return option;
}

std::string& DirCache() {
  static std::string cache;
  return cache;
}

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
#endif

std::optional<std::string> WithSeparator(std::string_view dir) {
  if (dir.empty()) return std::nullopt;
  std::string result(dir);
  if (!IsSeparator(result.back())) result.push_back(kSeparator);
  return result;
}

#ifdef _WIN32
std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::optional<std::string> EnvironmentDir() {
  const wchar_t* env = _wgetenv(L"UBEK_DIR");
  if (!env) return std::nullopt;
  return Utf8FromWide(env);
}

// The default value of the key, as stored (an expandable value not yet expanded); none
// when the key or the value is missing or the value is not text.
std::optional<std::wstring> ReadCommandValue(REGSAM view, DWORD& type) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\UbekSimDoc\\shell\\open\\command", 0, KEY_READ | view,
                    &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::wstring> value;
  DWORD size = 0;
  if (RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, nullptr, &size) ==
      ERROR_SUCCESS) {
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, text.data(),
                     &size) == ERROR_SUCCESS) {
      text.resize(wcsnlen(text.data(), text.size()));
      value = std::move(text);
    }
  }
  RegCloseKey(key);
  return value;
}

std::optional<std::string> DirFromRegistry() {
  // The program's own view of the registry first, then the other one: a 64-bit program
  // also finds what a 32-bit installer wrote, and the other way round.
  DWORD type = REG_NONE;
  std::optional<std::wstring> value = ReadCommandValue(0, type);
#ifdef _WIN64
  if (!value) value = ReadCommandValue(KEY_WOW64_32KEY, type);
#else
  if (!value) value = ReadCommandValue(KEY_WOW64_64KEY, type);
#endif
  // UBEK reads the value into a buffer of 300 bytes; what does not fit counts as missing.
  if (!value || value->size() + 1 >= kRegistryValueLimit) return std::nullopt;
  if (type == REG_EXPAND_SZ) {
    const DWORD n = ExpandEnvironmentStringsW(value->c_str(), nullptr, 0);
    std::wstring expanded(n, L'\0');
    if (n == 0 || ExpandEnvironmentStringsW(value->c_str(), expanded.data(), n) == 0) return std::nullopt;
    expanded.resize(wcsnlen(expanded.data(), expanded.size()));
    return HostDirFromCommandLine(Utf8FromWide(expanded));
  }
  return HostDirFromCommandLine(Utf8FromWide(*value));
}
#endif

std::string Utf8Name(const fs::path& path) { return Utf8FromPath(path.filename()); }

#ifndef _WIN32
// The names of one folder by their case-folded form; among several case variants the
// smallest name, so that the choice does not depend on the order of the directory.
struct FolderNames {
  fs::file_time_type stamp;
  bool reusable = false;
  std::unordered_map<std::string, std::string> byLowerName;
};

// A layout may name the same data sheet folder for tens of thousands of vehicles, so the
// case-insensitive scans keep the listing of a folder while its modification time stays
// the same. A listing taken within a moment of the folder's last change is not reused:
// an entry added in the same clock tick would not change the time.
std::optional<std::string> FindCaseVariant(const fs::path& dir, std::string_view name) {
  static std::mutex mutex;
  static std::unordered_map<fs::path::string_type, FolderNames> folders;
  constexpr auto kSettleTime = std::chrono::seconds(2);

  std::error_code ec;
  const fs::file_time_type stamp = fs::last_write_time(dir, ec);
  if (ec) return std::nullopt;
  const std::lock_guard<std::mutex> lock(mutex);
  FolderNames& names = folders[dir.native()];
  if (!names.reusable || names.stamp != stamp) {
    names.stamp = stamp;
    names.reusable = stamp + kSettleTime < fs::file_time_type::clock::now();
    names.byLowerName.clear();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string entryName = Utf8Name(it->path());
      auto [slot, added] = names.byLowerName.try_emplace(FoldFileNameCase(entryName), entryName);
      if (!added && entryName < slot->second) slot->second = std::move(entryName);
    }
    if (ec) {
      folders.erase(dir.native());
      return std::nullopt;
    }
  }
  const auto found = names.byLowerName.find(FoldFileNameCase(name));
  if (found == names.byLowerName.end()) return std::nullopt;
  return found->second;
}

#endif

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

#ifdef _WIN32
// The entry of dir named name: the file system matches the name ignoring case and gives
// the name as it is stored.
std::optional<fs::path> FindEntry(const fs::path& dir, std::string_view name) {
  const fs::path part = PathFromUtf8(name);
  // A drive or root inside the name would replace dir instead of going below it; "*" and
  // "?" would be taken as a pattern.
  if (part.has_root_path() || name.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  std::error_code ec;
  fs::path exact = dir / part;
  if (name == "." || name == "..") return fs::exists(exact, ec) ? std::optional(exact) : std::nullopt;
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW(exact.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(h);
  return dir / found.cFileName;
}
#else
// The entry of dir named name, ignoring letter case as Windows does; the exact name wins.
std::optional<fs::path> FindEntry(const fs::path& dir, std::string_view name) {
  const fs::path part = PathFromUtf8(name);
  // A drive or root inside the name would replace dir instead of going below it.
  if (part.has_root_path()) return std::nullopt;
  std::error_code ec;
  fs::path exact = dir / part;
  if (fs::exists(exact, ec)) return exact;
  const std::optional<std::string> variant = FindCaseVariant(dir, name);
  if (!variant) return std::nullopt;
  return dir / PathFromUtf8(*variant);
}
#endif

#ifndef _WIN32
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text of a Wine registry file, from after its opening quote, as UTF-8: "\\"
// and "\"" stand for themselves, "\xHHHH" for a UTF-16 unit (up to four hex digits),
// "\ooo" for an octal unit, "\n" and the like for control characters. None when the
// closing quote is missing.
std::optional<std::string> UnescapeRegText(std::string_view text) {
  static constexpr std::string_view kLetters = "abtnvfre";
  static constexpr char kControls[] = {'\a', '\b', '\t', '\n', '\v', '\f', '\r', '\x1b'};
  std::vector<uint32_t> units;
  size_t i = 0;
  for (;; ++i) {
    if (i >= text.size()) return std::nullopt;
    const char c = text[i];
    if (c == '"') break;
    if (c != '\\' || i + 1 >= text.size()) {
      units.push_back(static_cast<unsigned char>(c));
      continue;
    }
    const char e = text[++i];
    if (e == 'x' && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
      uint32_t unit = 0;
      for (int n = 0; n < 4 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0; ++n)
        unit = unit * 16 + static_cast<uint32_t>(HexDigit(text[++i]));
      units.push_back(unit | 0x80000000u);  // marked as a UTF-16 unit
    } else if (e >= '0' && e <= '7') {
      uint32_t unit = static_cast<uint32_t>(e - '0');
      for (int n = 1; n < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++n)
        unit = unit * 8 + static_cast<uint32_t>(text[++i] - '0');
      units.push_back(unit | 0x80000000u);
    } else if (const size_t k = kLetters.find(e); k != std::string_view::npos) {
      units.push_back(static_cast<unsigned char>(kControls[k]));
    } else {
      units.push_back(static_cast<unsigned char>(e));
    }
  }
  // Plain bytes are UTF-8 already; escaped units are UTF-16 and may form surrogate pairs.
  std::string out;
  for (size_t k = 0; k < units.size(); ++k) {
    if (!(units[k] & 0x80000000u)) {
      out.push_back(static_cast<char>(units[k]));
      continue;
    }
    uint32_t c = units[k] & 0xFFFFu;
    if (c >= 0xD800 && c < 0xDC00 && k + 1 < units.size() && (units[k + 1] & 0x80000000u)) {
      const uint32_t low = units[k + 1] & 0xFFFFu;
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++k;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The default value of the command key in the text of a system.reg; none without it.
// Key names are stored relative to HKEY_LOCAL_MACHINE with doubled backslashes and
// match ignoring case. A value stored as str(2) (expandable) counts only when it holds
// no environment reference, which only Wine could expand.
std::optional<std::string> CommandFromSystemReg(std::string_view reg) {
  static constexpr std::string_view kKeys[] = {
      "[Software\\\\Classes\\\\UbekSimDoc\\\\shell\\\\open\\\\command]",
      "[Software\\\\Wow6432Node\\\\Classes\\\\UbekSimDoc\\\\shell\\\\open\\\\command]",
  };
  for (std::string_view wanted : kKeys) {
    bool inKey = false;
    size_t pos = 0;
    while (pos < reg.size()) {
      size_t end = reg.find('\n', pos);
      if (end == std::string_view::npos) end = reg.size();
      std::string_view line = reg.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.starts_with('[')) {
        // "[name] stamp"
        inKey = line.size() >= wanted.size() && EqualsIgnoreAsciiCase(line.substr(0, wanted.size()), wanted);
        continue;
      }
      if (!inKey) continue;
      bool expandable = false;
      if (line.starts_with("@=\"")) {
        line.remove_prefix(3);
      } else if (line.starts_with("@=str(2):\"")) {
        line.remove_prefix(10);
        expandable = true;
      } else {
        continue;
      }
      std::optional<std::string> value = UnescapeRegText(line);
      if (!value) return std::nullopt;
      if (expandable && HostDirFromCommandLine(*value).value_or(std::string()).find('%') != std::string::npos)
        return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DirFromDefaultWinePrefix() {
  fs::path prefix;
  if (const char* env = std::getenv("WINEPREFIX"); env && *env)
    prefix = env;
  else if (const char* home = std::getenv("HOME"); home && *home)
    prefix = fs::path(home) / ".wine";
  else
    return std::nullopt;
  return HostDirFromWinePrefix(prefix);
}
#endif

}  // namespace

void SetHostInstallDirOption(std::optional<std::string> dir) {
  DirOption() = std::move(dir);
  ResetHostInstallDirCache();
}

std::optional<std::string> HostInstallDir() {
  std::string& cache = DirCache();
  if (!cache.empty()) return cache;
  std::optional<std::string> found;
  if (const std::optional<std::string>& option = DirOption()) found = WithSeparator(*option);
#ifdef _WIN32
  if (!found)
    if (const std::optional<std::string> env = EnvironmentDir()) found = WithSeparator(*env);
  if (!found) found = DirFromRegistry();
#else
  if (const char* env = std::getenv("UBEK_DIR"); !found && env) found = WithSeparator(env);
  if (!found) found = DirFromDefaultWinePrefix();
#endif
  if (found) cache = *found;
  return found;
}

void ResetHostInstallDirCache() { DirCache().clear(); }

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

#ifndef _WIN32
std::optional<std::string> HostDirFromWinePrefix(const fs::path& prefix) {
  std::ifstream in(prefix / "system.reg", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string reg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<std::string> command = CommandFromSystemReg(reg);
  if (!command) return std::nullopt;
  const std::optional<std::string> dir = HostDirFromRegistryValue(*command);
  // "C:\\Programme\\UBEK\\": the drive is a link in dosdevices ("c:"), the rest is
  // found ignoring letter case as Windows would.
  if (!dir || dir->size() < 3 || (*dir)[1] != ':' || (*dir)[2] != '\\') return std::nullopt;
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>((*dir)[0])));
  if (drive < 'a' || drive > 'z') return std::nullopt;
  const fs::path root = prefix / "dosdevices" / (std::string(1, drive) + ":");
  const std::optional<fs::path> folder = ResolveHostFile(Utf8FromPath(root), std::string_view(*dir).substr(3));
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return std::nullopt;
  const fs::path real = fs::canonical(*folder, ec);
  return WithSeparator(Utf8FromPath(ec ? *folder : real));
}
#endif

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
  // host folder. A terminator inside it (which would cut the path), a root or drive, a
  // stream (":"), a ".." above the host folder, a component of three or more dots (which
  // Windows trims to a folder of its own choosing) and a device name such as "NUL.txt"
  // make it a missing file. A ".." inside the host folder stays allowed: placed-model
  // names reach "..\\Bruecken" from "Modelle" that way.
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
    std::optional<fs::path> next = FindEntry(current, component);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  // No link on the way may lead out of the host folder.
  const fs::path realHost = fs::canonical(host, ec);
  if (ec) return std::nullopt;
  const fs::path realFile = fs::canonical(current, ec);
  if (ec) return std::nullopt;
  const fs::path inside = realFile.lexically_relative(realHost);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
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
    std::string name = Utf8Name(it->path());
    const bool matches =
        star == std::string_view::npos
            ? EqualsIgnoreAsciiCase(name, pattern)
            : name.size() >= prefix.size() + suffix.size() && StartsWithIgnoreAsciiCase(name, prefix) &&
                  EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
    if (matches) named.emplace_back(std::move(name), it->path());
  }
  std::sort(named.begin(), named.end());
  files.reserve(named.size());
  for (auto& entry : named) files.push_back(std::move(entry.second));
  return files;
}

}  // namespace nahtstein
