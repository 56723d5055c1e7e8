// The one place that talks to the file system for layout files. Reading takes the whole
// file in one call; replacing writes a complete new file beside the old one, flushes it
// to the disk and renames it over the old one, so that any failure leaves the old file
// as it was.
//
// Files of our own beside a layout NAME (both hidden on Linux):
//   .NAME.PID-N.nahtstein-neu   the new file while it is written (PID of the writer)
//   .NAME.nahtstein-sperre      the lock file, present while a save cycle runs
// A NAME too long to leave room for these endings is cut and completed with a hash of the
// whole name, so that every layout whose own name fits can be saved.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// <windows.h> makes ReplaceFile a macro (ReplaceFileA/W); the name below is ours.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace nahtstein {

enum class FileError {
  kNone,
  kCantOpen,       // missing, unreadable, not a regular file (folder, FIFO, device), or (for
                   // replacing) read-only or no folder
  kReadFailed,     // reading failed in the middle of the file
  kWriteFailed,    // writing, flushing or renaming failed
  kDiskFull,       // writing failed for lack of space
  kLocked,         // (Windows) another program holds the file open and does not let it be replaced
  kChanged,        // the file is no longer the one that was read: nothing was written
  kDirSyncFailed,  // the new file is in place, but its folder could not be flushed to the disk
  kBusy,           // another save cycle of the same layout did not end in time
};

// What identifies a file as read: compared before the file is replaced, so that a change by
// another program between reading and replacing is found.
struct FileStamp {
  uint64_t device = 0;
  uint64_t id = 0;  // inode, or the Windows file index
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's own units
  int64_t changed = 0;   // status change time (0 on Windows)
  bool operator==(const FileStamp&) const = default;
};

// A regular file opened for reading. Anything else (a folder, a FIFO, a device) is refused
// without blocking.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  FileError Open(const std::filesystem::path& path);
  // Reads up to size bytes; got is 0 at the end of the file. kReadFailed on a read error.
  FileError Read(void* buffer, size_t size, size_t& got);
  // The file as it was when it was opened.
  const FileStamp& Stamp() const { return stamp_; }

 private:
  intptr_t handle_ = -1;
  FileStamp stamp_;
};

// Reads the whole file. stamp, where given, receives the file's identity as opened.
FileError ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, FileStamp* stamp = nullptr);

// Receives a new file's contents in pieces, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False once writing has failed; the rest is then not written.
  virtual bool Put(const uint8_t* data, size_t size) = 0;
};

// Produces a file's contents into the sink; false when it had to stop (the sink refused, or
// the producer failed on its own).
using FileContents = std::function<bool(ByteSink&)>;

// Replaces (or creates) the file with data. A read-only existing file is refused. The
// new file keeps the old one's permissions (Linux: also owner and extended attributes;
// Windows: attributes). Nothing is left behind on failure, also not on SIGINT or SIGTERM;
// temporary files that killed saves of this file left beside it are removed. With
// expected, the file must still be the one read with that stamp (kChanged otherwise).
FileError ReplaceFile(const std::filesystem::path& path, const std::vector<uint8_t>& data,
                      const FileStamp* expected = nullptr);
// The same with contents written piece by piece, so that a large file never has to be held
// in memory whole. A producer that stops without a failure of the sink gives kWriteFailed.
FileError ReplaceFile(const std::filesystem::path& path, const FileContents& contents,
                      const FileStamp* expected = nullptr);

// Whether ReplaceFile would be let replace the existing file: kCantOpen for a missing,
// read-only or unwritable one, kLocked (Windows) when another program holds it open.
FileError CheckReplaceable(const std::filesystem::path& path);

// Writes a new file in place (text lists, exported data); same guarantees as ReplaceFile.
inline FileError WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  return ReplaceFile(path, data);
}

// The advisory lock of one layout for a whole load-operate-save cycle, shared by every
// Nahtstein process (command line and GUI). It is a lock file beside the layout, held
// exclusively (Linux: flock, Windows: opened without sharing) and removed on release.
class LayoutLock {
 public:
  LayoutLock() = default;
  ~LayoutLock() { Release(); }
  LayoutLock(const LayoutLock&) = delete;
  LayoutLock& operator=(const LayoutLock&) = delete;

  // Waits up to wait for another cycle to end: kBusy when it does not. Where no lock file
  // can be made (a read-only folder, a file system without locks) the cycle runs
  // unlocked: it cannot save there anyway, or the stamp check still guards the file.
  FileError Acquire(const std::filesystem::path& layout,
                    std::chrono::milliseconds wait = std::chrono::milliseconds(30000));
  void Release();
  bool Held() const { return handle_ != -1; }

 private:
  intptr_t handle_ = -1;
  std::filesystem::path lockPath_;
};

// The names of our own files beside a layout (see above), for the tests and the tools.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& layout, unsigned long pid, unsigned n);
std::filesystem::path LockPathFor(const std::filesystem::path& layout);
// Removes the temporary files of path that killed runs left: of our exact naming, owned by
// us, whose process no longer runs (what ReplaceFile does before it writes path).
void RemoveStaleTemporariesOf(const std::filesystem::path& path);

}  // namespace nahtstein
