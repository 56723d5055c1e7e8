// The POSIX system calls of the table, each passed straight on.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/system_calls.h"

namespace nahtstein {

const SystemCalls& RealSystemCalls() {
  static const SystemCalls calls = {
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      [](int fd) { return ::close(fd); },
      [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); },
      [](int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); },
      [](int fd) { return ::fsync(fd); },
      [](int fd, struct stat* st) { return ::fstat(fd, st); },
      [](const char* path, struct stat* st) { return ::stat(path, st); },
      [](const char* path, struct stat* st) { return ::lstat(path, st); },
      [](const char* path, char* resolved) { return ::realpath(path, resolved); },
      [](const char* from, const char* to) { return ::rename(from, to); },
      [](const char* existing, const char* link) { return ::link(existing, link); },
      [](const char* path) { return ::unlink(path); },
      [](int fd, int operation) { return ::flock(fd, operation); },
      [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
      [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
      [](const char* path, char* names, size_t size) { return ::listxattr(path, names, size); },
      [](const char* path, const char* name, void* value, size_t size) { return ::getxattr(path, name, value, size); },
      [](int fd, const char* name, const void* value, size_t size, int flags) {
        return ::fsetxattr(fd, name, value, size, flags);
      },
      [](const char* path) { return ::opendir(path); },
      [](DIR* dir) { return ::readdir(dir); },
      [](DIR* dir) { return ::closedir(dir); },
      [](const char* path, mode_t mode) { return ::mkdir(path, mode); },
      [](const char* path) { return ::rmdir(path); },
  };
  return calls;
}

}  // namespace nahtstein

#endif
