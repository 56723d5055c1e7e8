// The one place that talks to the file system for layout files and the files we write beside
// them. Reading goes through InputFile (in pieces, or the whole file with ReadWholeFile);
// replacing writes a complete new file beside the old one, flushes it to the disk and renames
// it over the old one, so that any failure leaves the old file as it was. The steps of a
// replacement, the lock and the small file operations of the backup are here too; the
// layout transaction (support/layout_transaction.h) puts them together for a whole save.
//
// The interface is the same on every platform; support/file_io_posix.cpp and
// support/file_io_win.cpp implement it, every file-system call through the table of
// support/system_calls.h that the caller hands in (the system's own by default).
//
// Files of our own beside a layout NAME (both hidden on Linux):
//   .NAME.PID-N.nahtstein-neu   a new file while it is written (PID of the writer)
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

#include "support/signal_cleanup.h"

// <windows.h> makes ReplaceFile a macro (ReplaceFileA/W); the name below is ours.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace nahtstein {

struct SystemCalls;
const SystemCalls& RealSystemCalls();

enum class FileError {
  kNone,
  kCantOpen,       // missing, unreadable, not a regular file (folder, FIFO, device), or (for
                   // replacing) read-only or no folder; for the lock: no lock file can be
                   // held at its name (a link or a folder stands there)
  kReadFailed,     // reading failed in the middle of the file
  kWriteFailed,    // writing, flushing or renaming failed
  kDiskFull,       // writing failed for lack of space, of file entries or under a size limit
  kLocked,         // (Windows) another program holds the file open and does not let it be replaced
  kChanged,        // the file is no longer the one that was read: nothing was written
  kDirSyncFailed,  // the new file is in place, but its folder could not be flushed to the disk
  kBusy,           // another save cycle of the same layout did not end in time
};

// Why a file could not be opened (FileError::kCantOpen), as the system gave it; the pages
// put it into words.
enum class OpenFault : uint8_t {
  kOther,         // another reason: see systemError
  kNotFound,      // the file (or, for a new file, its folder) does not exist
  kNoPermission,  // the system refuses the access
  kReadOnly,      // the file or its file system is write-protected
  kFolder,        // the path names a folder
  kNotAFile,      // a device, a pipe or another file that is not one on a disk
  kInUse,         // (Windows) another program holds the file open and does not share it
  kBadName,       // the name is too long or no valid file name
};
struct OpenFailure {
  OpenFault fault = OpenFault::kOther;
  int systemError = 0;  // errno, or GetLastError() on Windows; 0 where the system gave none
  friend bool operator==(const OpenFailure&, const OpenFailure&) = default;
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

// The same file on the disk (device and inode or file index), whatever its contents.
inline bool SameFile(const FileStamp& a, const FileStamp& b) { return a.device == b.device && a.id == b.id; }

// A regular file opened for reading. Anything else (a folder, a FIFO, a device) is refused
// without blocking.
class InputFile {
 public:
  explicit InputFile(const SystemCalls& calls = RealSystemCalls()) : calls_(&calls) {}
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // why, where given, receives the reason of kCantOpen.
  FileError Open(const std::filesystem::path& path, OpenFailure* why = nullptr);
  // Reads up to size bytes; got is 0 at the end of the file. kReadFailed on a read error.
  FileError Read(void* buffer, size_t size, size_t& got);
  // The file as it was when it was opened.
  const FileStamp& Stamp() const { return stamp_; }

 private:
  const SystemCalls* calls_;
  intptr_t handle_ = -1;
  FileStamp stamp_;
};

// Reads the whole file. stamp, where given, receives the file's identity as opened; why the
// reason of kCantOpen.
FileError ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, FileStamp* stamp = nullptr,
                        const SystemCalls& calls = RealSystemCalls(), OpenFailure* why = nullptr);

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

// How a file is replaced.
struct ReplaceOptions {
  // The file must still be the one read with this stamp, or nothing is written (kChanged).
  const FileStamp* expected = nullptr;
  // A link at the path: true replaces the file it points to (a layout, a list the user
  // linked), false replaces the link itself and never writes through it (our own files).
  bool followLink = true;
  const SystemCalls* calls = nullptr;  // the system's own when none
  // Writes and flushes the new file as for a replacement and removes it again: the result
  // says whether the replacement would have succeeded, and the file stays as it is.
  bool dryRun = false;
  // Receives the reason of kCantOpen, where given.
  OpenFailure* why = nullptr;
};

// Replaces (or creates) the file with data. A read-only existing file is refused. The
// new file keeps the old one's permissions (Linux: also owner and extended attributes;
// Windows: attributes). Nothing is left behind on failure, also not on SIGINT or SIGTERM;
// temporary files that killed saves of this file left beside it are removed. With
// expected, the file must still be the one read with that stamp (kChanged otherwise). why,
// where given, receives the reason of kCantOpen.
FileError ReplaceFile(const std::filesystem::path& path, const std::vector<uint8_t>& data,
                      const FileStamp* expected = nullptr, OpenFailure* why = nullptr);
// The same with contents written piece by piece, so that a large file never has to be held
// in memory whole. A producer that stops without a failure of the sink gives kWriteFailed.
FileError ReplaceFile(const std::filesystem::path& path, const FileContents& contents,
                      const FileStamp* expected = nullptr, OpenFailure* why = nullptr);
FileError ReplaceFile(const std::filesystem::path& path, const FileContents& contents, const ReplaceOptions& options);
FileError ReplaceFile(const std::filesystem::path& path, const std::vector<uint8_t>& data,
                      const ReplaceOptions& options);

// Writes a new file in place (text lists, exported data); same guarantees as ReplaceFile.
inline FileError WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  return ReplaceFile(path, data);
}

// ReplaceFile in its three steps, for a caller with more to do between writing the new file
// and putting it in place (the layout transaction writes the backup record there). The new
// file is removed again unless Commit put it in place.
class FileReplacement {
 public:
  explicit FileReplacement(const SystemCalls& calls = RealSystemCalls()) : calls_(&calls) {}
  ~FileReplacement() { Abort(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Checks that path may be replaced (a regular file we may write, or none yet; with
  // expected, still that file) and creates the new file beside it, exclusively and without
  // following a link. Removes what killed saves of path left.
  FileError Begin(const std::filesystem::path& path, const FileStamp* expected = nullptr, bool followLink = true);
  // Why Begin (or, on Windows, Commit) gave kCantOpen.
  const OpenFailure& Why() const { return why_; }
  // Writes the contents, gives the new file the old one's permissions and flushes it to the
  // disk.
  FileError Write(const FileContents& contents);
  // The last look (with expected: still that file?), then the rename over the old file and
  // the flush of the folder. After kDirSyncFailed the new file is in place.
  FileError Commit(const FileStamp* expected = nullptr);
  // Removes the new file unless it was put in place.
  void Abort();
  // The file that is replaced (a link at the path resolved, where links are followed).
  const std::filesystem::path& Target() const { return target_; }

 private:
  const SystemCalls* calls_;
  std::filesystem::path target_, temp_;
  intptr_t handle_ = -1;
  bool exists_ = false, written_ = false, followLink_ = true;
  // What the old file had, for the new one to keep: mode and owner (Linux), attributes (Windows).
  uint32_t mode_ = 0, attributes_ = 0;
  uint64_t owner_ = 0, group_ = 0;
  OpenFailure why_;
  RemovedOnSignal cleanup_;
};

// The small file operations of the backup, each through the table of calls.
//
// The file a link (Windows: a reparse point) at path points to, all links resolved; path
// itself when it is no link (or the link leads nowhere).
std::filesystem::path ResolveLink(const std::filesystem::path& path, const SystemCalls& calls = RealSystemCalls());
// The identity of what path names now; follow: through a link at path. False when nothing is
// there (or it cannot be asked).
bool StatFile(const std::filesystem::path& path, FileStamp& stamp, bool follow,
              const SystemCalls& calls = RealSystemCalls());
// Makes link (which must not exist) a second name of the file existing. False when no link
// was made (also where the file system has none: then the caller copies).
bool LinkFile(const std::filesystem::path& existing, const std::filesystem::path& link,
              const SystemCalls& calls = RealSystemCalls());
// Writes a new file that must not exist yet (never through a link at its name), flushed to
// the disk; removed again on any failure.
FileError WriteNewFile(const std::filesystem::path& path, const FileContents& contents,
                       const SystemCalls& calls = RealSystemCalls());
// Renames from over to, replacing what stands at to itself (a link is replaced, not followed).
FileError RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     const SystemCalls& calls = RealSystemCalls());
// Flushes the folder's entries (renames, new names) to the disk: kDirSyncFailed when that
// failed. (Windows: nothing to do, the renames are written through.)
FileError SyncFolder(const std::filesystem::path& folder, const SystemCalls& calls = RealSystemCalls());
// Removes the file (a link itself, not what it points to); false when it could not.
bool RemoveFile(const std::filesystem::path& path, const SystemCalls& calls = RealSystemCalls());

// What stands at a name, never looked at through a link: a link (Windows: a reparse point)
// is kOther, as are FIFOs, devices and names that cannot be asked about.
enum class EntryKind { kNone, kFile, kFolder, kOther };
EntryKind KindOf(const std::filesystem::path& path, const SystemCalls& calls = RealSystemCalls());
// Makes a folder of our own (hidden on Windows; the name gives that elsewhere). kCantOpen
// when it cannot be made (also when something stands at the name already), kDiskFull for
// want of room.
FileError MakeFolder(const std::filesystem::path& path, const SystemCalls& calls = RealSystemCalls());
// Removes the folder when it is empty; false when it could not.
bool RemoveFolder(const std::filesystem::path& path, const SystemCalls& calls = RealSystemCalls());
// The names in the folder ("." and ".." left out); false when it cannot be listed.
bool ListFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path::string_type>& names,
                const SystemCalls& calls = RealSystemCalls());
// The time a stamp's file was last written, in seconds since 1970 (UTC).
int64_t UnixSecondsOf(const FileStamp& stamp);

// The advisory lock of one layout for a whole load-operate-save cycle, shared by every
// Nahtstein process (command line and GUI). Two locks, taken in this order:
//   - the lock file beside the layout (a link at the layout's name resolved first), held
//     exclusively (Linux: flock, Windows: opened without sharing) and removed on release: it
//     keeps the layout's name and the files beside it to one cycle at a time;
//   - the layout file itself, by its identity (Linux: flock on the file, Windows: a named
//     mutex of its volume and file index): so that a second name of the same file (a hard
//     link) is the same layout too.
class LayoutLock {
 public:
  explicit LayoutLock(const SystemCalls& calls = RealSystemCalls()) : calls_(&calls) {}
  ~LayoutLock() { Release(); }
  LayoutLock(const LayoutLock&) = delete;
  LayoutLock& operator=(const LayoutLock&) = delete;

  // Waits up to wait for another cycle to end: kBusy when it does not. kCantOpen when a link,
  // a folder or another non-file stands at the lock file's name: nothing may run unlocked
  // then. Where no lock file can be made at all (a read-only folder, a file system without
  // locks) the cycle runs unlocked: it cannot save there anyway, or the stamp check still
  // guards the file.
  FileError Acquire(const std::filesystem::path& layout,
                    std::chrono::milliseconds wait = std::chrono::milliseconds(30000));
  void Release();
  bool Held() const { return handle_ != -1; }

 private:
  FileError LockIdentity(const std::filesystem::path& file, std::chrono::steady_clock::time_point deadline);

  const SystemCalls* calls_;
  intptr_t handle_ = -1;    // the lock file
  intptr_t identity_ = -1;  // the layout file (Linux) or the mutex (Windows)
  std::filesystem::path lockPath_;
  RemovedOnSignal cleanup_;
};

// The folder a file is in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);
// The names of our own files beside a layout (see above), for the tests and the tools.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& layout, unsigned long pid, unsigned n);
std::filesystem::path LockPathFor(const std::filesystem::path& layout);
// name itself, or (when name and an ending of extra code units would be longer than a file
// name may be) its start, "~" and a hash of the whole name: what our long names are made of.
std::filesystem::path::string_type ShortenedName(const std::filesystem::path::string_type& name, size_t extra);
// Whether name is one of our new files beside the layout with the file name layoutName,
// and the writer's process id and number when it is.
bool ParseTemporaryName(const std::filesystem::path::string_type& name,
                        const std::filesystem::path::string_type& layoutName, unsigned long& pid, unsigned& n);
// This process's id, as the names of our new files carry it.
unsigned long CurrentProcessId();
// Removes the temporary files of path that killed runs left: of our exact naming, owned by
// us, whose process no longer runs (what ReplaceFile does before it writes path).
void RemoveStaleTemporariesOf(const std::filesystem::path& path, const SystemCalls& calls = RealSystemCalls());

}  // namespace nahtstein
