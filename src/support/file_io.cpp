// The file-system helper: the only file in the library with platform calls.
#include "support/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nahtstein {

namespace fs = std::filesystem;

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

// A fresh file beside path for the new contents; created exclusively, so that it never
// takes over another file.
fs::path CreateSibling(const fs::path& path, Handle& out) {
  for (unsigned n = 0; n < 100; ++n) {
    fs::path tmp = path;
    tmp += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n) + L".nahtstein-neu";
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

FileError ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
  Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.Ok()) return FileError::kCantOpen;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h.Get(), &size) || GetFileType(h.Get()) != FILE_TYPE_DISK) return FileError::kCantOpen;
  out.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  for (;;) {
    // A file that grew while being read: take the rest too, so that nothing is cut off.
    if (done == out.size()) out.resize(done + 65536);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 30));
    if (!ReadFile(h.Get(), out.data() + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  out.resize(done);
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

FileError ReplaceFile(const fs::path& path, const std::vector<uint8_t>& data) {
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
  }

  Handle h(INVALID_HANDLE_VALUE);
  const fs::path tmp = CreateSibling(path, h);
  if (tmp.empty()) return FileError::kCantOpen;
  FileError err = FileError::kNone;
  size_t done = 0;
  while (done < data.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    if (!WriteFile(h.Get(), data.data() + done, want, &put, nullptr) || put == 0) {
      err = WriteErrorOf(GetLastError());
      break;
    }
    done += put;
  }
  if (err == FileError::kNone && !FlushFileBuffers(h.Get())) err = WriteErrorOf(GetLastError());
  if (!h.Close() && err == FileError::kNone) err = FileError::kWriteFailed;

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
  // The replace call keeps the old file's attributes (hidden, archive, ...); where the file
  // system or a plain rename does not, they are set again.
  constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
  if (exists && (attrs & kKept) != (GetFileAttributesW(path.c_str()) & kKept))
    SetFileAttributesW(path.c_str(), (attrs & kKept) ? attrs & kKept : FILE_ATTRIBUTE_NORMAL);
  return FileError::kNone;
}

#else

namespace {

FileError WriteErrorOf(int e) { return e == ENOSPC || e == EDQUOT ? FileError::kDiskFull : FileError::kWriteFailed; }

}  // namespace

FileError ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileError::kCantOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileError::kCantOpen;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  // A file that grew while being read: take the rest too, so that nothing is cut off.
  if (done == out.size()) {
    uint8_t chunk[65536];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      out.insert(out.end(), chunk, chunk + got);
      done += static_cast<size_t>(got);
    }
  }
  ::close(fd);
  out.resize(done);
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

FileError ReplaceFile(const fs::path& requested, const std::vector<uint8_t>& data) {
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
    const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return FileError::kCantOpen;
    ::close(probe);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return FileError::kCantOpen;
  }

  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return FileError::kCantOpen;
  const fs::path tmp = tmpl;

  FileError err = FileError::kNone;
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      err = WriteErrorOf(put < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(put);
  }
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
  }
  if (err == FileError::kNone && ::fsync(fd) != 0) err = WriteErrorOf(errno);
  if (::close(fd) != 0 && err == FileError::kNone) err = WriteErrorOf(errno);
  if (err == FileError::kNone && ::rename(tmp.c_str(), path.c_str()) != 0) err = FileError::kWriteFailed;
  if (err != FileError::kNone) {
    ::unlink(tmp.c_str());
    return err;
  }
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return FileError::kNone;
}

#endif

}  // namespace nahtstein
