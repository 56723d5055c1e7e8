// The Windows calls of the table, each passed straight on. (Plain functions rather than the
// API's own pointers, so that a test's replacements need no calling convention of their own.)
#ifdef _WIN32

#include "support/system_calls.h"

namespace nahtstein {

const SystemCalls& RealSystemCalls() {
  static const SystemCalls calls = {
      [](LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
         HANDLE templateFile) {
        return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
      },
      [](HANDLE h, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped) {
        return ::ReadFile(h, buffer, size, got, overlapped);
      },
      [](HANDLE h, LPCVOID buffer, DWORD size, LPDWORD put, LPOVERLAPPED overlapped) {
        return ::WriteFile(h, buffer, size, put, overlapped);
      },
      [](HANDLE h) { return ::FlushFileBuffers(h); },
      [](HANDLE h) { return ::CloseHandle(h); },
      [](HANDLE h, LPBY_HANDLE_FILE_INFORMATION info) { return ::GetFileInformationByHandle(h, info); },
      [](LPCWSTR path) { return ::GetFileAttributesW(path); },
      [](LPCWSTR path, DWORD attributes) { return ::SetFileAttributesW(path, attributes); },
      [](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved) {
        return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
      },
      [](LPCWSTR from, LPCWSTR to, DWORD flags) { return ::MoveFileExW(from, to, flags); },
      [](LPCWSTR path) { return ::DeleteFileW(path); },
      [](LPCWSTR link, LPCWSTR existing, LPSECURITY_ATTRIBUTES security) {
        return ::CreateHardLinkW(link, existing, security);
      },
      [](HANDLE h, LPWSTR path, DWORD size, DWORD flags) { return ::GetFinalPathNameByHandleW(h, path, size, flags); },
      [](LPCWSTR pattern, LPWIN32_FIND_DATAW found) { return ::FindFirstFileW(pattern, found); },
      [](HANDLE find, LPWIN32_FIND_DATAW found) { return ::FindNextFileW(find, found); },
      [](HANDLE find) { return ::FindClose(find); },
      [](LPCWSTR path, LPSECURITY_ATTRIBUTES security) { return ::CreateDirectoryW(path, security); },
      [](LPCWSTR path) { return ::RemoveDirectoryW(path); },
  };
  return calls;
}

}  // namespace nahtstein

#endif
