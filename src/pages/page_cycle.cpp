#include "pages/page_cycle.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "pages/change_report.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/messages.h"
#include "support/paths.h"

namespace nahtstein {

namespace {

std::string& LastReport() {
  static std::string report;
  return report;
}

std::string BackupFailedMessage(const std::filesystem::path& layout, FileError err) {
  const std::string backup = Utf8FromPath(BackupPathFor(layout));
  if (err == FileError::kDiskFull)
    return fmt::format(
        "Die Sicherung {} konnte nicht geschrieben werden: der Datenträger ist voll. "
        "Die Anlage wurde nicht verändert.\n",
        backup);
  return fmt::format("Die Sicherung {} konnte nicht angelegt werden. Die Anlage wurde nicht verändert.\n", backup);
}

// The file's identity as it is now; none when it cannot be opened.
std::optional<FileStamp> StampNow(const std::filesystem::path& file) {
  InputFile in;
  if (in.Open(file) != FileError::kNone) return std::nullopt;
  return in.Stamp();
}

}  // namespace

CycleSettings& PageCycleSettings() {
  static CycleSettings settings;
  return settings;
}

std::string OperationDoneText() {
  std::string text(kOperationDone);
  if (!LastReport().empty()) text += "\n" + LastReport();
  LastReport().clear();
  return text;
}

std::string LayoutNotOkMessage(const std::string& path) { return fmt::format("Anlage {} nicht OK!", path); }

bool LoadPageLayout(AnlageDoc& doc, const std::string& path, Messages& messages) {
  doc.Load(PathFromUtf8(path), messages);
  if (doc.loadedOk) return true;
  messages.Warn(LayoutNotOkMessage(path));
  return false;
}

bool LockLayout(LayoutLock& lock, const std::string& path, Messages& messages) {
  if (lock.Acquire(PathFromUtf8(path)) == FileError::kNone) return true;
  messages.Warn(
      fmt::format("Anlage {} wird gerade von einem anderen Nahtstein bearbeitet! Die Operation wurde nicht "
                  "ausgeführt; bitte später noch einmal versuchen.\n",
                  path));
  return false;
}

bool RunPageOperation(const std::string& path, Messages& messages, const PageChange& change) {
  LastReport().clear();
  const std::filesystem::path file = PathFromUtf8(path);
  LayoutLock lock;
  if (!LockLayout(lock, path, messages)) return false;
  AnlageDoc doc;
  // The contents as read stamp the backup, if one is kept.
  doc.stampContents = PageCycleSettings().keepBackup;
  if (!LoadPageLayout(doc, path, messages)) return false;
  const LoadedOrder loaded = OrderAsLoaded(doc);
  if (change && !change(doc)) return false;
  doc.SyncAttachedImmos();
  // The layout before the change is the file, which the lock keeps as it was loaded (and
  // which saving checks once more). A file that cannot be read again gives no report; the
  // run then counts as a change.
  std::string report = ChangeReport(file, loaded, doc).value_or(std::string());

  // The previous version is taken aside before anything is written; without room for it
  // the layout stays as it is. A run that changed nothing keeps the backup of the last
  // real change.
  PendingBackup backup;
  std::optional<FileStamp> expected = doc.loadedStamp;
  // Taking the old version aside as a link changes the file's status time, so the file is
  // checked against what was loaded first and then expected as it is after the link. A
  // file that changed meanwhile gets no backup; saving refuses it with its own message.
  const bool keep = PageCycleSettings().keepBackup && report != kNoChange && (!expected || StampNow(file) == expected);
  if (keep) {
    std::optional<PendingBackup::KnownContents> read;
    if (expected && doc.loadedContents) read = PendingBackup::KnownContents{*expected, *doc.loadedContents};
    if (const FileError err = backup.Prepare(file, read ? &*read : nullptr); err != FileError::kNone) {
      messages.Warn(BackupFailedMessage(file, err));
      return false;
    }
    if (expected) expected = StampNow(file);
  }
  if (!doc.Save(file, messages, expected ? &*expected : nullptr)) return false;
  if (keep) {
    // What was written is the new layout's contents: no need to read it back.
    const std::optional<ContentStamp> saved = doc.savedContents;
    if (!saved || backup.Commit(*saved) != FileError::kNone)
      messages.Warn(fmt::format("Die Anlage wurde gespeichert, die Sicherung {} aber nicht angelegt.\n",
                                Utf8FromPath(BackupPathFor(file))));
  }
  LastReport() = std::move(report);
  return true;
}

}  // namespace nahtstein
