// The one backup kept beside a layout. Before a layout is replaced, its previous version
// is kept as "NAME.anl.bak" (replacing the backup before it), and a small record
// "NAME.anl.bak.id" names the pair: the size and checksum of the backup and of the layout
// that was written right after it. Undo puts the backup back only while both still match,
// so a layout that another program (UBEK) saved since is never overwritten by an old
// version.
//
// The record sits beside the backup rather than inside it: the backup stays a plain
// layout that UBEK opens as it is and that can be made as a hard link of the old file,
// which costs neither a copy in memory nor room on the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "support/file_io.h"

namespace nahtstein {

// What identifies one version of a file: its size and a 64-bit checksum of its bytes (no
// protection against deliberate forgery, only against a file changed since).
struct ContentStamp {
  uint64_t size = 0;
  uint64_t hash = 0;
  friend bool operator==(const ContentStamp&, const ContentStamp&) = default;
};

ContentStamp StampOfBytes(std::span<const uint8_t> bytes);
// The stamp of bytes given in pieces of any length: the same as StampOfBytes of them all.
class ContentStamper {
 public:
  ContentStamper();
  void Add(const uint8_t* data, size_t size);
  ContentStamp Stamp() const;

 private:
  uint64_t hash_;
  uint64_t size_ = 0;
  uint8_t pending_[8] = {};  // the start of a word that is not complete yet
  size_t pendingSize_ = 0;
};
// Reads the file in pieces; none when it cannot be read (also when it is no regular file).
// identity, where given, receives the file's identity as opened.
std::optional<ContentStamp> StampOfFile(const std::filesystem::path& path, FileStamp* identity = nullptr);

std::filesystem::path BackupPathFor(const std::filesystem::path& layout);        // NAME.anl.bak
std::filesystem::path BackupRecordPathFor(const std::filesystem::path& layout);  // NAME.anl.bak.id

// The pair a backup record names.
struct BackupRecord {
  ContentStamp backup;  // the backup file
  ContentStamp layout;  // the layout written right after the backup was made
};
std::optional<BackupRecord> ReadBackupRecord(const std::filesystem::path& layout);

// The layout's current version taken aside under a temporary name beside it, before the
// layout is replaced. Removed again unless Commit makes it the backup.
class PendingBackup {
 public:
  PendingBackup() = default;
  ~PendingBackup();
  PendingBackup(const PendingBackup&) = delete;
  PendingBackup& operator=(const PendingBackup&) = delete;

  // A hard link of the layout, or where the file system has none a copy written in
  // pieces. kNone also when there is no layout yet (nothing to keep) and when it cannot
  // be replaced (read-only, held open by another program: the save itself says so).
  // With read, the layout's contents as they were read and the file's identity then: while
  // the file is still that one (a link changes only its status time), the version taken
  // aside is known to be those contents and is not read again.
  struct KnownContents {
    FileStamp file;
    ContentStamp contents;
  };
  FileError Prepare(const std::filesystem::path& layout, const KnownContents* read = nullptr);
  // After the new layout is in place (its stamp given): the version taken aside becomes
  // the backup and the record names the new pair.
  FileError Commit(const ContentStamp& newLayout);
  // Removes the version taken aside.
  void Discard();

 private:
  std::filesystem::path layout_;
  std::filesystem::path aside_;
  ContentStamp asideStamp_;
};

}  // namespace nahtstein
