// The Windows side of support/file_io.h. Every file-system call goes through the table the
// caller handed in (support/system_calls.h).
#ifdef _WIN32

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/file_io.h"
#include "support/system_calls.h"

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  Handle(const SystemCalls& calls, HANDLE h) : calls_(calls), h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  bool Close() {
    const bool ok = h_ == INVALID_HANDLE_VALUE || calls_.CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  const SystemCalls& calls_;
  HANDLE h_;
};

bool IsLockError(DWORD e) {
  return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_USER_MAPPED_FILE ||
         e == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// What an error of opening path means, as far as the system tells.
OpenFailure FailureOf(const SystemCalls& calls, DWORD e, const fs::path& path) {
  const int code = static_cast<int>(e);
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
      return {OpenFault::kNotFound, code};
    case ERROR_ACCESS_DENIED: {
      // Opening a folder as a file is refused as access denied.
      const DWORD attrs = path.empty() ? INVALID_FILE_ATTRIBUTES : calls.GetFileAttributesW(path.c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return {OpenFault::kFolder, code};
      return {OpenFault::kNoPermission, code};
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {OpenFault::kInUse, code};
    case ERROR_WRITE_PROTECT:
      return {OpenFault::kReadOnly, code};
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return {OpenFault::kBadName, code};
    default:
      return {OpenFault::kOther, code};
  }
}

// kCantOpen, with why (where asked for) set to failure.
FileError CantOpen(OpenFailure* why, OpenFailure failure) {
  if (why) *why = failure;
  return FileError::kCantOpen;
}

FileError WriteErrorOf(DWORD e) {
  return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? FileError::kDiskFull : FileError::kWriteFailed;
}

bool StampOf(const SystemCalls& calls, HANDLE h, FileStamp& s) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!calls.GetFileInformationByHandle(h, &info)) return false;
  s.device = info.dwVolumeSerialNumber;
  s.id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  s.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  s.modified = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                    info.ftLastWriteTime.dwLowDateTime);
  s.changed = 0;
  return true;
}

// The stamp of what the path names now; follow: through a reparse point at the path.
bool StampOfPath(const SystemCalls& calls, const fs::path& path, FileStamp& s, bool follow = true) {
  Handle h(calls, calls.CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    follow ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return h.Ok() && StampOf(calls, h.Get(), s);
}

bool ProcessRuns(unsigned long pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!p) return GetLastError() == ERROR_ACCESS_DENIED;  // one that runs under another user
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
  CloseHandle(p);
  return runs;
}

// Writes every piece to the handle; the first failure is kept and ends the writing.
class HandleSink final : public ByteSink {
 public:
  HandleSink(const SystemCalls& calls, HANDLE h, FileError& err) : calls_(calls), h_(h), err_(err) {}
  bool Put(const uint8_t* data, size_t size) override {
    size_t done = 0;
    while (err_ == FileError::kNone && done < size) {
      DWORD put = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
      if (!calls_.WriteFile(h_, data + done, want, &put, nullptr) || put == 0) err_ = WriteErrorOf(GetLastError());
      done += put;
    }
    return err_ == FileError::kNone;
  }

 private:
  const SystemCalls& calls_;
  HANDLE h_;
  FileError& err_;
};

constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

}  // namespace

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

// --- Reading -------------------------------------------------------------------------------

InputFile::~InputFile() {
  if (handle_ != -1) calls_->CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

FileError InputFile::Open(const fs::path& path, OpenFailure* why) {
  if (handle_ != -1) calls_->CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  HANDLE h = calls_->CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return CantOpen(why, FailureOf(*calls_, GetLastError(), path));
  // A named pipe or a device (CON, NUL, COM1) is not a file on the disk.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    calls_->CloseHandle(h);
    return CantOpen(why, {OpenFault::kNotAFile, 0});
  }
  if (!StampOf(*calls_, h, stamp_)) {
    const DWORD e = GetLastError();
    calls_->CloseHandle(h);
    return CantOpen(why, FailureOf(*calls_, e, path));
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return FileError::kNone;
}

FileError InputFile::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  if (handle_ == -1) return FileError::kReadFailed;
  DWORD n = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (!calls_->ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, want, &n, nullptr)) return FileError::kReadFailed;
  got = n;
  return FileError::kNone;
}

// --- Replacing -----------------------------------------------------------------------------

FileError FileReplacement::Begin(const fs::path& path, const FileStamp* expected, bool followLink) {
  Abort();
  followLink_ = followLink;
  target_ = path;
  why_ = {};

  // What stands at the name now: nothing yet, a file we may replace, or a refusal. Our own
  // files treat a link at their name as no file: it is replaced, never written through.
  exists_ = false;
  const DWORD attrs = calls_->GetFileAttributesW(path.c_str());
  const bool found = attrs != INVALID_FILE_ATTRIBUTES;
  if (!found) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND) return CantOpen(&why_, FailureOf(*calls_, e, path));  // no such folder
  }
  if (found && !(!followLink && (attrs & FILE_ATTRIBUTE_REPARSE_POINT))) {
    // A read-only file is refused, like one the user may not write.
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return CantOpen(&why_, {OpenFault::kFolder, 0});
    if (attrs & FILE_ATTRIBUTE_READONLY) return CantOpen(&why_, {OpenFault::kReadOnly, 0});
    // Replacing needs the right to write and to delete the old file; a program that holds
    // it open without sharing that is found here, before anything is written.
    Handle probe(*calls_, calls_->CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Ok()) {
      const DWORD e = GetLastError();
      return IsLockError(e) ? FileError::kLocked : CantOpen(&why_, FailureOf(*calls_, e, path));
    }
    if (GetFileType(probe.Get()) != FILE_TYPE_DISK) return CantOpen(&why_, {OpenFault::kNotAFile, 0});
    FileStamp now;
    if (expected && (!StampOf(*calls_, probe.Get(), now) || now != *expected)) return FileError::kChanged;
    exists_ = true;
    attributes_ = attrs;
  } else if (expected) {
    return FileError::kChanged;
  }

  RemoveStaleTemporariesOf(path, *calls_);

  // The new file, created exclusively so that it never takes over another file or a link.
  for (unsigned n = 0; n < 100; ++n) {
    temp_ = TemporaryPathFor(path, GetCurrentProcessId(), n);
    HANDLE h =
        calls_->CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<intptr_t>(h);
      cleanup_.Keep(temp_);
      return FileError::kNone;
    }
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) {
      temp_.clear();
      // A refusal here is the folder's: no path to look at for a folder of the same name.
      return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? FileError::kDiskFull
                                                                 : CantOpen(&why_, FailureOf(*calls_, e, fs::path()));
    }
  }
  temp_.clear();
  return CantOpen(&why_, {OpenFault::kOther, ERROR_FILE_EXISTS});
}

FileError FileReplacement::Write(const FileContents& contents) {
  if (handle_ == -1) return FileError::kWriteFailed;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  FileError err = FileError::kNone;
  HandleSink sink(*calls_, h, err);
  if (!contents(sink) && err == FileError::kNone) err = FileError::kWriteFailed;
  // On the disk before it can take the old file's name.
  if (err == FileError::kNone && !calls_->FlushFileBuffers(h)) err = WriteErrorOf(GetLastError());
  if (!calls_->CloseHandle(h) && err == FileError::kNone) err = FileError::kWriteFailed;
  handle_ = -1;
  if (err != FileError::kNone) {
    Abort();
    return err;
  }
  written_ = true;
  return FileError::kNone;
}

FileError FileReplacement::Commit(const FileStamp* expected) {
  if (!written_) return FileError::kWriteFailed;
  // The last look before the old file goes: still the one that was read? Another program's
  // save while the new file was written is found here and kept.
  if (expected) {
    FileStamp now;
    if (!StampOfPath(*calls_, target_, now, followLink_) || now != *expected) {
      Abort();
      return FileError::kChanged;
    }
  }
  FileError err = FileError::kNone;
  if (exists_) {
    // ReplaceFileW keeps the old file's attributes, security and creation time. (A reparse
    // point at the name of one of our own files counts as no file: it is replaced below.)
    if (!calls_->ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr)) {
      const DWORD e = GetLastError();
      if (IsLockError(e)) {
        err = FileError::kLocked;
      } else if (e == ERROR_ACCESS_DENIED) {
        err = CantOpen(&why_, {OpenFault::kNoPermission, static_cast<int>(e)});
      } else if (!calls_->MoveFileExW(temp_.c_str(), target_.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // A file system without the replace call, or the old file already moved aside:
        // the complete new file is put in place by a plain rename.
        err = IsLockError(GetLastError()) ? FileError::kLocked : FileError::kWriteFailed;
      }
    }
  } else if (!calls_->MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = IsLockError(GetLastError()) ? FileError::kLocked : FileError::kWriteFailed;
  }
  if (err != FileError::kNone) {
    Abort();
    return err;
  }
  cleanup_.Forget();
  temp_.clear();
  written_ = false;
  // The replace call keeps the old file's attributes (hidden, archive, ...); where the file
  // system or a plain rename does not, they are set again.
  constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
  const DWORD attrs = attributes_;
  if (exists_ && (attrs & kKept) != (calls_->GetFileAttributesW(target_.c_str()) & kKept))
    calls_->SetFileAttributesW(target_.c_str(), (attrs & kKept) ? attrs & kKept : FILE_ATTRIBUTE_NORMAL);
  // The folder needs no flush of its own here: the rename is written through.
  return FileError::kNone;
}

void FileReplacement::Abort() {
  if (handle_ != -1) calls_->CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  if (!temp_.empty()) RemoveFile(temp_, *calls_);
  temp_.clear();
  cleanup_.Forget();
  written_ = false;
}

// --- The small operations of the backup ---------------------------------------------------

fs::path ResolveLink(const fs::path& path, const SystemCalls& calls) {
  const DWORD attrs = calls.GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  Handle h(calls, calls.CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Ok()) return path;
  std::wstring target(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = calls.GetFinalPathNameByHandleW(h.Get(), target.data(), static_cast<DWORD>(target.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n > 32768) return path;
    if (n < target.size()) {
      target.resize(n);
      break;
    }
    target.resize(n + 1);
  }
  // "\\?\C:\..." and "\\?\UNC\server\...": the name as a path is written.
  if (target.rfind(L"\\\\?\\UNC\\", 0) == 0) return fs::path(L"\\\\" + target.substr(8));
  if (target.rfind(L"\\\\?\\", 0) == 0) return fs::path(target.substr(4));
  return fs::path(target);
}

bool StatFile(const fs::path& path, FileStamp& stamp, bool follow, const SystemCalls& calls) {
  return StampOfPath(calls, path, stamp, follow);
}

bool LinkFile(const fs::path& existing, const fs::path& link, const SystemCalls& calls) {
  return calls.CreateHardLinkW(link.c_str(), existing.c_str(), nullptr) != FALSE;
}

FileError WriteNewFile(const fs::path& path, const FileContents& contents, const SystemCalls& calls) {
  // CREATE_NEW fails on any name that exists, a reparse point included.
  HANDLE h = calls.CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? FileError::kDiskFull : FileError::kCantOpen;
  }
  FileError err = FileError::kNone;
  HandleSink sink(calls, h, err);
  if (!contents(sink) && err == FileError::kNone) err = FileError::kWriteFailed;
  if (err == FileError::kNone && !calls.FlushFileBuffers(h)) err = WriteErrorOf(GetLastError());
  if (!calls.CloseHandle(h) && err == FileError::kNone) err = FileError::kWriteFailed;
  if (err != FileError::kNone) RemoveFile(path, calls);
  return err;
}

FileError RenameFile(const fs::path& from, const fs::path& to, const SystemCalls& calls) {
  if (calls.MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return FileError::kNone;
  const DWORD e = GetLastError();
  return IsLockError(e) ? FileError::kLocked : WriteErrorOf(e);
}

FileError SyncFolder(const fs::path&, const SystemCalls&) { return FileError::kNone; }

bool RemoveFile(const fs::path& path, const SystemCalls& calls) { return calls.DeleteFileW(path.c_str()) != FALSE; }

// Removes temporary files that saves of this layout left when they were killed: only
// files of our exact naming whose writer no longer runs. (Deleting needs the right to
// delete them; a file of another user is usually not ours to delete.)
void RemoveStaleTemporariesOf(const fs::path& path, const SystemCalls& calls) {
  const fs::path folder = FolderOf(path);
  WIN32_FIND_DATAW found;
  HANDLE find = calls.FindFirstFileW((folder / L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<fs::path> stale;
  do {
    unsigned long pid = 0;
    unsigned n = 0;
    if (!ParseTemporaryName(found.cFileName, path.filename().native(), pid, n)) continue;
    if (pid == GetCurrentProcessId() || ProcessRuns(pid)) continue;
    if (found.dwFileAttributes & kNotAFile) continue;
    stale.push_back(folder / found.cFileName);
  } while (calls.FindNextFileW(find, &found));
  calls.FindClose(find);
  for (const fs::path& p : stale) RemoveFile(p, calls);
}

// --- Folders -------------------------------------------------------------------------------

EntryKind KindOf(const fs::path& path, const SystemCalls& calls) {
  const DWORD attrs = calls.GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? EntryKind::kNone : EntryKind::kOther;
  }
  if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kOther;
  return attrs & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::kFolder : EntryKind::kFile;
}

FileError MakeFolder(const fs::path& path, const SystemCalls& calls) {
  if (!calls.CreateDirectoryW(path.c_str(), nullptr)) {
    const DWORD e = GetLastError();
    return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? FileError::kDiskFull : FileError::kCantOpen;
  }
  // The leading dot hides it on Linux only; Explorer asks for the attribute.
  calls.SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return FileError::kNone;
}

bool RemoveFolder(const fs::path& path, const SystemCalls& calls) {
  return calls.RemoveDirectoryW(path.c_str()) != FALSE;
}

bool ListFolder(const fs::path& folder, std::vector<fs::path::string_type>& names, const SystemCalls& calls) {
  names.clear();
  WIN32_FIND_DATAW found;
  HANDLE find = calls.FindFirstFileW((folder / L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool complete = true;
  for (;;) {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
    if (!calls.FindNextFileW(find, &found)) {
      complete = GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
  }
  calls.FindClose(find);
  return complete;
}

// FILETIME: 100-nanosecond units since 1601.
int64_t UnixSecondsOf(const FileStamp& stamp) { return (stamp.modified - 116444736000000000LL) / 10000000; }

// --- The lock ------------------------------------------------------------------------------

FileError LayoutLock::Acquire(const fs::path& layout, std::chrono::milliseconds wait) {
  Release();
  // A link's target is the layout: every name that leads to it takes the same lock file.
  const fs::path file = ResolveLink(layout, *calls_);
  const fs::path lockPath = LockPathFor(file);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int denied = 0;
  for (;;) {
    // A link or a folder at the lock's name must not let the cycle run unlocked.
    const DWORD attrs = calls_->GetFileAttributesW(lockPath.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & kNotAFile)) return FileError::kCantOpen;
    // Opened without sharing: a second opener waits. The system removes the file when the
    // handle closes, also when the program is killed. A link planted after the look above
    // is opened itself, not followed, and refused below.
    HANDLE h =
        calls_->CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      if (!calls_->GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & kNotAFile)) {
        calls_->CloseHandle(h);
        return FileError::kCantOpen;
      }
      handle_ = reinterpret_cast<intptr_t>(h);
      lockPath_ = lockPath;
      const FileError e = LockIdentity(file, deadline);
      if (e != FileError::kNone) Release();
      return e;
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

// The layout file itself, by its volume and file index: a named mutex that a second hard
// link to the file finds held. (The system releases it when the holder ends, also when it
// is killed.) A file that was replaced meanwhile is let go and the new one locked.
FileError LayoutLock::LockIdentity(const fs::path& file, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    FileStamp before;
    if (!StampOfPath(*calls_, file, before)) return FileError::kNone;  // no layout (yet): loading says so
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\nahtstein-sperre-%08llx-%016llx",
                  static_cast<unsigned long long>(before.device), static_cast<unsigned long long>(before.id));
    HANDLE m = CreateMutexW(nullptr, FALSE, name);
    if (!m) return FileError::kNone;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const DWORD waited = WaitForSingleObject(m, static_cast<DWORD>(std::max<int64_t>(left.count(), 0)));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(m);
      return FileError::kBusy;
    }
    FileStamp now;
    if (StampOfPath(*calls_, file, now) && SameFile(now, before)) {
      identity_ = reinterpret_cast<intptr_t>(m);
      return FileError::kNone;
    }
    ReleaseMutex(m);
    CloseHandle(m);
  }
}

void LayoutLock::Release() {
  if (identity_ != -1) {
    ReleaseMutex(reinterpret_cast<HANDLE>(identity_));
    CloseHandle(reinterpret_cast<HANDLE>(identity_));
  }
  identity_ = -1;
  if (handle_ == -1) return;
  calls_->CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

}  // namespace nahtstein

#endif
