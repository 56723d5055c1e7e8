#include "pages/page_cycle.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "pages/change_report.h"
#include "support/backup.h"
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

bool RunPageOperation(const std::string& path, Messages& messages, const PageChange& change) {
  LastReport().clear();
  const std::filesystem::path file = PathFromUtf8(path);
  AnlageDoc doc;
  doc.Load(file, messages);
  if (!doc.loadedOk) {
    messages.Warn(LayoutNotOkMessage(path));
    return false;
  }
  const DocSummary before = SummarizeDoc(doc);
  if (change && !change(doc)) return false;
  doc.SyncAttachedImmos();
  std::string report = ChangeReport(before, SummarizeDoc(doc));

  // The previous version is taken aside before anything is written; without room for it
  // the layout stays as it is. A run that changed nothing keeps the backup of the last
  // real change.
  PendingBackup backup;
  const bool keep = PageCycleSettings().keepBackup && report != kNoChange;
  if (keep) {
    if (const FileError err = backup.Prepare(file); err != FileError::kNone) {
      messages.Warn(BackupFailedMessage(file, err));
      return false;
    }
  }
  if (!doc.Save(file, messages)) return false;
  if (keep) {
    const std::optional<FileStamp> saved = StampOfFile(file);
    if (!saved || backup.Commit(*saved) != FileError::kNone)
      messages.Warn(fmt::format("Die Anlage wurde gespeichert, die Sicherung {} aber nicht angelegt.\n",
                                Utf8FromPath(BackupPathFor(file))));
  }
  LastReport() = std::move(report);
  return true;
}

}  // namespace nahtstein
