// One save of a layout, from taking its lock to the new version and its backup on the disk.
// Every run that writes a layout goes through one: a page's apply cycle (and so importing a
// list), undo. It owns the lock, the identity of the file as it was read, the backup step,
// the replacement and its commit; the checks live here once.
//
//   LayoutTransaction t;
//   t.Begin(path);                   lock; finish or drop what a killed run left
//   ... read t.File() (or the path as typed) ...
//   t.Loaded(identity, contents);    what was read: its identity and the stamp of its bytes
//   t.Commit(newContents, keep);     everything below, in this order
//
// Commit, with the backup kept (NAME.bak, NAME.bak.id; see support/backup.h):
//   1. the layout may be replaced and is still the file read (kChanged otherwise); the new
//      file is created beside it;
//   2. the version read is taken aside under a hidden name of our own (a hard link; a copy
//      flushed to the disk where links are refused), checked to be that version;
//   3. the new layout is written and flushed to the disk, its bytes stamped;
//   4. the record is replaced (flushed, renamed, folder flushed): it names the new pair, the
//      version taken aside and the pair before;
//   5. the last look (the layout still the file read: identity, size, times), the rename
//      over the layout, the flush of the folder;
//   6. the version taken aside is renamed to NAME.bak.
// Killed before 5, the layout and the pair before stand; killed between 5 and 6, the record
// names the new pair and where its backup is, and the next Begin renames it. So after a kill
// at any moment either the old or the new pair can be undone. Nothing is changed when a
// step before 5 fails; SIGINT and SIGTERM remove what is ours to remove.
//
// Room for more: a run that writes nothing (a dry run) stops Commit after step 3 with the new
// file removed; a history of versions takes the version aside in step 2 into its folder
// instead of, or besides, NAME.bak and names it in the record of step 4.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "support/backup.h"
#include "support/file_io.h"

namespace nahtstein {

class LayoutTransaction {
 public:
  explicit LayoutTransaction(const SystemCalls& calls = RealSystemCalls()) : calls_(&calls), lock_(calls) {}
  LayoutTransaction(const LayoutTransaction&) = delete;
  LayoutTransaction& operator=(const LayoutTransaction&) = delete;

  // Takes the layout's lock (support/file_io.h: a link at path resolved, the file by its
  // identity), finishes the backup step of a run killed after its layout was in place (or
  // drops it when that layout never got there) and removes what killed runs left. kBusy or
  // kCantOpen (see LayoutLock): nothing was done.
  FileError Begin(const std::filesystem::path& path, std::chrono::milliseconds wait = std::chrono::milliseconds(30000));
  // The file that is read and replaced: the path with a link at it resolved.
  const std::filesystem::path& File() const { return file_; }
  const std::filesystem::path& BackupPath() const { return files_.backup; }
  // The pair record as Begin left it; none when there is none or it cannot be read.
  const std::optional<BackupRecord>& Record() const { return record_; }
  // The pair of the record whose layout is the version with the stamp layout: the record's
  // own, or the one before while a killed run's step was dropped.
  std::optional<BackupPair> PairFor(const ContentStamp& layout) const;

  // What the caller read: the file's identity as it opened it and, when it was read whole,
  // the stamp of its bytes (for the backup; without it the version taken aside is read once
  // more).
  void Loaded(const FileStamp& identity, const std::optional<ContentStamp>& contents);

  enum class Keep {
    kNothing,  // no backup (switched off, or a run that changed nothing)
    kBackup,   // the version read becomes NAME.bak
  };
  // Where Commit stopped.
  enum class Step {
    kDone,        // everything is in place
    kBackup,      // the backup could not be taken aside or its record written: nothing changed
    kLayout,      // the new layout could not be written or put in place: nothing changed
    kFolder,      // the new layout (and its backup) is in place, its folder not flushed
    kBackupName,  // the new layout is in place, the backup kept under its hidden name for
                  // the next Begin to finish
  };
  struct Result {
    Step failed = Step::kDone;
    FileError error = FileError::kNone;
    bool ok() const { return failed == Step::kDone; }
    // The new layout is in the file, whatever failed after that.
    bool written() const { return failed == Step::kDone || failed == Step::kFolder || failed == Step::kBackupName; }
  };
  Result Commit(const FileContents& contents, Keep keep);
  // The stamp of the bytes the last Commit wrote.
  const std::optional<ContentStamp>& Written() const { return written_; }

 private:
  void FinishKilledStep();
  Result TakeAside(FileStamp& expected);
  void DropAside();

  const SystemCalls* calls_;
  LayoutLock lock_;
  std::filesystem::path file_;
  BackupFiles files_;
  std::optional<BackupRecord> record_;
  std::optional<FileStamp> loaded_;
  std::optional<ContentStamp> loadedContents_, written_;
  std::filesystem::path aside_;
  BackupRecord::Aside asideName_;
  ContentStamp asideContents_;
  RemovedOnSignal asideCleanup_;
};

}  // namespace nahtstein
