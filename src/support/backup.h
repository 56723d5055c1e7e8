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
//
// The record is written before the new layout takes its place, and names the new pair, the
// version taken aside that becomes the backup once the layout is in place, and the pair
// before, which stays valid until then: so a save killed at any moment leaves either the old
// or the new pair usable (support/layout_transaction.h finishes or drops the step).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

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
// identity, where given, receives the file's identity as opened; why the reason when it
// cannot be opened.
std::optional<ContentStamp> StampOfFile(const std::filesystem::path& path, FileStamp* identity = nullptr,
                                        const SystemCalls& calls = RealSystemCalls(), OpenFailure* why = nullptr);

// NAME.anl.bak and NAME.anl.bak.id beside the file a link at layout points to. A name too
// long to take these endings is cut and completed with a hash of the whole name (as our
// hidden files are), so that every layout that can be saved gets its backup.
std::filesystem::path BackupPathFor(const std::filesystem::path& layout);
std::filesystem::path BackupRecordPathFor(const std::filesystem::path& layout);
// The same names beside file itself, which is no link.
struct BackupFiles {
  std::filesystem::path backup, record;
};
BackupFiles BackupFilesBeside(const std::filesystem::path& file);

// A backup and the layout written right after it was made.
struct BackupPair {
  ContentStamp backup;  // the backup file
  ContentStamp layout;  // the layout written right after the backup was made
  friend bool operator==(const BackupPair&, const BackupPair&) = default;
};

// What the record names.
struct BackupRecord {
  ContentStamp backup;  // the backup file
  ContentStamp layout;  // the layout written right after the backup was made
  // While the new layout is being put in place: the version taken aside (named as the new
  // file of a save of NAME.anl.bak by process pid, number n) that becomes the backup once it
  // is, and the pair before, which holds until then.
  struct Aside {
    unsigned long pid = 0;
    unsigned n = 0;
  };
  std::optional<Aside> aside;
  std::optional<BackupPair> before;

  BackupPair Pair() const { return {backup, layout}; }
};
std::optional<BackupRecord> ReadBackupRecord(const std::filesystem::path& layout,
                                             const SystemCalls& calls = RealSystemCalls());
// The record beside file itself, which is no link.
std::optional<BackupRecord> ReadBackupRecordBeside(const std::filesystem::path& file,
                                                   const SystemCalls& calls = RealSystemCalls());
// The record's text. Its first three lines are the whole record of earlier versions, which
// read the new pair from it alone.
std::string FormatBackupRecord(const BackupRecord& record);

}  // namespace nahtstein
