// The file-system calls of saving, locking and keeping backups, as one table of plain
// functions. Every such call of support/file_io_posix.cpp, support/file_io_win.cpp and the
// layout transaction goes through the table it was handed, so that a test can replace any
// entry: fail the N-th call, or act as another program at a chosen moment (see
// tests/support/fault_calls.h). The program itself only ever uses RealSystemCalls(), which
// never changes.
//
// Only the platform files and the tests include this header; everything else names the
// table by its forward declaration in support/file_io.h.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> makes ReplaceFile a macro (ReplaceFileA/W); the name in file_io.h is ours.
#ifdef ReplaceFile
#undef ReplaceFile
#endif
#else
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include <cstddef>

#include "support/file_io.h"  // RealSystemCalls()

namespace nahtstein {

#ifdef _WIN32

// The calls as Windows names them, each with its own failure value (INVALID_HANDLE_VALUE,
// FALSE, INVALID_FILE_ATTRIBUTES) and GetLastError for the reason.
struct SystemCalls {
  HANDLE(*CreateFileW)
  (LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
   HANDLE templateFile);
  BOOL (*ReadFile)(HANDLE h, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped);
  BOOL (*WriteFile)(HANDLE h, LPCVOID buffer, DWORD size, LPDWORD put, LPOVERLAPPED overlapped);
  BOOL (*FlushFileBuffers)(HANDLE h);
  BOOL (*CloseHandle)(HANDLE h);
  BOOL (*GetFileInformationByHandle)(HANDLE h, LPBY_HANDLE_FILE_INFORMATION info);
  DWORD (*GetFileAttributesW)(LPCWSTR path);
  BOOL (*SetFileAttributesW)(LPCWSTR path, DWORD attributes);
  BOOL(*ReplaceFileW)
  (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);
  BOOL (*MoveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);
  BOOL (*DeleteFileW)(LPCWSTR path);
  BOOL (*CreateHardLinkW)(LPCWSTR link, LPCWSTR existing, LPSECURITY_ATTRIBUTES security);
  DWORD (*GetFinalPathNameByHandleW)(HANDLE h, LPWSTR path, DWORD size, DWORD flags);
  HANDLE (*FindFirstFileW)(LPCWSTR pattern, LPWIN32_FIND_DATAW found);
  BOOL (*FindNextFileW)(HANDLE find, LPWIN32_FIND_DATAW found);
  BOOL (*FindClose)(HANDLE find);
  BOOL (*CreateDirectoryW)(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
  BOOL (*RemoveDirectoryW)(LPCWSTR path);
};

// Every entry by name, for tests that replace them all.
// One name a line: clang-format lays a list of macro calls out differently on each run.
// clang-format off
#define NAHTSTEIN_SYSTEM_CALLS(X) \
  X(CreateFileW) \
  X(ReadFile) \
  X(WriteFile) \
  X(FlushFileBuffers) \
  X(CloseHandle) \
  X(GetFileInformationByHandle) \
  X(GetFileAttributesW) \
  X(SetFileAttributesW) \
  X(ReplaceFileW) \
  X(MoveFileExW) \
  X(DeleteFileW) \
  X(CreateHardLinkW) \
  X(GetFinalPathNameByHandleW) \
  X(FindFirstFileW) \
  X(FindNextFileW) \
  X(FindClose) \
  X(CreateDirectoryW) \
  X(RemoveDirectoryW)
// clang-format on

#else

// The POSIX calls, each failing with -1 (a null pointer for the folder calls) and errno.
struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  char* (*realpath)(const char* path, char* resolved);
  int (*rename)(const char* from, const char* to);
  int (*link)(const char* existing, const char* link);
  int (*unlink)(const char* path);
  int (*flock)(int fd, int operation);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  ssize_t (*listxattr)(const char* path, char* names, size_t size);
  ssize_t (*getxattr)(const char* path, const char* name, void* value, size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
};

// clang-format off
#define NAHTSTEIN_SYSTEM_CALLS(X) \
  X(open) \
  X(close) \
  X(read) \
  X(write) \
  X(fsync) \
  X(fstat) \
  X(stat) \
  X(lstat) \
  X(realpath) \
  X(rename) \
  X(link) \
  X(unlink) \
  X(flock) \
  X(fchmod) \
  X(fchown) \
  X(listxattr) \
  X(getxattr) \
  X(fsetxattr) \
  X(opendir) \
  X(readdir) \
  X(closedir) \
  X(mkdir) \
  X(rmdir)
// clang-format on

#endif

}  // namespace nahtstein
