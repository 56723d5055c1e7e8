// Symbolic links in tests, on Linux and on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "support/utf8.h"
#endif

namespace nahtstein::test {

#ifdef _WIN32
namespace internal {

// Under Wine the Windows call is a stub that makes nothing; links are then made and
// removed as links of the underlying file system, by the host system's own "ln" and "rm"
// (Wine starts programs of the host system too). Windows programs in Wine follow such a
// link like a reparse point. False where this is not Wine.
inline bool RunOnWineHost(const wchar_t* program, const std::string& options,
                          const std::vector<std::filesystem::path>& paths) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  std::string command = options;
  for (const std::filesystem::path& p : paths) {
    char* name = unixName(std::filesystem::absolute(p).c_str());
    if (!name) return false;
    // Wine splits the command line by Windows' rules before it starts the program.
    command += std::string(" \"") + name + "\"";
    HeapFree(GetProcessHeap(), 0, name);
  }
  std::wstring wide = WideFromUtf8(command);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// The handle of a program of the host system does not wait for its end: wait until the
// link is there, or gone.
inline bool WaitUntil(const std::filesystem::path& link, bool present) {
  for (int i = 0; i < 500; ++i) {
    if ((GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) == present) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace internal
#endif

// Makes link point to target (a file or a folder). False where this system or this
// account cannot make links; the test then has nothing to check.
inline bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code ec;
#ifdef _WIN32
  const bool folder = std::filesystem::is_directory(target, ec);
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) &&
      GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
    return true;
  return internal::RunOnWineHost(L"Z:\\bin\\ln", "ln -s", {target, link}) && internal::WaitUntil(link, true);
#else
  if (std::filesystem::is_directory(target, ec))
    std::filesystem::create_directory_symlink(target, link, ec);
  else
    std::filesystem::create_symlink(target, link, ec);
  return !ec;
#endif
}

// Removes the link itself, never what it points to (the C runtime's removal on Windows
// would go into a linked folder and empty it).
inline void RemoveSymlink(const std::filesystem::path& link) {
#ifdef _WIN32
  if (RemoveDirectoryW(link.c_str()) || DeleteFileW(link.c_str())) return;
  if (internal::RunOnWineHost(L"Z:\\bin\\rm", "rm -f", {link})) internal::WaitUntil(link, false);
#else
  std::error_code ec;
  std::filesystem::remove(link, ec);
#endif
}

// Links made for one test, removed when it ends, before the folders that hold them.
class Symlinks {
 public:
  Symlinks() = default;
  Symlinks(const Symlinks&) = delete;
  Symlinks& operator=(const Symlinks&) = delete;
  ~Symlinks() {
    for (auto it = links_.rbegin(); it != links_.rend(); ++it) RemoveSymlink(*it);
  }
  bool Make(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (!MakeSymlink(target, link)) return false;
    links_.push_back(link);
    return true;
  }

 private:
  std::vector<std::filesystem::path> links_;
};

}  // namespace nahtstein::test
