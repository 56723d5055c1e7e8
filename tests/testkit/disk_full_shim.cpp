// Preloaded into the command by the tests (LD_PRELOAD) to fill the disk while a backup is
// made: for a layout whose name ends in "-vollplatte.anl" or "-ohnelink.anl" hard links
// are refused (EPERM), so that the backup is copied, and every write to a file whose name
// holds "-vollplatte.anl.bak" fails with ENOSPC.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool NoLinks(const char* path) {
  return std::strstr(path, "-vollplatte.anl") != nullptr || std::strstr(path, "-ohnelink.anl") != nullptr;
}

bool IsBackupFile(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strstr(target, "-vollplatte.anl.bak") != nullptr;
}

}  // namespace

extern "C" int link(const char* from, const char* to) {
  using LinkFn = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<LinkFn>(dlsym(RTLD_NEXT, "link"));
  if (NoLinks(from)) {
    errno = EPERM;
    return -1;
  }
  return real(from, to);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  using LinkatFn = int (*)(int, const char*, int, const char*, int);
  static const auto real = reinterpret_cast<LinkatFn>(dlsym(RTLD_NEXT, "linkat"));
  if (NoLinks(from)) {
    errno = EPERM;
    return -1;
  }
  return real(fromDir, from, toDir, to, flags);
}

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  using WriteFn = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  if (IsBackupFile(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, count);
}

extern "C" ssize_t writev(int fd, const struct iovec* iov, int count) {
  using WritevFn = ssize_t (*)(int, const struct iovec*, int);
  static const auto real = reinterpret_cast<WritevFn>(dlsym(RTLD_NEXT, "writev"));
  if (IsBackupFile(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, iov, count);
}
