// Our own files beside a layout that must not outlive a save that is ended by SIGINT or
// SIGTERM (Ctrl+C, a plain kill): the new file while it is written, the version taken
// aside for the backup, the backup record's new file and the lock file. A save holds a
// RemovedOnSignal for each while it is ours to remove; the signal's handler removes them and
// then ends the program as the signal would have.
//
// The first use also sets SIGXFSZ to be ignored (where it would end the program), so that a
// file-size limit makes a write fail with EFBIG, which the save reports and cleans up after,
// instead of killing the program in the middle of it.
#pragma once

#include <filesystem>

namespace nahtstein {

class RemovedOnSignal {
 public:
  struct Slot;  // an entry of the handler's table

  RemovedOnSignal() = default;
  // Keeps path at once (see Keep).
  explicit RemovedOnSignal(const std::filesystem::path& path) { Keep(path); }
  ~RemovedOnSignal() { Forget(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // From now on path is removed if the program is ended by SIGINT or SIGTERM. A path too long
  // for the handler's table, or a full table, is not kept (the next save removes such a
  // leftover as stale). Forgets the path kept before.
  void Keep(const std::filesystem::path& path);
  // The path is no longer ours to remove (renamed into place, or removed already).
  void Forget();

 private:
  Slot* slot_ = nullptr;
};

// While it lives, SIGINT and SIGTERM wait (POSIX; nothing on Windows): for steps that must
// not be cut apart, such as putting a new layout in place and renaming its backup.
class SignalsDeferred {
 public:
  SignalsDeferred();
  ~SignalsDeferred();
  SignalsDeferred(const SignalsDeferred&) = delete;
  SignalsDeferred& operator=(const SignalsDeferred&) = delete;

 private:
  unsigned char before_[128];  // the signal mask before (a sigset_t)
};

// Installs the handlers (once; a program with its own handling of these signals keeps it).
// RemovedOnSignal does this itself; a save calls it before it first writes.
void InstallSignalCleanup();

}  // namespace nahtstein
