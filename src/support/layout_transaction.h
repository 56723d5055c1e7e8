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
// With the history kept as well (Keep::kHistory; support/history.h), the same steps do more:
//   1. the history's folder is made when there is none;
//   2. a version read that the history does not hold yet (the first one, one saved by another
//      program) is taken into it the same way (a hard link, or a flushed copy);
//   3. a change's new layout is written into the history's folder as well, in the same pass
//      over its bytes: so the version in place is always kept, also when another program
//      later saves over it;
//   4. the next index (verlauf.neu) is written and flushed beside the record;
//   7. after the rename of the layout (and of the backup) it becomes the index; the versions
//      the step dropped (the oldest beyond the limit, the undone ones after a change) go.
// Killed before 5, the next Begin drops verlauf.neu; killed after 5, it takes it. Undo and
// redo are commits whose new contents are a kept version (HistoryStep::target).
//
// A dry run (DryRun::kYes) makes steps 1 to 3 as a real run does, so that it fails where the
// real run would fail, and then removes what it wrote (the new file, the versions taken
// aside, a folder it made); its Begin only reads what a killed run left.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/backup.h"
#include "support/file_io.h"
#include "support/history.h"

namespace nahtstein {

enum class DryRun { kNo, kYes };

// What a commit that keeps the history puts into it.
struct HistoryStep {
  // A change: its report. The step drops the steps undone before it and then the oldest
  // beyond limit.
  std::string report;
  unsigned limit = kDefaultHistorySteps;
  // Undo or redo: the step whose kept version the new contents are.
  std::optional<uint64_t> target;
};

class LayoutTransaction {
 public:
  explicit LayoutTransaction(const SystemCalls& calls = RealSystemCalls(), DryRun dry = DryRun::kNo)
      : calls_(&calls), dry_(dry == DryRun::kYes), lock_(calls) {}
  LayoutTransaction(const LayoutTransaction&) = delete;
  LayoutTransaction& operator=(const LayoutTransaction&) = delete;

  // Takes the layout's lock (support/file_io.h: a link at path resolved, the file by its
  // identity), finishes the backup step of a run killed after its layout was in place (or
  // drops it when that layout never got there) and removes what killed runs left. kBusy or
  // kCantOpen (see LayoutLock): nothing was done.
  FileError Begin(const std::filesystem::path& path, std::chrono::milliseconds wait = std::chrono::milliseconds(30000));
  const SystemCalls& Calls() const { return *calls_; }
  // The file that is read and replaced: the path with a link at it resolved.
  const std::filesystem::path& File() const { return file_; }
  const std::filesystem::path& BackupPath() const { return files_.backup; }
  // The file that holds the backup's bytes: BackupPath(), or in a dry run the version a
  // killed run took aside for it.
  const std::filesystem::path& BackupSource() const { return backupSource_; }
  // The pair record as Begin left it; none when there is none or it cannot be read.
  const std::optional<BackupRecord>& Record() const { return record_; }
  // The pair of the record whose layout is the version with the stamp layout: the record's
  // own, or the one before while a killed run's step was dropped.
  std::optional<BackupPair> PairFor(const ContentStamp& layout) const;

  // What the caller read: the file's identity as it opened it and, when it was read whole,
  // the stamp of its bytes (for the backup; without it the version taken aside is read once
  // more).
  void Loaded(const FileStamp& identity, const std::optional<ContentStamp>& contents);

  // The history as Begin left it (a killed run's step taken or dropped); none when the layout
  // has none yet.
  enum class HistoryTrouble {
    kNone,
    kNotAFolder,  // a link, a file or something else stands at the folder's name
    kDamaged,     // the index cannot be read as one
  };
  const std::optional<HistoryIndex>& History() const { return history_; }
  HistoryTrouble Trouble() const { return trouble_; }
  const HistoryFiles& HistoryPaths() const { return historyFiles_; }
  // After Loaded: the history as a step would continue it, entries[current] the version read:
  // the history's current version, or (takenIn) a version saved outside the history, after
  // the current one and with the undone steps dropped (the version the history begins with,
  // step 0, when there is no history yet).
  struct HistoryView {
    std::vector<HistoryEntry> entries;
    size_t current = 0;
    bool takenIn = false;
    size_t Redoable() const { return takenIn ? 0 : entries.size() - 1 - current; }
  };
  HistoryView View() const;

  enum class Keep {
    kNothing,  // no backup (switched off, or a run that changed nothing)
    kBackup,   // the version read becomes NAME.bak
    kHistory,  // the backup, and the step in the history (HistoryStep)
  };
  // Where Commit stopped.
  enum class Step {
    kDone,         // everything is in place
    kBackup,       // the backup could not be taken aside or its record written: nothing changed
    kLayout,       // the new layout could not be written or put in place: nothing changed
    kFolder,       // the new layout (and its backup) is in place, its folder not flushed
    kBackupName,   // the new layout is in place, the backup kept under its hidden name for
                   // the next Begin to finish
    kHistory,      // the history could not be continued: nothing changed
    kHistoryName,  // the new layout is in place, its step in the history left for the next
                   // Begin to finish
  };
  struct Result {
    Result() = default;
    Result(Step step, FileError e, const OpenFailure& reason = {}) : failed(step), error(e), why(reason) {}
    Step failed = Step::kDone;
    FileError error = FileError::kNone;
    OpenFailure why;  // for kCantOpen of the layout: the system's reason
    bool ok() const { return failed == Step::kDone; }
    // The new layout is in the file, whatever failed after that.
    bool written() const {
      return failed == Step::kDone || failed == Step::kFolder || failed == Step::kBackupName ||
             failed == Step::kHistoryName;
    }
  };
  Result Commit(const FileContents& contents, Keep keep, const HistoryStep& step = {});
  // The stamp of the bytes the last Commit wrote.
  const std::optional<ContentStamp>& Written() const { return written_; }

 private:
  // What a commit adds to the history; removed again unless the step is in place.
  struct HistoryWork;

  void FinishKilledStep();
  void FinishKilledHistory();
  void RemoveUnlistedVersions();
  Result KeepVersionRead(const std::filesystem::path& to, FileStamp& expected, ContentStamp& stamp, Step failed);
  Result TakeAside(FileStamp& expected);
  void DropAside();
  Result PrepareHistory(const HistoryStep& step, HistoryWork& work);
  void DropHistoryWork(HistoryWork& work);

  const SystemCalls* calls_;
  bool dry_;
  LayoutLock lock_;
  std::filesystem::path file_;
  BackupFiles files_;
  std::filesystem::path backupSource_;
  std::optional<BackupRecord> record_;
  HistoryFiles historyFiles_;
  std::optional<HistoryIndex> history_;
  HistoryTrouble trouble_ = HistoryTrouble::kNone;
  std::optional<FileStamp> loaded_;
  std::optional<ContentStamp> loadedContents_, written_;
  std::filesystem::path aside_;
  BackupRecord::Aside asideName_;
  ContentStamp asideContents_;
  RemovedOnSignal asideCleanup_;
};

}  // namespace nahtstein
