/*
 * Runs the cycle shared by the pages that change a layout: begin a transaction, load, apply the
 * page's change, check, report and commit. RunPageOperation keeps that order, and any failure
 * before the commit returns an empty PageResult with the file unwritten. The remaining functions
 * turn the outcomes of loading, locking and committing into messages. TellCommit also decides
 * whether a commit with a warning still counts as saved.
 */
#include "pages/page_cycle.h"

#include <optional>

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
      ShownPath(Utf8FromPath(transaction.HistoryPaths().folder)));
}

// Trouble found in the history itself comes before the error code, because its text tells the user
// which entry to remove or rename. Those two texts say themselves that the operation was not run;
// unchanged is used only by the general ones.
std::string HistoryFailedText(const LayoutTransaction& transaction, FileError error, std::string_view unchanged) {
  const std::string folder = ShownPath(Utf8FromPath(transaction.HistoryPaths().folder));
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
          folder, ShownPath(Utf8FromPath(transaction.HistoryPaths().index)));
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

// Two messages can follow a failure: first the cause, then the one that names the layout's path.
bool LoadPageLayout(AnlageDoc& doc, const std::string& path, Messages& messages) {
  const LoadResult loaded = doc.Load(PathFromUtf8(path), messages);
  if (loaded) return true;
  TellLoadFailure(loaded.error(), messages);
  messages.Warn(LayoutNotOkMessage(path));
  return false;
}

// An empty result does not by itself mean success: the two history steps give one as well. A
// caller must handle those first, as TellCommit does.
std::optional<SaveFailure> CommitFailure(const LayoutTransaction::Result& result, const LayoutTransaction& transaction,
                                         const std::string& path) {
  using Step = LayoutTransaction::Step;
  SaveFailure f;
  f.file = result.error;
  switch (result.failed) {
    case Step::kDone:
      return std::nullopt;
    case Step::kBackup:
      f.kind = SaveFailure::Kind::kBackup;
      f.path = transaction.BackupPath();
      return f;
    case Step::kLayout:
      f.open = result.why;
      break;
    case Step::kFolder:
      // Replaces the error code from the result, so that the text speaks of the folder and not of
      // writing the file.
      f.file = FileError::kDirSyncFailed;
      break;
    case Step::kBackupName:
      f.kind = SaveFailure::Kind::kBackupName;
      f.path = transaction.BackupPath();
      return f;
    case Step::kHistory:
    case Step::kHistoryName:
      // Told by TellCommit from the transaction itself (HistoryFailedText, HistoryNotNamedText).
      return std::nullopt;
  }
  f.path = PathFromUtf8(path);
  return f;
}

// Returns whether the operation counts as done, not whether all went well. A history step or a
// backup that could not get its name brings a warning but still true, because the layout itself is
// already saved.
bool TellCommit(const LayoutTransaction::Result& result, const LayoutTransaction& transaction, const std::string& path,
                bool undo, Messages& messages) {
  // Both history cases must be handled before CommitFailure, which would return nothing for them
  // and let a failed commit pass as success.
  if (result.failed == LayoutTransaction::Step::kHistory) {
    messages.Warn(HistoryFailedText(transaction, result.error,
                                    undo ? "Nichts wurde verändert." : "Die Anlage wurde nicht verändert."));
    return false;
  }
  if (result.failed == LayoutTransaction::Step::kHistoryName) {
    messages.Warn(HistoryNotNamedText(transaction));
    return true;
  }
  std::optional<SaveFailure> failure = CommitFailure(result, transaction, path);
  if (!failure) return true;
  failure->undo = undo;
  messages.Warn(SaveFailureText(*failure));
  return failure->kind == SaveFailure::Kind::kBackupName;
}

bool BeginLayoutTransaction(LayoutTransaction& transaction, const std::string& path, Messages& messages) {
  const std::filesystem::path file = PathFromUtf8(path);
  SaveFailure f;
  switch (transaction.Begin(file)) {
    case FileError::kNone:
      return true;
    case FileError::kBusy:
      f.kind = SaveFailure::Kind::kBusy;
      f.path = file;
      break;
    default:
      f.kind = SaveFailure::Kind::kLockBlocked;
      // The lock belongs to the file a link leads to, so the message names the lock path beside
      // that target and not beside the link.
      f.path = LockPathFor(ResolveLink(file));
      break;
  }
  messages.Warn(SaveFailureText(f));
  return false;
}

PageResult RunPageOperation(const std::string& path, Messages& messages, const PageChange& change,
                            const CycleSettings& settings) {
  const std::filesystem::path file = PathFromUtf8(path);
  // The transaction stays alive until the function returns, so it spans loading, change and
  // commit. Without settings.calls the real system calls are used.
  LayoutTransaction transaction(settings.calls ? *settings.calls : RealSystemCalls(),
                                settings.dryRun ? DryRun::kYes : DryRun::kNo);
  if (!BeginLayoutTransaction(transaction, path, messages)) return {};
  AnlageDoc doc;
  // The contents as read stamp the backup, if one is kept.
  doc.stampContents = settings.keepBackup;
  if (!LoadPageLayout(doc, path, messages)) return {};
  if (doc.loadedStamp) transaction.Loaded(*doc.loadedStamp, doc.loadedContents);
  // The order must be taken before the change runs, since the report compares the edited document
  // with the layout as loaded.
  const LoadedOrder loaded = OrderAsLoaded(doc);
  // An empty change function is allowed and means saving without an edit. One that returns false
  // ends the run here, before anything is written.
  if (change && !change(doc)) return {};
  // Checked after the change, because inserting, joining or importing can raise the record counts.
  if (const SaveResult counted = doc.CheckRecordCounts(file); !counted) {
    messages.Warn(SaveFailureText(counted.error()));
    return {};
  }
  // Comes before the report and the commit, so both see the attached models in step with their
  // elements.
  doc.SyncAttachedImmos();
  // The layout before the change is the file, which the lock keeps as it was loaded (and
  // which the commit checks once more). A file that cannot be read again gives no report;
  // the run then counts as a change.
  std::string report = ChangeReport(file, loaded, doc).value_or(std::string());

  // A run that changed nothing keeps the backup and the history of the last real change.
  using Keep = LayoutTransaction::Keep;
  Keep keep = Keep::kNothing;
  // With keepBackup set, 0 history steps keep a backup only, and 5 keep the history. An empty
  // report differs from kNoChange, so it counts as a change here.
  if (settings.keepBackup && report != kNoChange) keep = settings.historySteps > 0 ? Keep::kHistory : Keep::kBackup;
  HistoryStep step;
  step.report = report;
  step.limit = settings.historySteps;
  // The commit runs even when the report shows no change; only what is kept of the old state
  // differs.
  if (!TellCommit(transaction.Commit(doc.Contents(), keep, step), transaction, path, /*undo=*/false, messages))
    return {};
  return {true, std::move(report)};
}

bool IsLayoutFile(const std::string& path) {
  const std::filesystem::path file = PathFromUtf8(path);
  // The extension alone is enough, so a damaged or not yet existing ".anl" file counts as a layout
  // too.
  if (EqualsIgnoreAsciiCase(Utf8FromPath(file.extension()), ".anl")) return true;
  NoVisitor none;
  // Under any other extension the contents decide: the scan must get through the file as a layout.
  return ScanLayout(file, none).has_value();
}

}  // namespace nahtstein
