#include "support/layout_transaction.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyChunk = size_t{1} << 16;
// An index is a few lines per kept version; anything much larger is no index of ours.
constexpr size_t kMaxIndexBytes = size_t{4} << 20;
// Names tried for a new version file before giving up.
constexpr int kFreeNameTries = 100;

// Hands every piece on to the file and into the stamp of what was written.
class StampingSink final : public ByteSink {
 public:
  StampingSink(ByteSink& file, ContentStamper& stamper) : file_(file), stamper_(stamper) {}
  bool Put(const uint8_t* data, size_t size) override {
    stamper_.Add(data, size);
    return file_.Put(data, size);
  }

 private:
  ByteSink& file_;
  ContentStamper& stamper_;
};

// Hands every piece to both files, and remembers which one refused it.
class TeeSink final : public ByteSink {
 public:
  TeeSink(ByteSink& first, ByteSink& second) : first_(first), second_(second) {}
  bool Put(const uint8_t* data, size_t size) override {
    if (!first_.Put(data, size)) return false;
    secondFailed_ = !second_.Put(data, size);
    return !secondFailed_;
  }
  bool SecondFailed() const { return secondFailed_; }

 private:
  ByteSink& first_;
  ByteSink& second_;
  bool secondFailed_ = false;
};

FileContents TextContents(const std::string& text) {
  return [&text](ByteSink& sink) { return sink.Put(reinterpret_cast<const uint8_t*>(text.data()), text.size()); };
}

std::optional<HistoryIndex> ReadIndexFile(const fs::path& path, const SystemCalls& calls) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, bytes, nullptr, calls) != FileError::kNone || bytes.size() > kMaxIndexBytes)
    return std::nullopt;
  return ParseHistoryIndex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

struct LayoutTransaction::HistoryWork {
  HistoryIndex next;
  bool folderMade = false;
  // The version read, when the history takes it in.
  std::filesystem::path takenIn;
  RemovedOnSignal takenInCleanup;
  // A change's new version, written with the new layout; entries[versionEntry] of next.
  std::filesystem::path version;
  size_t versionEntry = 0;
  bool versionStarted = false;
  RemovedOnSignal versionCleanup;
  bool pendingWritten = false;
  RemovedOnSignal pendingCleanup;
  // The files of the index before that next no longer names.
  std::vector<uint64_t> dropped;
};

FileError LayoutTransaction::Begin(const fs::path& path, std::chrono::milliseconds wait) {
  file_ = ResolveLink(path, *calls_);
  files_ = BackupFilesBeside(file_);
  backupSource_ = files_.backup;
  historyFiles_ = HistoryFilesBeside(file_);
  record_.reset();
  history_.reset();
  trouble_ = HistoryTrouble::kNone;
  loaded_.reset();
  loadedContents_.reset();
  written_.reset();
  if (const FileError e = lock_.Acquire(path, wait); e != FileError::kNone) return e;
  FinishKilledStep();
  FinishKilledHistory();
  if (!dry_) RemoveStaleTemporariesOf(files_.backup, *calls_);
  return FileError::kNone;
}

// A run killed between putting its layout in place and renaming the version it took aside
// left a record that names that version: it is the backup of the layout that is there now,
// so it takes its name. A run killed before its layout was in place left the version aside
// for nothing: the layout and the pair before still stand, and it goes. (A dry run only
// reads the backup from where it is.)
void LayoutTransaction::FinishKilledStep() {
  record_ = ReadBackupRecordBeside(file_, *calls_);
  if (!record_ || !record_->aside) return;
  const fs::path aside = TemporaryPathFor(files_.backup, record_->aside->pid, record_->aside->n);
  record_->aside.reset();
  FileStamp found;
  // Only a file of the size the record names, never a link planted at the name.
  if (!StatFile(aside, found, false, *calls_) || found.size != record_->backup.size) return;
  const std::optional<ContentStamp> current = StampOfFile(file_, nullptr, *calls_);
  if (!current) return;
  if (*current == record_->layout) {
    if (dry_)
      backupSource_ = aside;
    else if (RenameFile(aside, files_.backup, *calls_) == FileError::kNone)
      SyncFolder(FolderOf(file_), *calls_);
  } else if (record_->before && *current == record_->before->layout) {
    if (!dry_) RemoveFile(aside, *calls_);
  }
}

// The next index of a run killed during its step is taken when the layout holds the version
// it names (the layout was put in place), and dropped when it does not; then the files that
// no index names go (a killed run's new version, the versions a step dropped).
void LayoutTransaction::FinishKilledHistory() {
  switch (KindOf(historyFiles_.folder, *calls_)) {
    case EntryKind::kNone:
      return;
    case EntryKind::kFolder:
      break;
    default:
      trouble_ = HistoryTrouble::kNotAFolder;
      return;
  }
  std::optional<HistoryIndex> index;
  switch (KindOf(historyFiles_.index, *calls_)) {
    case EntryKind::kNone:
      break;
    case EntryKind::kFile:
      index = ReadIndexFile(historyFiles_.index, *calls_);
      if (index) break;
      [[fallthrough]];
    default:
      trouble_ = HistoryTrouble::kDamaged;
      return;
  }
  if (const EntryKind pending = KindOf(historyFiles_.pending, *calls_); pending != EntryKind::kNone) {
    std::optional<HistoryIndex> next;
    if (pending == EntryKind::kFile) next = ReadIndexFile(historyFiles_.pending, *calls_);
    std::optional<ContentStamp> layout;
    if (next && !next->entries.empty()) layout = StampOfFile(file_, nullptr, *calls_);
    if (layout && *layout == next->entries[next->current].stamp) {
      if (!dry_ && RenameFile(historyFiles_.pending, historyFiles_.index, *calls_) == FileError::kNone)
        SyncFolder(historyFiles_.folder, *calls_);
      index = std::move(next);
    } else if (!dry_) {
      RemoveFile(historyFiles_.pending, *calls_);
    }
  }
  history_ = std::move(index);
  if (!dry_) RemoveUnlistedVersions();
}

void LayoutTransaction::RemoveUnlistedVersions() {
  std::set<uint64_t> listed;
  if (history_)
    for (const HistoryEntry& e : history_->entries) listed.insert(e.file);
  std::vector<fs::path::string_type> names;
  if (!ListFolder(historyFiles_.folder, names, *calls_)) return;
  bool kept = false;
  for (const fs::path::string_type& name : names) {
    uint64_t file = 0;
    if (ParseVersionFileName(name, file) && listed.count(file) == 0)
      RemoveFile(historyFiles_.folder / name, *calls_);
    else
      kept = true;
  }
  // The folder a killed first step made, with nothing left in it.
  if (!history_ && !kept) RemoveFolder(historyFiles_.folder, *calls_);
}

std::optional<BackupPair> LayoutTransaction::PairFor(const ContentStamp& layout) const {
  if (!record_) return std::nullopt;
  if (record_->layout == layout) return record_->Pair();
  if (record_->before && record_->before->layout == layout) return record_->before;
  return std::nullopt;
}

void LayoutTransaction::Loaded(const FileStamp& identity, const std::optional<ContentStamp>& contents) {
  loaded_ = identity;
  loadedContents_ = contents;
}

LayoutTransaction::HistoryView LayoutTransaction::View() const {
  HistoryView view;
  const bool any = history_ && !history_->entries.empty();
  if (any && loadedContents_ && history_->entries[history_->current].stamp == *loadedContents_) {
    view.entries = history_->entries;
    view.current = history_->current;
    return view;
  }
  HistoryEntry read;
  if (any) {
    view.entries.assign(history_->entries.begin(),
                        history_->entries.begin() + static_cast<std::ptrdiff_t>(history_->current) + 1);
    read.step = view.entries.back().step + 1;
    read.report = std::string(kOutsideReport);
  }
  if (loaded_) read.time = UnixSecondsOf(*loaded_);
  if (loadedContents_) read.stamp = *loadedContents_;
  view.entries.push_back(std::move(read));
  view.current = view.entries.size() - 1;
  view.takenIn = true;
  return view;
}

void LayoutTransaction::DropAside() {
  if (!aside_.empty()) RemoveFile(aside_, *calls_);
  aside_.clear();
  asideCleanup_.Forget();
}

// The version read, kept under the name to: a hard link costs nothing; where the file system
// refuses one, a copy flushed to the disk. Either must be the version that was read: a file
// replaced or written meanwhile fails the commit as changed. Nothing is left at to on failure.
LayoutTransaction::Result LayoutTransaction::KeepVersionRead(const fs::path& to, FileStamp& expected,
                                                             ContentStamp& stamp, Step failed) {
  if (LinkFile(file_, to, *calls_)) {
    FileStamp linked;
    if (!StatFile(to, linked, false, *calls_) || !SameFile(linked, *loaded_) || linked.size != loaded_->size ||
        linked.modified != loaded_->modified) {
      RemoveFile(to, *calls_);
      return {Step::kLayout, FileError::kChanged};
    }
    // A link changes the file's status time (POSIX): the last look expects it so.
    expected.changed = linked.changed;
    if (loadedContents_) {
      stamp = *loadedContents_;
      return {};
    }
    const std::optional<ContentStamp> read = StampOfFile(to, nullptr, *calls_);
    if (!read) {
      RemoveFile(to, *calls_);
      return {failed, FileError::kCantOpen};
    }
    stamp = *read;
    return {};
  }

  // No hard links here (FAT, some network shares, another file system's limits).
  InputFile in(*calls_);
  if (in.Open(file_) != FileError::kNone) return {failed, FileError::kCantOpen};
  if (!SameFile(in.Stamp(), *loaded_)) return {Step::kLayout, FileError::kChanged};
  ContentStamper copied;
  bool readFailed = false;
  const FileError e = WriteNewFile(
      to,
      [&](ByteSink& out) {
        std::vector<uint8_t> buf(kCopyChunk);
        for (;;) {
          size_t got = 0;
          if (in.Read(buf.data(), buf.size(), got) != FileError::kNone) {
            readFailed = true;
            return false;
          }
          if (got == 0) return true;
          copied.Add(buf.data(), got);
          if (!out.Put(buf.data(), got)) return false;
        }
      },
      *calls_);
  if (e != FileError::kNone) return {failed, readFailed ? FileError::kCantOpen : e};  // WriteNewFile removed it
  stamp = copied.Stamp();
  if (loadedContents_ && stamp != *loadedContents_) {
    RemoveFile(to, *calls_);
    return {Step::kLayout, FileError::kChanged};
  }
  return {};
}

// Step 2 of the backup: the version read, taken aside under a name of our own.
LayoutTransaction::Result LayoutTransaction::TakeAside(FileStamp& expected) {
  aside_.clear();
  const unsigned long pid = CurrentProcessId();
  for (unsigned n = 0; n < 100 && aside_.empty(); ++n) {
    const fs::path p = TemporaryPathFor(files_.backup, pid, n);
    FileStamp taken;
    if (!StatFile(p, taken, false, *calls_)) {
      aside_ = p;
      asideName_ = {pid, n};
    }
  }
  if (aside_.empty()) return {Step::kBackup, FileError::kCantOpen};
  asideCleanup_.Keep(aside_);
  const Result r = KeepVersionRead(aside_, expected, asideContents_, Step::kBackup);
  if (!r.ok()) {
    asideCleanup_.Forget();
    aside_.clear();
  }
  return r;
}

// Step 1 of the history: its folder, and the index the step makes of the history as the
// version read continues it.
LayoutTransaction::Result LayoutTransaction::PrepareHistory(const HistoryStep& step, HistoryWork& work) {
  switch (KindOf(historyFiles_.folder, *calls_)) {
    case EntryKind::kFolder:
      break;
    case EntryKind::kNone:
      if (const FileError e = MakeFolder(historyFiles_.folder, *calls_); e != FileError::kNone)
        return {Step::kHistory, e};
      work.folderMade = true;
      break;
    default:
      return {Step::kHistory, FileError::kCantOpen};
  }
  const HistoryView view = View();
  HistoryIndex& next = work.next;
  next.entries = view.entries;
  next.current = view.current;

  // New version files take numbers no index named and no file stands at.
  uint64_t number = history_ ? history_->NextFile() : 1;
  const auto freeFile = [&]() -> std::optional<uint64_t> {
    for (int tries = 0; tries < kFreeNameTries; ++tries, ++number)
      if (KindOf(historyFiles_.Version(number), *calls_) == EntryKind::kNone) return number++;
    return std::nullopt;
  };
  // The version read needs a file of its own when the history does not hold it yet, or its
  // file has gone.
  HistoryEntry& read = next.entries[next.current];
  const bool takeIn = view.takenIn || KindOf(historyFiles_.Version(read.file), *calls_) != EntryKind::kFile;
  if (takeIn) {
    const auto file = freeFile();
    if (!file) return {Step::kHistory, FileError::kCantOpen};
    read.file = *file;
  }
  const uint64_t readFile = read.file;

  if (step.target) {
    const auto it = std::find_if(next.entries.begin(), next.entries.end(),
                                 [&](const HistoryEntry& e) { return e.step == *step.target; });
    if (it == next.entries.end()) return {Step::kHistory, FileError::kCantOpen};
    next.current = static_cast<size_t>(it - next.entries.begin());
  } else {
    // A change: the steps undone after the version read end here.
    next.entries.resize(next.current + 1);
    HistoryEntry made;
    made.step = next.entries.back().step + 1;
    const auto file = freeFile();
    if (!file) return {Step::kHistory, FileError::kCantOpen};
    made.file = *file;
    made.time = SecondsNow();
    made.report = HistoryReportLine(step.report);
    next.entries.push_back(std::move(made));
    // The oldest beyond the limit go.
    const size_t keep = size_t{std::max(step.limit, 1u)} + 1;
    if (next.entries.size() > keep)
      next.entries.erase(next.entries.begin(),
                         next.entries.begin() + static_cast<std::ptrdiff_t>(next.entries.size() - keep));
    next.current = next.entries.size() - 1;
    work.versionEntry = next.current;
    work.version = historyFiles_.Version(next.entries.back().file);
  }

  std::set<uint64_t> named;
  for (const HistoryEntry& e : next.entries) named.insert(e.file);
  if (takeIn && named.count(readFile)) work.takenIn = historyFiles_.Version(readFile);
  if (history_)
    for (const HistoryEntry& e : history_->entries)
      if (!named.count(e.file)) work.dropped.push_back(e.file);
  return {};
}

void LayoutTransaction::DropHistoryWork(HistoryWork& work) {
  if (work.pendingWritten) RemoveFile(historyFiles_.pending, *calls_);
  work.pendingWritten = false;
  work.pendingCleanup.Forget();
  if (work.versionStarted) RemoveFile(work.version, *calls_);
  work.versionStarted = false;
  work.versionCleanup.Forget();
  if (!work.takenIn.empty()) RemoveFile(work.takenIn, *calls_);
  work.takenIn.clear();
  work.takenInCleanup.Forget();
  if (work.folderMade) RemoveFolder(historyFiles_.folder, *calls_);
  work.folderMade = false;
}

LayoutTransaction::Result LayoutTransaction::Commit(const FileContents& contents, Keep keep, const HistoryStep& step) {
  written_.reset();
  if (!loaded_) return {Step::kLayout, FileError::kWriteFailed};
  const bool backup = keep != Keep::kNothing;
  const bool history = keep == Keep::kHistory;
  if (history && (trouble_ != HistoryTrouble::kNone || !loadedContents_)) return {Step::kHistory, FileError::kCantOpen};
  FileStamp expected = *loaded_;

  // 1. May the layout be replaced, and is it still the file read? (The file is the link's
  //    target already: a link found at its name now is no longer the file read.) The
  //    history's folder, and what the step makes of the history.
  FileReplacement layout(*calls_);
  if (const FileError e = layout.Begin(file_, &expected, /*followLink=*/false); e != FileError::kNone)
    return {Step::kLayout, e, layout.Why()};
  HistoryWork work;
  const auto fail = [&](const Result& r) {
    layout.Abort();
    DropAside();
    DropHistoryWork(work);
    return r;
  };
  if (history) {
    if (const Result r = PrepareHistory(step, work); !r.ok()) return fail(r);
  }

  // 2. The version read, taken aside, and into the history when it does not hold it yet.
  if (backup) {
    if (const Result r = TakeAside(expected); !r.ok()) return fail(r);
  }
  if (!work.takenIn.empty()) {
    work.takenInCleanup.Keep(work.takenIn);
    ContentStamp taken;
    if (const Result r = KeepVersionRead(work.takenIn, expected, taken, Step::kHistory); !r.ok()) {
      work.takenIn.clear();  // nothing is left at its name
      return fail(r);
    }
  }

  // 3. The new layout, written beside and flushed, its bytes stamped; a change's new version
  //    into the history in the same pass.
  ContentStamper stamper;
  FileError versionError = FileError::kNone;
  bool produced = false, versionRefused = false;
  const FileError wrote = layout.Write([&](ByteSink& file) {
    StampingSink sink(file, stamper);
    if (work.version.empty()) return contents(sink);
    work.versionStarted = true;
    work.versionCleanup.Keep(work.version);
    versionError = WriteNewFile(
        work.version,
        [&](ByteSink& version) {
          TeeSink both(sink, version);
          produced = contents(both);
          versionRefused = both.SecondFailed();
          return produced;
        },
        *calls_);
    return versionError == FileError::kNone;
  });
  if (wrote != FileError::kNone) {
    // The history's file refused, or could not be flushed, while the layout took everything.
    if (versionRefused || (versionError != FileError::kNone && produced)) return fail({Step::kHistory, versionError});
    return fail({Step::kLayout, wrote});
  }
  const ContentStamp newContents = stamper.Stamp();
  if (!work.version.empty()) work.next.entries[work.versionEntry].stamp = newContents;

  // A dry run ends here, with what it wrote removed again.
  if (dry_) {
    fail({});
    return {};
  }

  // 4. The next index of the history, and the record of the new pair, on the disk before the
  //    layout takes its place. The record keeps the pair before (while that pair is the one
  //    of the version read), which holds until the new layout is in place. A record in place
  //    whose folder could not be flushed does not stop the save: the layout's own flush says
  //    so (and fails the same way).
  if (history) {
    // A killed run's, which its Begin could not remove.
    if (KindOf(historyFiles_.pending, *calls_) != EntryKind::kNone) RemoveFile(historyFiles_.pending, *calls_);
    const std::string text = FormatHistoryIndex(work.next);
    work.pendingCleanup.Keep(historyFiles_.pending);
    FileError e = WriteNewFile(historyFiles_.pending, TextContents(text), *calls_);
    if (e == FileError::kNone) {
      work.pendingWritten = true;
      e = SyncFolder(historyFiles_.folder, *calls_);
    }
    if (e != FileError::kNone) return fail({Step::kHistory, e});
  }
  bool folderUnflushed = false;
  if (backup) {
    BackupRecord next;
    next.backup = asideContents_;
    next.layout = newContents;
    next.aside = asideName_;
    if (loadedContents_) next.before = PairFor(*loadedContents_);
    const std::string text = FormatBackupRecord(next);
    ReplaceOptions options;
    options.followLink = false;  // our own file: a link planted at its name is replaced, not written through
    options.calls = calls_;
    const FileError e = ReplaceFile(files_.record, std::vector<uint8_t>(text.begin(), text.end()), options);
    if (e != FileError::kNone && e != FileError::kDirSyncFailed) return fail({Step::kBackup, e});
    folderUnflushed = e == FileError::kDirSyncFailed;
    record_ = next;
  }

  // 5. to 7., without a signal between them: the last look and the rename over the layout,
  //    then the version aside becomes the backup and the next index the index.
  Result result;
  bool indexed = false;
  {
    SignalsDeferred deferred;
    const FileError e = layout.Commit(&expected);
    if (e != FileError::kNone && e != FileError::kDirSyncFailed) return fail({Step::kLayout, e});
    written_ = newContents;
    if (e == FileError::kDirSyncFailed || folderUnflushed) result = {Step::kFolder, FileError::kDirSyncFailed};
    if (backup) {
      // From here on the version aside is the new pair's backup: a signal must not take it.
      asideCleanup_.Forget();
      const FileError renamed = RenameFile(aside_, files_.backup, *calls_);
      aside_.clear();
      if (renamed != FileError::kNone) result = {Step::kBackupName, renamed};
    }
    if (history) {
      // The files are the history's now; an index not renamed is taken by the next Begin.
      work.takenInCleanup.Forget();
      work.versionCleanup.Forget();
      work.pendingCleanup.Forget();
      const FileError renamed = RenameFile(historyFiles_.pending, historyFiles_.index, *calls_);
      indexed = renamed == FileError::kNone;
      if (!indexed && result.ok()) result = {Step::kHistoryName, renamed};
      history_ = work.next;
    }
  }
  // Not flushed, the rename may come undone in a power cut: the record then still names the
  // version aside, and the next Begin renames it again (as it takes the next index).
  if (backup) SyncFolder(FolderOf(file_), *calls_);
  if (indexed) {
    SyncFolder(historyFiles_.folder, *calls_);
    for (const uint64_t file : work.dropped) RemoveFile(historyFiles_.Version(file), *calls_);
  }
  return result;
}

}  // namespace nahtstein
