// The file-system helper: the only file in the library with platform calls.
#include "support/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

using NativeString = fs::path::string_type;
using NativeChar = fs::path::value_type;

NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

// Longest file name the file systems take: 255 bytes (Linux) or UTF-16 units (Windows).
constexpr size_t kMaxNameUnits = 255;
constexpr std::string_view kTempEnd = ".nahtstein-neu";
constexpr std::string_view kLockEnd = ".nahtstein-sperre";
// Room that the longest of our endings needs after the name: "." PID(10) "-" N(2) ".nahtstein-neu".
constexpr size_t kEndRoom = 1 + 10 + 1 + 2 + kTempEnd.size();

// ".NAME", or for a long NAME its start, "~" and a hash of the whole name, so that the
// longest of our names beside it still fits.
NativeString SiblingBase(const NativeString& name) {
  if (1 + name.size() + kEndRoom <= kMaxNameUnits) return Native(".") + name;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the name's code units
  for (NativeChar c : name) {
    hash ^= static_cast<uint64_t>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  size_t keep = kMaxNameUnits - kEndRoom - 1 - 1 - 16;
  // Never cut inside a character: a UTF-8 continuation byte or a UTF-16 low surrogate.
  while (keep > 0 && ((sizeof(NativeChar) == 1 && (static_cast<unsigned>(name[keep]) & 0xC0) == 0x80) ||
                      (sizeof(NativeChar) == 2 && static_cast<unsigned>(name[keep]) >= 0xDC00 &&
                       static_cast<unsigned>(name[keep]) <= 0xDFFF)))
    --keep;
  return Native(".") + name.substr(0, keep) + Native("~") + Native(hex);
}

fs::path FolderOf(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// The writer's pid when name is one of our temporary files beside the layout with base.
bool ParseTemporaryName(const NativeString& name, const NativeString& base, unsigned long& pid) {
  const NativeString end = Native(kTempEnd);
  if (name.size() <= base.size() + 1 + end.size() || name.compare(0, base.size(), base) != 0 ||
      name[base.size()] != '.' || name.compare(name.size() - end.size(), end.size(), end) != 0)
    return false;
  const NativeString middle = name.substr(base.size() + 1, name.size() - base.size() - 1 - end.size());
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == NativeString::npos || dash > 10 || dash + 1 == middle.size() || middle.size() - dash > 3)
    return false;
  pid = 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < '0' || middle[i] > '9') return false;
    if (i < dash) pid = pid * 10 + static_cast<unsigned long>(middle[i] - '0');
  }
  return true;
}

// Paths to remove when the program is ended by SIGINT or SIGTERM: a fixed table that the
// handler reads without taking a lock or allocating.
constexpr int kCleanupSlots = 16;
constexpr size_t kCleanupPathUnits = 4096;
struct CleanupSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 to remove
  NativeChar path[kCleanupPathUnits];
};
CleanupSlot g_cleanup[kCleanupSlots];

#ifdef _WIN32
using SignalHandler = void (*)(int);
SignalHandler g_previous[2] = {SIG_DFL, SIG_DFL};
void RemoveOne(const NativeChar* p) { DeleteFileW(p); }
#else
struct sigaction g_previous[2];
void RemoveOne(const NativeChar* p) { ::unlink(p); }
#endif

extern "C" void RemoveOnSignal(int sig) {
  for (auto& slot : g_cleanup)
    if (slot.state.load(std::memory_order_acquire) == 2) RemoveOne(slot.path);
      // Then end as the signal would have ended the program.
#ifdef _WIN32
  std::signal(sig, g_previous[sig == SIGINT ? 0 : 1]);
#else
  ::sigaction(sig, &g_previous[sig == SIGINT ? 0 : 1], nullptr);
#endif
  std::raise(sig);
}

// Installed once, and only for a signal that would end the program anyway: a program with
// its own handling of a signal keeps it.
void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int sigs[2] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
#ifdef _WIN32
      g_previous[i] = std::signal(sigs[i], RemoveOnSignal);
      if (g_previous[i] != SIG_DFL) std::signal(sigs[i], g_previous[i]);
#else
      struct sigaction old {};
      if (::sigaction(sigs[i], nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
        continue;
      g_previous[i] = old;
      struct sigaction act {};
      act.sa_handler = RemoveOnSignal;
      sigemptyset(&act.sa_mask);
      ::sigaction(sigs[i], &act, nullptr);
#endif
    }
  });
}

// Keeps path in the table while it lives; a path too long for the table is not kept.
class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const fs::path& path) {
    InstallSignalCleanup();
    const NativeString& p = path.native();
    if (p.empty() || p.size() >= kCleanupPathUnits) return;
    for (auto& s : g_cleanup) {
      int expected = 0;
      if (!s.state.compare_exchange_strong(expected, 1)) continue;
      std::copy(p.begin(), p.end(), s.path);
      s.path[p.size()] = 0;
      s.state.store(2, std::memory_order_release);
      slot_ = &s;
      return;
    }
  }
  ~RemovedOnSignal() { Forget(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  // The path is no longer ours to remove (renamed into place, or removed already).
  void Forget() {
    if (slot_) slot_->state.store(0, std::memory_order_release);
    slot_ = nullptr;
  }

 private:
  CleanupSlot* slot_ = nullptr;
};

}  // namespace

fs::path TemporaryPathFor(const fs::path& layout, unsigned long pid, unsigned n) {
  return FolderOf(layout) / (SiblingBase(layout.filename().native()) +
                             Native("." + std::to_string(pid) + "-" + std::to_string(n) + std::string(kTempEnd)));
}

fs::path LockPathFor(const fs::path& layout) {
  return FolderOf(layout) / (SiblingBase(layout.filename().native()) + Native(kLockEnd));
}

FileError ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out, FileStamp* stamp) {
  out.clear();
  InputFile in;
  if (const FileError e = in.Open(path); e != FileError::kNone) return e;
  if (stamp) *stamp = in.Stamp();
  out.resize(static_cast<size_t>(in.Stamp().size));
  size_t done = 0;
  for (;;) {
    // A file that grew while being read: take the rest too, so that nothing is cut off.
    if (done == out.size()) out.resize(done + 65536);
    size_t got = 0;
    if (const FileError e = in.Read(out.data() + done, out.size() - done, got); e != FileError::kNone) {
      out.clear();
      return e;
    }
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  return FileError::kNone;
}

#ifdef _WIN32

// <windows.h> makes ReplaceFile a macro for ReplaceFileA or ReplaceFileW; here the name is ours.
#undef ReplaceFile

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  bool Close() {
    const bool ok = h_ == INVALID_HANDLE_VALUE || CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool IsLockError(DWORD e) {
  return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_USER_MAPPED_FILE ||
         e == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

FileError WriteErrorOf(DWORD e) {
  return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? FileError::kDiskFull : FileError::kWriteFailed;
}

bool StampOf(HANDLE h, FileStamp& s) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  s.device = info.dwVolumeSerialNumber;
  s.id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  s.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  s.modified = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                    info.ftLastWriteTime.dwLowDateTime);
  s.changed = 0;
  return true;
}

// The stamp of the file the path names now; false when it cannot be read.
bool StampOfPath(const fs::path& path, FileStamp& s) {
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return h.Ok() && StampOf(h.Get(), s);
}

bool ProcessRuns(unsigned long pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!p) return GetLastError() == ERROR_ACCESS_DENIED;  // one that runs under another user
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
  CloseHandle(p);
  return runs;
}

// Removes temporary files that saves of this layout left when they were killed: only
// files of our exact naming whose writer no longer runs. (Deleting needs the right to
// delete them; a file of another user is usually not ours to delete.)
void RemoveStaleTemporaries(const fs::path& path) {
  const NativeString base = SiblingBase(path.filename().native());
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    unsigned long pid = 0;
    if (!ParseTemporaryName(entry.filename().native(), base, pid)) continue;
    if (pid == GetCurrentProcessId() || ProcessRuns(pid)) continue;
    const DWORD attrs = GetFileAttributesW(entry.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      continue;
    DeleteFileW(entry.c_str());
  }
}

// A fresh file beside path for the new contents; created exclusively, so that it never
// takes over another file.
fs::path CreateSibling(const fs::path& path, Handle& out) {
  for (unsigned n = 0; n < 100; ++n) {
    fs::path tmp = TemporaryPathFor(path, GetCurrentProcessId(), n);
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      out.Reset(h);
      return tmp;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

FileError InputFile::Open(const fs::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileError::kCantOpen;
  // A named pipe or a device (CON, NUL, COM1) is not a file on the disk.
  if (GetFileType(h) != FILE_TYPE_DISK || !StampOf(h, stamp_)) {
    CloseHandle(h);
    return FileError::kCantOpen;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return FileError::kNone;
}

FileError CheckReplaceable(const fs::path& path) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return FileError::kCantOpen;
  Handle probe(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.Ok()) return IsLockError(GetLastError()) ? FileError::kLocked : FileError::kCantOpen;
  return FileError::kNone;
}

FileError InputFile::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  if (handle_ == -1) return FileError::kReadFailed;
  DWORD n = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, want, &n, nullptr)) return FileError::kReadFailed;
  got = n;
  return FileError::kNone;
}

FileError ReplaceFile(const fs::path& path, const FileContents& contents, const FileStamp* expected) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return FileError::kCantOpen;  // no such folder
  // A read-only layout is refused, like one the user may not write.
  if (exists && (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return FileError::kCantOpen;
  if (exists) {
    // Replacing needs the right to write and to delete the old file; a program that holds
    // it open without sharing that is found here, before anything is written.
    Handle probe(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Ok()) return IsLockError(GetLastError()) ? FileError::kLocked : FileError::kCantOpen;
    if (GetFileType(probe.Get()) != FILE_TYPE_DISK) return FileError::kCantOpen;
    FileStamp now;
    if (expected && (!StampOf(probe.Get(), now) || now != *expected)) return FileError::kChanged;
  } else if (expected) {
    return FileError::kChanged;
  }

  RemoveStaleTemporaries(path);
  Handle h(INVALID_HANDLE_VALUE);
  const fs::path tmp = CreateSibling(path, h);
  if (tmp.empty()) return FileError::kCantOpen;
  RemovedOnSignal cleanup(tmp);
  FileError err = FileError::kNone;
  class Sink final : public ByteSink {
   public:
    Sink(HANDLE h, FileError& err) : h_(h), err_(err) {}
    bool Put(const uint8_t* data, size_t size) override {
      size_t done = 0;
      while (err_ == FileError::kNone && done < size) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        if (!WriteFile(h_, data + done, want, &put, nullptr) || put == 0) err_ = WriteErrorOf(GetLastError());
        done += put;
      }
      return err_ == FileError::kNone;
    }

   private:
    HANDLE h_;
    FileError& err_;
  } sink(h.Get(), err);
  if (!contents(sink) && err == FileError::kNone) err = FileError::kWriteFailed;
  if (err == FileError::kNone && !FlushFileBuffers(h.Get())) err = WriteErrorOf(GetLastError());
  if (!h.Close() && err == FileError::kNone) err = FileError::kWriteFailed;
  // The last look before the old file goes: still the one that was read?
  if (err == FileError::kNone && expected) {
    FileStamp now;
    if (!StampOfPath(path, now) || now != *expected) err = FileError::kChanged;
  }

  if (err == FileError::kNone && exists) {
    // ReplaceFileW keeps the old file's attributes, security and creation time.
    if (!::ReplaceFileW(path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      const DWORD e = GetLastError();
      if (IsLockError(e)) {
        err = FileError::kLocked;
      } else if (e == ERROR_ACCESS_DENIED) {
        err = FileError::kCantOpen;
      } else if (!MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // A file system without the replace call, or the old file already moved aside:
        // the complete new file is put in place by a plain rename.
        err = IsLockError(GetLastError()) ? FileError::kLocked : FileError::kWriteFailed;
      }
    }
  } else if (err == FileError::kNone &&
             !MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = FileError::kWriteFailed;
  }
  if (err != FileError::kNone) {
    DeleteFileW(tmp.c_str());
    return err;
  }
  cleanup.Forget();
  // The replace call keeps the old file's attributes (hidden, archive, ...); where the file
  // system or a plain rename does not, they are set again.
  constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
  if (exists && (attrs & kKept) != (GetFileAttributesW(path.c_str()) & kKept))
    SetFileAttributesW(path.c_str(), (attrs & kKept) ? attrs & kKept : FILE_ATTRIBUTE_NORMAL);
  // The folder needs no flush of its own here: the rename is written through.
  return FileError::kNone;
}

FileError LayoutLock::Acquire(const fs::path& layout, std::chrono::milliseconds wait) {
  Release();
  const fs::path lockPath = LockPathFor(layout);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int denied = 0;
  for (;;) {
    // Opened without sharing: a second opener waits. The system removes the file when the
    // handle closes, also when the program is killed.
    HANDLE h = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<intptr_t>(h);
      lockPath_ = lockPath;
      return FileError::kNone;
    }
    const DWORD e = GetLastError();
    // Held by another cycle, or being removed by the one that just ended.
    if (e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED && e != ERROR_LOCK_VIOLATION)
      return FileError::kNone;  // no lock file here (read-only folder): unlocked
    // A file being removed refuses access for a moment; a folder we may not write to, always.
    if (e == ERROR_ACCESS_DENIED && ++denied > 100) return FileError::kNone;
    if (std::chrono::steady_clock::now() >= deadline) return FileError::kBusy;
    Sleep(10);
  }
}

void LayoutLock::Release() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

#endif

#ifndef _WIN32

namespace {

FileError WriteErrorOf(int e) { return e == ENOSPC || e == EDQUOT ? FileError::kDiskFull : FileError::kWriteFailed; }

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.id = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes temporary files that saves of this layout left when they were killed: only
// files of our exact naming, owned by us, whose writer no longer runs.
void RemoveStaleTemporaries(const fs::path& path) {
  const NativeString base = SiblingBase(path.filename().native());
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    unsigned long pid = 0;
    if (!ParseTemporaryName(entry.filename().native(), base, pid)) continue;
    if (pid == static_cast<unsigned long>(::getpid()) || pid == 0 || pid > 0x7fffffffUL) continue;
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer still runs
    ::unlink(entry.c_str());
  }
}

// Copies the extended attributes of from (ACLs, labels, user data) onto the new file. A
// file system without them, and an attribute we may not set, are passed over.
void CopyExtendedAttributes(const fs::path& from, int toFd) {
  std::vector<char> names(1024);
  ssize_t len = 0;
  for (;;) {
    len = ::listxattr(from.c_str(), names.data(), names.size());
    if (len >= 0) break;
    if (errno != ERANGE) return;
    const ssize_t need = ::listxattr(from.c_str(), nullptr, 0);
    if (need < 0) return;
    names.resize(static_cast<size_t>(need) + 256);
  }
  std::vector<char> value(4096);
  for (ssize_t at = 0; at < len;) {
    const char* name = names.data() + at;
    at += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
    ssize_t got = 0;
    for (;;) {
      got = ::getxattr(from.c_str(), name, value.data(), value.size());
      if (got >= 0 || errno != ERANGE) break;
      const ssize_t need = ::getxattr(from.c_str(), name, nullptr, 0);
      if (need < 0) break;
      value.resize(static_cast<size_t>(need) + 256);
    }
    if (got >= 0) ::fsetxattr(toFd, name, value.data(), static_cast<size_t>(got), 0);
  }
}

// Creates the new file beside path exclusively, so that it never takes over another file.
int CreateTemporary(const fs::path& path, fs::path& tmp) {
  const auto pid = static_cast<unsigned long>(::getpid());
  for (unsigned n = 0; n < 100; ++n) {
    tmp = TemporaryPathFor(path, pid, n);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

FileError InputFile::Open(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for good. The type
  // is then checked on the descriptor itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileError::kCantOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileError::kCantOpen;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = fd;
  stamp_ = StampOf(st);
  return FileError::kNone;
}

FileError CheckReplaceable(const fs::path& requested) {
  std::error_code ec;
  const fs::path path = fs::is_symlink(requested, ec) ? fs::weakly_canonical(requested, ec) : requested;
  if (ec) return FileError::kCantOpen;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return FileError::kCantOpen;
  const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (probe < 0) return FileError::kCantOpen;
  ::close(probe);
  return FileError::kNone;
}

FileError InputFile::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  if (handle_ < 0) return FileError::kReadFailed;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileError::kReadFailed;
    got = static_cast<size_t>(n);
    return FileError::kNone;
  }
}

FileError ReplaceFile(const fs::path& requested, const FileContents& contents, const FileStamp* expected) {
  // Replace the file a link points to, not the link.
  std::error_code ec;
  fs::path path = requested;
  if (fs::is_symlink(requested, ec)) {
    path = fs::weakly_canonical(requested, ec);
    if (ec) return FileError::kCantOpen;
  }

  mode_t mode = 0644;
  bool exists = false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    exists = true;
    if (!S_ISREG(st.st_mode)) return FileError::kCantOpen;
    // A read-only layout is refused, also for a user (root) whom the system would let write.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FileError::kCantOpen;
    const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (probe < 0) return FileError::kCantOpen;
    ::close(probe);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return FileError::kCantOpen;
  }
  if (expected && (!exists || StampOf(st) != *expected)) return FileError::kChanged;

  RemoveStaleTemporaries(path);
  const fs::path dir = FolderOf(path);
  fs::path tmp;
  // No signal between making the file and noting it for removal.
  sigset_t signals, before;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &signals, &before);
  const int fd = CreateTemporary(path, tmp);
  RemovedOnSignal cleanup(fd >= 0 ? tmp : fs::path());
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) return FileError::kCantOpen;

  FileError err = FileError::kNone;
  class Sink final : public ByteSink {
   public:
    Sink(int fd, FileError& err) : fd_(fd), err_(err) {}
    bool Put(const uint8_t* data, size_t size) override {
      size_t done = 0;
      while (err_ == FileError::kNone && done < size) {
        const ssize_t put = ::write(fd_, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
          err_ = WriteErrorOf(put < 0 ? errno : ENOSPC);
          break;
        }
        done += static_cast<size_t>(put);
      }
      return err_ == FileError::kNone;
    }

   private:
    int fd_;
    FileError& err_;
  } sink(fd, err);
  if (!contents(sink) && err == FileError::kNone) err = FileError::kWriteFailed;
  if (err == FileError::kNone) {
    if (exists) {
      // Keep the old file's permissions and, where allowed, its owner.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not permitted: keep ours */
      }
    }
    if (::fchmod(fd, exists ? mode : (0666 & ~[] {
                   mode_t m = ::umask(0);
                   ::umask(m);
                   return m;
                 }())) != 0)
      err = FileError::kWriteFailed;
    // After the mode: an access list among the attributes then stays as it was.
    if (err == FileError::kNone && exists) CopyExtendedAttributes(path, fd);
  }
  if (err == FileError::kNone && ::fsync(fd) != 0) err = WriteErrorOf(errno);
  if (::close(fd) != 0 && err == FileError::kNone) err = WriteErrorOf(errno);
  // The last look before the old file goes: still the one that was read?
  if (err == FileError::kNone && expected) {
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || StampOf(now) != *expected) err = FileError::kChanged;
  }
  if (err == FileError::kNone && ::rename(tmp.c_str(), path.c_str()) != 0) err = FileError::kWriteFailed;
  if (err != FileError::kNone) {
    ::unlink(tmp.c_str());
    return err;
  }
  cleanup.Forget();
  // Make the rename itself durable. A folder that cannot be synced at all (EINVAL: the
  // file system has no such thing) is no failure.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return FileError::kDirSyncFailed;
  const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
  ::close(dfd);
  return synced ? FileError::kNone : FileError::kDirSyncFailed;
}

FileError LayoutLock::Acquire(const fs::path& layout, std::chrono::milliseconds wait) {
  Release();
  const fs::path lockPath = LockPathFor(layout);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // Another user's lock file in a shared folder: a lock needs no right to write.
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return FileError::kNone;  // no lock file here (read-only folder): unlocked
    bool retry = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder before us removes the file on release: then ours is an orphan, and the
      // lock must be taken on the file that the name now stands for.
      struct stat mine {
      }, named{};
      if (::fstat(fd, &mine) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && SameFile(mine, named)) {
        handle_ = fd;
        lockPath_ = lockPath;
        return FileError::kNone;
      }
      retry = true;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd);
      return FileError::kNone;  // a file system without locks: the stamp check still guards
    }
    ::close(fd);
    if (!retry) {
      if (std::chrono::steady_clock::now() >= deadline) return FileError::kBusy;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

void LayoutLock::Release() {
  if (handle_ < 0) return;
  ::unlink(lockPath_.c_str());
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

#endif

void RemoveStaleTemporariesOf(const fs::path& path) { RemoveStaleTemporaries(path); }

FileError ReplaceFile(const fs::path& path, const std::vector<uint8_t>& data, const FileStamp* expected) {
  return ReplaceFile(
      path, [&data](ByteSink& sink) { return sink.Put(data.data(), data.size()); }, expected);
}

}  // namespace nahtstein
