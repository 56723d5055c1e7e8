// The POSIX side of support/file_io.h. Every file-system call goes through the table the
// caller handed in (support/system_calls.h).
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/file_io.h"
#include "support/system_calls.h"

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

// A full disk, exhausted file entries, a quota and a file-size limit all mean: no room.
FileError WriteErrorOf(int e) {
  return e == ENOSPC || e == EDQUOT || e == EFBIG ? FileError::kDiskFull : FileError::kWriteFailed;
}

// What an errno of opening a file means.
OpenFailure FailureOf(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return {OpenFault::kNotFound, e};
    case EACCES:
    case EPERM:
      return {OpenFault::kNoPermission, e};
    case EROFS:
      return {OpenFault::kReadOnly, e};
    case EISDIR:
      return {OpenFault::kFolder, e};
    case ENXIO:
    case ENODEV:
      return {OpenFault::kNotAFile, e};
    case ENAMETOOLONG:
      return {OpenFault::kBadName, e};
    default:
      return {OpenFault::kOther, e};
  }
}

// A file that is there but no regular file.
OpenFailure NotRegular(mode_t mode) { return {S_ISDIR(mode) ? OpenFault::kFolder : OpenFault::kNotAFile, 0}; }

// kCantOpen, with why (where asked for) set to failure.
FileError CantOpen(OpenFailure* why, OpenFailure failure) {
  if (why) *why = failure;
  return FileError::kCantOpen;
}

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

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes every piece to the descriptor, through short writes and interruptions; the first
// failure is kept and ends the writing.
class DescriptorSink final : public ByteSink {
 public:
  DescriptorSink(const SystemCalls& calls, int fd, FileError& err) : calls_(calls), fd_(fd), err_(err) {}
  bool Put(const uint8_t* data, size_t size) override {
    size_t done = 0;
    while (err_ == FileError::kNone && done < size) {
      const ssize_t put = calls_.write(fd_, data + done, size - done);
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
  const SystemCalls& calls_;
  int fd_;
  FileError& err_;
};

// Copies the extended attributes of from (ACLs, labels, user data) onto the new file. A
// file system without them, and an attribute we may not set, are passed over.
void CopyExtendedAttributes(const SystemCalls& calls, const fs::path& from, int toFd) {
  std::vector<char> names(1024);
  ssize_t len = 0;
  for (;;) {
    len = calls.listxattr(from.c_str(), names.data(), names.size());
    if (len >= 0) break;
    if (errno != ERANGE) return;
    const ssize_t need = calls.listxattr(from.c_str(), nullptr, 0);
    if (need < 0) return;
    names.resize(static_cast<size_t>(need) + 256);
  }
  std::vector<char> value(4096);
  for (ssize_t at = 0; at < len;) {
    const char* name = names.data() + at;
    at += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
    ssize_t got = 0;
    for (;;) {
      got = calls.getxattr(from.c_str(), name, value.data(), value.size());
      if (got >= 0 || errno != ERANGE) break;
      const ssize_t need = calls.getxattr(from.c_str(), name, nullptr, 0);
      if (need < 0) break;
      value.resize(static_cast<size_t>(need) + 256);
    }
    if (got >= 0) calls.fsetxattr(toFd, name, value.data(), static_cast<size_t>(got), 0);
  }
}

}  // namespace

unsigned long CurrentProcessId() { return static_cast<unsigned long>(::getpid()); }

// --- Reading -------------------------------------------------------------------------------

InputFile::~InputFile() {
  if (handle_ >= 0) calls_->close(static_cast<int>(handle_));
}

FileError InputFile::Open(const fs::path& path, OpenFailure* why) {
  if (handle_ >= 0) calls_->close(static_cast<int>(handle_));
  handle_ = -1;
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for good. The type
  // is then checked on the descriptor itself.
  const int fd = calls_->open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) return CantOpen(why, FailureOf(errno));
  struct stat st {};
  if (calls_->fstat(fd, &st) != 0) {
    const int e = errno;
    calls_->close(fd);
    return CantOpen(why, FailureOf(e));
  }
  if (!S_ISREG(st.st_mode)) {
    calls_->close(fd);
    return CantOpen(why, NotRegular(st.st_mode));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = fd;
  stamp_ = StampOf(st);
  return FileError::kNone;
}

FileError InputFile::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  if (handle_ < 0) return FileError::kReadFailed;
  for (;;) {
    const ssize_t n = calls_->read(static_cast<int>(handle_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileError::kReadFailed;
    got = static_cast<size_t>(n);
    return FileError::kNone;
  }
}

// --- Replacing -----------------------------------------------------------------------------

FileError FileReplacement::Begin(const fs::path& requested, const FileStamp* expected, bool followLink) {
  Abort();
  followLink_ = followLink;
  why_ = {};
  // Replace the file a link points to, not the link; our own files replace the link itself.
  target_ = followLink ? ResolveLink(requested, *calls_) : requested;

  // What stands at the name now: nothing yet, a file we may replace, or a refusal.
  exists_ = false;
  mode_ = NewFileMode();
  struct stat st {};
  const int found = followLink ? calls_->stat(target_.c_str(), &st) : calls_->lstat(target_.c_str(), &st);
  if (found != 0 && errno != ENOENT) return CantOpen(&why_, FailureOf(errno));
  if (found == 0 && !(S_ISLNK(st.st_mode) && !followLink)) {
    if (!S_ISREG(st.st_mode)) return CantOpen(&why_, NotRegular(st.st_mode));
    // A read-only file is refused, also for a user (root) whom the system would let write.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return CantOpen(&why_, {OpenFault::kReadOnly, 0});
    const int probe =
        calls_->open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW), 0);
    if (probe < 0) return CantOpen(&why_, FailureOf(errno));
    calls_->close(probe);
    exists_ = true;
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
  }
  if (expected && (!exists_ || StampOf(st) != *expected)) return FileError::kChanged;

  RemoveStaleTemporariesOf(target_, *calls_);

  // The new file, created exclusively so that it never takes over another file or a link;
  // no SIGINT or SIGTERM between making it and noting it for removal.
  SignalsDeferred held;
  const unsigned long pid = CurrentProcessId();
  int fd = -1;
  for (unsigned n = 0; n < 100; ++n) {
    temp_ = TemporaryPathFor(target_, pid, n);
    fd = calls_->open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    const int e = errno;
    temp_.clear();
    return e == ENOSPC || e == EDQUOT ? FileError::kDiskFull : CantOpen(&why_, FailureOf(e));
  }
  handle_ = fd;
  cleanup_.Keep(temp_);
  return FileError::kNone;
}

FileError FileReplacement::Write(const FileContents& contents) {
  if (handle_ < 0) return FileError::kWriteFailed;
  const int fd = static_cast<int>(handle_);
  FileError err = FileError::kNone;
  DescriptorSink sink(*calls_, fd, err);
  if (!contents(sink) && err == FileError::kNone) err = FileError::kWriteFailed;

  // Keep the old file's permissions and, where allowed, its owner; a new file gets what the
  // umask gives.
  if (err == FileError::kNone) {
    if (exists_ && calls_->fchown(fd, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) {
      // not permitted: the new file stays ours
    }
    if (calls_->fchmod(fd, static_cast<mode_t>(mode_)) != 0) err = FileError::kWriteFailed;
    // After the mode: an access list among the attributes then stays as it was.
    if (err == FileError::kNone && exists_) CopyExtendedAttributes(*calls_, target_, fd);
  }

  // On the disk before it can take the old file's name: a power cut after the rename must
  // not find an empty file there.
  if (err == FileError::kNone && calls_->fsync(fd) != 0) err = WriteErrorOf(errno);
  if (calls_->close(fd) != 0 && err == FileError::kNone) err = WriteErrorOf(errno);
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
    struct stat now {};
    const int found = followLink_ ? calls_->stat(target_.c_str(), &now) : calls_->lstat(target_.c_str(), &now);
    if (found != 0 || StampOf(now) != *expected) {
      Abort();
      return FileError::kChanged;
    }
  }
  if (calls_->rename(temp_.c_str(), target_.c_str()) != 0) {
    const FileError e = WriteErrorOf(errno);
    Abort();
    return e;
  }
  cleanup_.Forget();
  temp_.clear();
  written_ = false;
  // Make the rename itself durable.
  return SyncFolder(FolderOf(target_), *calls_);
}

void FileReplacement::Abort() {
  if (handle_ >= 0) calls_->close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temp_.empty()) RemoveFile(temp_, *calls_);
  temp_.clear();
  cleanup_.Forget();
  written_ = false;
}

// --- The small operations of the backup ---------------------------------------------------

fs::path ResolveLink(const fs::path& path, const SystemCalls& calls) {
  struct stat st {};
  if (calls.lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (char* resolved = calls.realpath(path.c_str(), nullptr)) {
    fs::path target(resolved);
    std::free(resolved);
    return target;
  }
  // A link to a file that does not exist yet: where it would be.
  std::error_code ec;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target;
}

bool StatFile(const fs::path& path, FileStamp& stamp, bool follow, const SystemCalls& calls) {
  struct stat st {};
  if ((follow ? calls.stat(path.c_str(), &st) : calls.lstat(path.c_str(), &st)) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool LinkFile(const fs::path& existing, const fs::path& link, const SystemCalls& calls) {
  return calls.link(existing.c_str(), link.c_str()) == 0;
}

FileError WriteNewFile(const fs::path& path, const FileContents& contents, const SystemCalls& calls) {
  const int fd = calls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, NewFileMode());
  if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? FileError::kDiskFull : FileError::kCantOpen;
  FileError err = FileError::kNone;
  DescriptorSink sink(calls, fd, err);
  if (!contents(sink) && err == FileError::kNone) err = FileError::kWriteFailed;
  if (err == FileError::kNone && calls.fsync(fd) != 0) err = WriteErrorOf(errno);
  if (calls.close(fd) != 0 && err == FileError::kNone) err = WriteErrorOf(errno);
  if (err != FileError::kNone) RemoveFile(path, calls);
  return err;
}

FileError RenameFile(const fs::path& from, const fs::path& to, const SystemCalls& calls) {
  return calls.rename(from.c_str(), to.c_str()) == 0 ? FileError::kNone : WriteErrorOf(errno);
}

FileError SyncFolder(const fs::path& folder, const SystemCalls& calls) {
  const int dfd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd < 0) return FileError::kDirSyncFailed;
  // A folder that cannot be synced at all (EINVAL: the file system has no such thing) is no
  // failure.
  const bool synced = calls.fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
  calls.close(dfd);
  return synced ? FileError::kNone : FileError::kDirSyncFailed;
}

bool RemoveFile(const fs::path& path, const SystemCalls& calls) { return calls.unlink(path.c_str()) == 0; }

void RemoveStaleTemporariesOf(const fs::path& path, const SystemCalls& calls) {
  const fs::path folder = FolderOf(path);
  DIR* dir = calls.opendir(folder.c_str());
  if (!dir) return;
  std::vector<fs::path> stale;
  while (const struct dirent* entry = calls.readdir(dir)) {
    unsigned long pid = 0;
    unsigned n = 0;
    if (!ParseTemporaryName(entry->d_name, path.filename().native(), pid, n)) continue;
    if (pid == CurrentProcessId() || pid == 0 || pid > 0x7fffffffUL) continue;
    const fs::path p = folder / entry->d_name;
    struct stat st {};
    if (calls.lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer still runs
    stale.push_back(p);
  }
  calls.closedir(dir);
  for (const fs::path& p : stale) RemoveFile(p, calls);
}

// --- Folders -------------------------------------------------------------------------------

EntryKind KindOf(const fs::path& path, const SystemCalls& calls) {
  struct stat st {};
  if (calls.lstat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? EntryKind::kNone : EntryKind::kOther;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

FileError MakeFolder(const fs::path& path, const SystemCalls& calls) {
  // The umask decides who may look in, as for the layout's own folder.
  if (calls.mkdir(path.c_str(), 0777) == 0) return FileError::kNone;
  return errno == ENOSPC || errno == EDQUOT ? FileError::kDiskFull : FileError::kCantOpen;
}

bool RemoveFolder(const fs::path& path, const SystemCalls& calls) { return calls.rmdir(path.c_str()) == 0; }

bool ListFolder(const fs::path& folder, std::vector<fs::path::string_type>& names, const SystemCalls& calls) {
  names.clear();
  DIR* dir = calls.opendir(folder.c_str());
  if (!dir) return false;
  errno = 0;
  while (const struct dirent* entry = calls.readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  const bool complete = errno == 0;
  calls.closedir(dir);
  return complete;
}

int64_t UnixSecondsOf(const FileStamp& stamp) { return stamp.modified / 1000000000; }

// --- The lock ------------------------------------------------------------------------------

FileError LayoutLock::Acquire(const fs::path& layout, std::chrono::milliseconds wait) {
  Release();
  // A link's target is the layout: every name that leads to it takes the same lock file.
  const fs::path file = ResolveLink(layout, *calls_);
  const fs::path lockPath = LockPathFor(file);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Never through a link at the lock's name, and never blocking on a FIFO planted there.
    // Made exclusively, so that a lock file we made and cannot use is ours to remove.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool made = true;
    int fd = calls_->open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = calls_->open(lockPath.c_str(), O_RDWR | kFlags, 0);
      // Another user's lock file in a shared folder: a lock needs no right to write.
      if (fd < 0 && errno == EACCES) fd = calls_->open(lockPath.c_str(), O_RDONLY | kFlags, 0);
      if (fd < 0 && errno == ENOENT) {  // removed by its holder meanwhile
        if (std::chrono::steady_clock::now() >= deadline) return FileError::kBusy;
        continue;
      }
    }
    if (fd < 0) {
      // A link or a folder at the lock's name must not let the cycle run unlocked.
      if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EMLINK) return FileError::kCantOpen;
      return FileError::kNone;  // no lock file here (read-only folder, no folder): unlocked
    }
    const auto giveUp = [&](FileError e) {
      calls_->close(fd);
      if (made) RemoveFile(lockPath, *calls_);
      return e;
    };
    struct stat mine {};
    if (calls_->fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) return giveUp(FileError::kCantOpen);
    if (calls_->flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder before us removes the file on release: then ours is an orphan, and the
      // lock must be taken on the file that the name now stands for.
      struct stat named {};
      if (calls_->lstat(lockPath.c_str(), &named) == 0 && SameFile(mine, named)) {
        handle_ = fd;
        lockPath_ = lockPath;
        cleanup_.Keep(lockPath_);
        const FileError e = LockIdentity(file, deadline);
        if (e != FileError::kNone) Release();
        return e;
      }
      calls_->close(fd);
      continue;
    }
    if (errno != EWOULDBLOCK && errno != EINTR)
      return giveUp(FileError::kNone);  // a file system without locks: the stamp check still guards
    calls_->close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return FileError::kBusy;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The layout file itself, locked by its inode: a second hard link to it finds the lock
// held. A file that was replaced meanwhile (its name now stands for a new inode) is let go
// and the new one locked.
FileError LayoutLock::LockIdentity(const fs::path& file, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const int fd = calls_->open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) return FileError::kNone;  // no layout (yet), or not ours to read: loading says so
    struct stat mine {};
    if (calls_->fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) {
      calls_->close(fd);
      return FileError::kNone;
    }
    bool retry = false;
    if (calls_->flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat named {};
      if (calls_->lstat(file.c_str(), &named) == 0 && SameFile(mine, named)) {
        identity_ = fd;
        return FileError::kNone;
      }
      retry = true;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      calls_->close(fd);
      return FileError::kNone;
    }
    calls_->close(fd);
    if (!retry) {
      if (std::chrono::steady_clock::now() >= deadline) return FileError::kBusy;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

void LayoutLock::Release() {
  if (identity_ >= 0) calls_->close(static_cast<int>(identity_));
  identity_ = -1;
  if (handle_ < 0) return;
  RemoveFile(lockPath_, *calls_);
  calls_->close(static_cast<int>(handle_));
  cleanup_.Forget();
  handle_ = -1;
}

}  // namespace nahtstein

#endif
