// The file-system helper: the only file in the library with platform calls.
#include "support/file_io.h"

#include <cerrno>
#include <cstdio>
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

FileError ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
  HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileError::kCantOpen;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return FileError::kCantOpen;
  }
  out.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < out.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 30));
    if (!ReadFile(h, out.data() + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  CloseHandle(h);
  out.resize(done);
  return FileError::kNone;
}

FileError ReplaceFile(const fs::path& path, const std::vector<uint8_t>& data) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return FileError::kCantOpen;
  fs::path tmp = path;
  tmp += L".nahtstein-neu";
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileError::kCantOpen;
  size_t done = 0;
  FileError err = FileError::kNone;
  while (done < data.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    if (!WriteFile(h, data.data() + done, want, &put, nullptr) || put == 0) {
      err = GetLastError() == ERROR_DISK_FULL ? FileError::kDiskFull : FileError::kWriteFailed;
      break;
    }
    done += put;
  }
  if (err == FileError::kNone && !FlushFileBuffers(h)) err = FileError::kWriteFailed;
  CloseHandle(h);
  if (err == FileError::kNone &&
      !MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = FileError::kWriteFailed;
  if (err != FileError::kNone) DeleteFileW(tmp.c_str());
  return err;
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
