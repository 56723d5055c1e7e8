#include "pages/undo_page.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/layout_transaction.h"
#include "support/messages.h"
#include "support/paths.h"

namespace nahtstein {

bool UndoLastChange(const std::string& layoutPath, Messages& messages, const CycleSettings& settings) {
  const SystemCalls& calls = settings.calls ? *settings.calls : RealSystemCalls();
  // Undo is a save cycle of its own: no other cycle may write the layout meanwhile.
  LayoutTransaction transaction(calls);
  if (!BeginLayoutTransaction(transaction, layoutPath, messages)) return false;
  const std::filesystem::path layout = PathFromUtf8(layoutPath);
  const std::string backupText = Utf8FromPath(transaction.BackupPath());
  FileStamp layoutIdentity;
  const std::optional<ContentStamp> current = StampOfFile(layout, &layoutIdentity, calls);
  if (!current) {
    messages.Warn(fmt::format("Can't open {}!\n", layoutPath));
    return false;
  }
  // The backup is read once: its bytes are what is put back.
  std::vector<uint8_t> previous;
  if (!transaction.Record() || ReadWholeFile(transaction.BackupPath(), previous, nullptr, calls) != FileError::kNone) {
    messages.Warn(fmt::format("Für die Anlage {} gibt es keine Sicherung ({}). Nichts wurde verändert.\n", layoutPath,
                              backupText));
    return false;
  }
  const std::optional<BackupPair> pair = transaction.PairFor(*current);
  if (!pair) {
    messages.Warn(
        fmt::format("Die Sicherung {} gehört nicht mehr zur Anlage {}: die Anlage wurde seit der Sicherung verändert "
                    "(zum Beispiel in UBEK gespeichert). Nichts wurde verändert.\n",
                    backupText, layoutPath));
    return false;
  }
  if (pair->backup != StampOfBytes(previous)) {
    messages.Warn(
        fmt::format("Die Sicherung {} gehört nicht mehr zur Anlage {}: sie wurde seit der Sicherung verändert. "
                    "Nichts wurde verändert.\n",
                    backupText, layoutPath));
    return false;
  }

  // The version that is replaced becomes the new backup, taken aside first, so that a
  // failure leaves both files as they are; and the layout is replaced only while it is still
  // the version read.
  transaction.Loaded(layoutIdentity, *current);
  const auto result =
      transaction.Commit([&previous](ByteSink& sink) { return sink.Put(previous.data(), previous.size()); },
                         LayoutTransaction::Keep::kBackup);
  using Step = LayoutTransaction::Step;
  switch (result.failed) {
    case Step::kDone:
      return true;
    case Step::kBackup:
      messages.Warn(
          result.error == FileError::kDiskFull
              ? fmt::format("Die Sicherung {} konnte nicht geschrieben werden: der Datenträger ist voll. "
                            "Nichts wurde verändert.\n",
                            backupText)
              : fmt::format("Die Sicherung {} konnte nicht angelegt werden. Nichts wurde verändert.\n", backupText));
      return false;
    case Step::kLayout:
    case Step::kFolder: {
      const std::string folderText = fmt::format(
          "Fehler beim Schreiben von {}: die frühere Anlage ist zurück, aber ihr Ordner konnte nicht auf den "
          "Datenträger geschrieben werden.\n",
          layoutPath);
      messages.Warn(result.failed == Step::kFolder ? folderText
                                                   : ReplaceFailedText(result.error, layoutPath, folderText));
      return false;
    }
    case Step::kBackupName:
      messages.Warn(fmt::format(
          "Die vorige Fassung ist zurückgeholt, die Sicherung {} der ersetzten Fassung aber nicht angelegt.\n",
          backupText));
      return true;
  }
  return false;
}

std::string UndoDoneText() { return std::string(kOperationDone) + "\n" + std::string(kUndoDone); }

}  // namespace nahtstein
