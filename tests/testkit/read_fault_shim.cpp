// Preloaded into the command by the tests (LD_PRELOAD) to make reading fail in the middle
// of a file: a file whose name ends in "-lesefehler.anl" gives its first 100 bytes, then
// every further read fails with EIO. Flushing a folder whose name ends in "-fsyncfehler"
// fails with EIO too.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr off_t kReadable = 100;

bool IsFaulty(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  static constexpr char kSuffix[] = "-lesefehler.anl";
  const size_t len = std::strlen(kSuffix);
  return static_cast<size_t>(n) >= len && std::strcmp(target + n - len, kSuffix) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  if (IsFaulty(fd)) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= kReadable) {
      errno = EIO;
      return -1;
    }
    if (count > static_cast<size_t>(kReadable - at)) count = static_cast<size_t>(kReadable - at);
  }
  return real(fd, buf, count);
}

extern "C" int fsync(int fd) {
  using FsyncFn = int (*)(int);
  static const auto real = reinterpret_cast<FsyncFn>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  static constexpr char kSuffix[] = "-fsyncfehler";
  const size_t len = sizeof kSuffix - 1;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && n >= static_cast<ssize_t>(len) &&
      std::memcmp(target + n - len, kSuffix, len) == 0) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}
