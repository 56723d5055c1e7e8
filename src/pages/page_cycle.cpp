#include "pages/page_cycle.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "pages/change_report.h"
#include "pages/failure_text.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/layout_transaction.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

std::string BackupFailedMessage(const std::filesystem::path& backupPath, FileError err) {
  const std::string backup = ShownPath(Utf8FromPath(backupPath));
  if (err == FileError::kDiskFull)
    return fmt::format(
        "Die Sicherung {} konnte nicht geschrieben werden: der Datenträger ist voll. "
        "Die Anlage wurde nicht verändert.\n",
        backup);
  return fmt::format("Die Sicherung {} konnte nicht angelegt werden. Die Anlage wurde nicht verändert.\n", backup);
}

// Says what a commit that did not end in place means; true when the run still counts as done
// (the layout is saved, only its backup waits for the next run).
bool ReportCommit(const LayoutTransaction::Result& result, const LayoutTransaction& transaction,
                  const std::string& path, Messages& messages) {
  using Step = LayoutTransaction::Step;
  switch (result.failed) {
    case Step::kDone:
      return true;
    case Step::kBackup:
      messages.Warn(BackupFailedMessage(transaction.BackupPath(), result.error));
      return false;
    case Step::kLayout:
      messages.Warn(ReplaceFailedText(result.error, result.why, path, LayoutFolderNotFlushedText(path)));
      return false;
    case Step::kFolder:
      messages.Warn(LayoutFolderNotFlushedText(path));
      return false;
    case Step::kBackupName:
      messages.Warn(fmt::format("Die Anlage wurde gespeichert, die Sicherung {} aber nicht angelegt.\n",
                                ShownPath(Utf8FromPath(transaction.BackupPath()))));
      return true;
    case Step::kHistory:
      messages.Warn(HistoryFailedText(transaction, result.error, "Die Anlage wurde nicht verändert."));
      return false;
    case Step::kHistoryName:
      messages.Warn(HistoryNotNamedText(transaction));
      return true;
  }
  return false;
}

// Reads every record and keeps none: for telling whether a file is a layout.
class NoVisitor final : public LayoutVisitor {
 public:
  void Track(const GleisRec&) override {}
  void Immo(const ImmoRec&) override {}
  void Roll(const RollRec&) override {}
  void Cameras(const std::array<KameraRec, 5>&) override {}
  void Props(const AnlageProps&) override {}
  void Placement(size_t, const RollRec&) override {}
};

}  // namespace

std::string HistoryNotNamedText(const LayoutTransaction& transaction) {
  return fmt::format(
      "Die Anlage wurde gespeichert, ihr Schritt im Verlauf {} wird aber erst beim nächsten Lauf "
      "eingetragen.\n",
      Utf8FromPath(transaction.HistoryPaths().folder));
}

std::string HistoryFailedText(const LayoutTransaction& transaction, FileError error, std::string_view unchanged) {
  const std::string folder = Utf8FromPath(transaction.HistoryPaths().folder);
  switch (transaction.Trouble()) {
    case LayoutTransaction::HistoryTrouble::kNotAFolder:
      return fmt::format(
          "An der Stelle des Verlaufs {} steht kein Ordner (eine Verknüpfung oder eine Datei)! Die Operation wurde "
          "nicht ausgeführt; bitte diesen Eintrag entfernen.\n",
          folder);
    case LayoutTransaction::HistoryTrouble::kDamaged:
      return fmt::format(
          "Der Verlauf {} ist beschädigt: {} kann nicht gelesen werden! Die Operation wurde nicht ausgeführt; bitte "
          "den Ordner umbenennen oder entfernen (die Fassungen darin sind gewöhnliche Anlagen).\n",
          folder, Utf8FromPath(transaction.HistoryPaths().index));
    case LayoutTransaction::HistoryTrouble::kNone:
      break;
  }
  if (error == FileError::kDiskFull)
    return fmt::format("Der Verlauf {} konnte nicht geschrieben werden: der Datenträger ist voll. {}\n", folder,
                       unchanged);
  return fmt::format("Der Verlauf {} konnte nicht fortgeführt werden. {}\n", folder, unchanged);
}

std::string OperationDoneText(const PageResult& result) {
  std::string text(kOperationDone);
  if (!result.report.empty()) text += "\n" + result.report;
  return text;
}

bool LoadPageLayout(AnlageDoc& doc, const std::string& path, Messages& messages) {
  const LoadResult loaded = doc.Load(PathFromUtf8(path), messages);
  if (loaded) return true;
  TellLoadFailure(loaded.error(), messages);
  messages.Warn(LayoutNotOkMessage(path));
  return false;
}

bool BeginLayoutTransaction(LayoutTransaction& transaction, const std::string& path, Messages& messages) {
  const std::filesystem::path file = PathFromUtf8(path);
  switch (transaction.Begin(file)) {
    case FileError::kNone:
      return true;
    case FileError::kBusy:
      messages.Warn(
          fmt::format("Anlage {} wird gerade von einem anderen Nahtstein bearbeitet! Die Operation wurde nicht "
                      "ausgeführt; bitte später noch einmal versuchen.\n",
                      ShownPath(path)));
      return false;
    default:
      messages.Warn(fmt::format(
          "An der Stelle der Sperrdatei {} steht keine gewöhnliche Datei (eine Verknüpfung oder ein Ordner)! Die "
          "Operation wurde nicht ausgeführt; bitte diesen Eintrag entfernen.\n",
          ShownPath(Utf8FromPath(LockPathFor(ResolveLink(file))))));
      return false;
  }
}

PageResult RunPageOperation(const std::string& path, Messages& messages, const PageChange& change,
                            const CycleSettings& settings) {
  const std::filesystem::path file = PathFromUtf8(path);
  LayoutTransaction transaction(settings.calls ? *settings.calls : RealSystemCalls(),
                                settings.dryRun ? DryRun::kYes : DryRun::kNo);
  if (!BeginLayoutTransaction(transaction, path, messages)) return {};
  AnlageDoc doc;
  // The contents as read stamp the backup, if one is kept.
  doc.stampContents = settings.keepBackup;
  if (!LoadPageLayout(doc, path, messages)) return {};
  if (doc.loadedStamp) transaction.Loaded(*doc.loadedStamp, doc.loadedContents);
  const LoadedOrder loaded = OrderAsLoaded(doc);
  if (change && !change(doc)) return {};
  if (const SaveResult counted = doc.CheckRecordCounts(file); !counted) {
    messages.Warn(SaveFailureText(counted.error()));
    return {};
  }
  doc.SyncAttachedImmos();
  // The layout before the change is the file, which the lock keeps as it was loaded (and
  // which the commit checks once more). A file that cannot be read again gives no report;
  // the run then counts as a change.
  std::string report = ChangeReport(file, loaded, doc).value_or(std::string());

  // A run that changed nothing keeps the backup and the history of the last real change.
  using Keep = LayoutTransaction::Keep;
  Keep keep = Keep::kNothing;
  if (settings.keepBackup && report != kNoChange) keep = settings.historySteps > 0 ? Keep::kHistory : Keep::kBackup;
  HistoryStep step;
  step.report = report;
  step.limit = settings.historySteps;
  if (!ReportCommit(transaction.Commit(doc.Contents(), keep, step), transaction, path, messages)) return {};
  return {true, std::move(report)};
}

bool IsLayoutFile(const std::string& path) {
  const std::filesystem::path file = PathFromUtf8(path);
  if (EqualsIgnoreAsciiCase(Utf8FromPath(file.extension()), ".anl")) return true;
  NoVisitor none;
  return ScanLayout(file, none).has_value();
}

}  // namespace nahtstein
