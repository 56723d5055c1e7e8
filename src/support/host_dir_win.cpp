// The host folder on Windows: UBEK_DIR, UBEK's entry in the system's registry, names
// matched by the file system itself, and links followed to their final place.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <system_error>

#include "support/host_dir.h"
#include "support/host_dir_platform.h"
#include "support/paths.h"
#include "support/utf8.h"

namespace fs = std::filesystem;

namespace nahtstein {

namespace {

// The host's registry value is read into a buffer of this size, terminator included.
constexpr size_t kRegistryValueLimit = 300;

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

// The place a path finally names, every symbolic link, junction and mount point on the
// way followed ("\\?\C:\Programme\UBEK\..."); none when it cannot be opened.
std::optional<std::wstring> FinalPath(const fs::path& path) {
  // No access is asked for: only the name is wanted, and a file another program holds
  // open without sharing still gives it. Folders open only with backup semantics.
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
  if (n >= name.size()) {
    name.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
  }
  CloseHandle(h);
  if (n == 0 || n >= name.size()) return std::nullopt;
  name.resize(n);
  return name;
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                      static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

namespace host_platform {

const char kSeparator = '\\';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::optional<std::string> EnvironmentDir() {
  const wchar_t* env = _wgetenv(L"UBEK_DIR");
  if (!env) return std::nullopt;
  return Utf8FromWide(env);
}

std::optional<std::string> RegisteredDir() {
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

// The file system matches the name ignoring case and gives the name as it is stored.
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

bool StaysInside(const fs::path& host, const fs::path& found) {
  // The C runtime's canonical form does not follow links on Windows; the system says
  // where a handle finally leads.
  const std::optional<std::wstring> realHost = FinalPath(host);
  if (!realHost) return false;
  const std::optional<std::wstring> realFile = FinalPath(found);
  if (!realFile) return false;
  std::wstring_view top = *realHost;
  if (!top.empty() && top.back() == L'\\') top.remove_suffix(1);  // a drive's root
  if (realFile->size() < top.size() || !EqualIgnoringCase(std::wstring_view(*realFile).substr(0, top.size()), top))
    return false;
  return realFile->size() == top.size() || (*realFile)[top.size()] == L'\\';
}

}  // namespace host_platform

}  // namespace nahtstein
