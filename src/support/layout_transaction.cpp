#include "support/layout_transaction.h"

#include <string>
#include <vector>

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyChunk = size_t{1} << 16;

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

}  // namespace

FileError LayoutTransaction::Begin(const fs::path& path, std::chrono::milliseconds wait) {
  file_ = ResolveLink(path, *calls_);
  files_ = BackupFilesBeside(file_);
  record_.reset();
  loaded_.reset();
  loadedContents_.reset();
  written_.reset();
  if (const FileError e = lock_.Acquire(path, wait); e != FileError::kNone) return e;
  FinishKilledStep();
  RemoveStaleTemporariesOf(files_.backup, *calls_);
  return FileError::kNone;
}

// A run killed between putting its layout in place and renaming the version it took aside
// left a record that names that version: it is the backup of the layout that is there now,
// so it takes its name. A run killed before its layout was in place left the version aside
// for nothing: the layout and the pair before still stand, and it goes.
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
    if (RenameFile(aside, files_.backup, *calls_) == FileError::kNone) SyncFolder(FolderOf(file_), *calls_);
  } else if (record_->before && *current == record_->before->layout) {
    RemoveFile(aside, *calls_);
  }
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

void LayoutTransaction::DropAside() {
  if (!aside_.empty()) RemoveFile(aside_, *calls_);
  aside_.clear();
  asideCleanup_.Forget();
}

// Step 2: the version read, taken aside under a name of our own. A hard link costs nothing;
// where the file system refuses one, a copy flushed to the disk. Either must be the version
// that was read: a file replaced or written meanwhile fails the commit as changed.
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

  if (LinkFile(file_, aside_, *calls_)) {
    FileStamp linked;
    if (!StatFile(aside_, linked, false, *calls_) || !SameFile(linked, *loaded_) || linked.size != loaded_->size ||
        linked.modified != loaded_->modified) {
      DropAside();
      return {Step::kLayout, FileError::kChanged};
    }
    // A link changes the file's status time (POSIX): the last look expects it so.
    expected.changed = linked.changed;
    if (loadedContents_) {
      asideContents_ = *loadedContents_;
      return {};
    }
    const std::optional<ContentStamp> stamp = StampOfFile(aside_, nullptr, *calls_);
    if (!stamp) {
      DropAside();
      return {Step::kBackup, FileError::kCantOpen};
    }
    asideContents_ = *stamp;
    return {};
  }

  // No hard links here (FAT, some network shares, another file system's limits).
  InputFile in(*calls_);
  if (in.Open(file_) != FileError::kNone) {
    asideCleanup_.Forget();
    aside_.clear();
    return {Step::kBackup, FileError::kCantOpen};
  }
  if (!SameFile(in.Stamp(), *loaded_)) {
    asideCleanup_.Forget();
    aside_.clear();
    return {Step::kLayout, FileError::kChanged};
  }
  ContentStamper copied;
  bool readFailed = false;
  const FileError e = WriteNewFile(
      aside_,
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
  if (e != FileError::kNone) {
    asideCleanup_.Forget();  // WriteNewFile removed it
    aside_.clear();
    return {Step::kBackup, readFailed ? FileError::kCantOpen : e};
  }
  asideContents_ = copied.Stamp();
  if (loadedContents_ && asideContents_ != *loadedContents_) {
    DropAside();
    return {Step::kLayout, FileError::kChanged};
  }
  return {};
}

LayoutTransaction::Result LayoutTransaction::Commit(const FileContents& contents, Keep keep) {
  written_.reset();
  if (!loaded_) return {Step::kLayout, FileError::kWriteFailed};
  const bool backup = keep == Keep::kBackup;
  FileStamp expected = *loaded_;

  // 1. May the layout be replaced, and is it still the file read? (The file is the link's
  //    target already: a link found at its name now is no longer the file read.)
  FileReplacement layout(*calls_);
  if (const FileError e = layout.Begin(file_, &expected, /*followLink=*/false); e != FileError::kNone)
    return {Step::kLayout, e};

  // 2. The version read, taken aside.
  if (backup) {
    if (const Result r = TakeAside(expected); !r.ok()) return r;
  }

  // 3. The new layout, written beside and flushed, its bytes stamped.
  ContentStamper stamper;
  const FileError wrote = layout.Write([&](ByteSink& file) {
    StampingSink sink(file, stamper);
    return contents(sink);
  });
  if (wrote != FileError::kNone) {
    DropAside();
    return {Step::kLayout, wrote};
  }
  const ContentStamp newContents = stamper.Stamp();

  // 4. The record of the new pair, on the disk before the layout takes its place. It keeps
  //    the pair before (while that pair is the one of the version read), which holds until
  //    the new layout is in place. A record in place whose folder could not be flushed does
  //    not stop the save: the layout's own flush says so (and fails the same way).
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
    if (e != FileError::kNone && e != FileError::kDirSyncFailed) {
      layout.Abort();
      DropAside();
      return {Step::kBackup, e};
    }
    folderUnflushed = e == FileError::kDirSyncFailed;
    record_ = next;
  }

  // 5. and 6., without a signal between them: the last look and the rename over the layout,
  //    then the version aside becomes the backup.
  Result result;
  {
    SignalsDeferred deferred;
    const FileError e = layout.Commit(&expected);
    if (e != FileError::kNone && e != FileError::kDirSyncFailed) {
      DropAside();
      return {Step::kLayout, e};
    }
    written_ = newContents;
    if (e == FileError::kDirSyncFailed || folderUnflushed) result = {Step::kFolder, FileError::kDirSyncFailed};
    if (backup) {
      // From here on the version aside is the new pair's backup: a signal must not take it.
      asideCleanup_.Forget();
      const FileError renamed = RenameFile(aside_, files_.backup, *calls_);
      aside_.clear();
      if (renamed != FileError::kNone) return {Step::kBackupName, renamed};
    }
  }
  // Not flushed, the rename may come undone in a power cut: the record then still names the
  // version aside, and the next Begin renames it again.
  if (backup) SyncFolder(FolderOf(file_), *calls_);
  return result;
}

}  // namespace nahtstein
