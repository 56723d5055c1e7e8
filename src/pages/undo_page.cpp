#include "pages/undo_page.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "pages/page_cycle.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/messages.h"
#include "support/paths.h"

namespace nahtstein {

bool UndoLastChange(const std::string& layoutPath, Messages& messages) {
  // Undo is a save cycle of its own: no other cycle may write the layout meanwhile.
  LayoutLock lock;
  if (!LockLayout(lock, layoutPath, messages)) return false;
  const std::filesystem::path layout = PathFromUtf8(layoutPath);
  const std::filesystem::path backupPath = BackupPathFor(layout);
  const std::string backupText = Utf8FromPath(backupPath);
  FileStamp layoutIdentity;
  const std::optional<ContentStamp> current = StampOfFile(layout, &layoutIdentity);
  if (!current) {
    messages.Warn(fmt::format("Can't open {}!\n", layoutPath));
    return false;
  }
  const std::optional<BackupRecord> record = ReadBackupRecord(layout);
  // The backup is read once: its bytes are what is put back.
  std::vector<uint8_t> previous;
  if (!record || ReadWholeFile(backupPath, previous) != FileError::kNone) {
    messages.Warn(fmt::format("Für die Anlage {} gibt es keine Sicherung ({}). Nichts wurde verändert.\n", layoutPath,
                              backupText));
    return false;
  }
  if (record->layout != *current) {
    messages.Warn(
        fmt::format("Die Sicherung {} gehört nicht mehr zur Anlage {}: die Anlage wurde seit der Sicherung verändert "
                    "(zum Beispiel in UBEK gespeichert). Nichts wurde verändert.\n",
                    backupText, layoutPath));
    return false;
  }
  if (record->backup != StampOfBytes(previous)) {
    messages.Warn(
        fmt::format("Die Sicherung {} gehört nicht mehr zur Anlage {}: sie wurde seit der Sicherung verändert. "
                    "Nichts wurde verändert.\n",
                    backupText, layoutPath));
    return false;
  }

  // The version that is replaced becomes the new backup: taken aside first, so that a
  // failure leaves both files as they are.
  PendingBackup aside;
  const PendingBackup::KnownContents read{layoutIdentity, *current};
  if (const FileError err = aside.Prepare(layout, &read); err != FileError::kNone) {
    messages.Warn(
        err == FileError::kDiskFull
            ? fmt::format("Die Sicherung {} konnte nicht geschrieben werden: der Datenträger ist voll. "
                          "Nichts wurde verändert.\n",
                          backupText)
            : fmt::format("Die Sicherung {} konnte nicht angelegt werden. Nichts wurde verändert.\n", backupText));
    return false;
  }
  if (const FileError err = ReplaceFile(layout, previous); err != FileError::kNone) {
    // The undo wrote no stamp to check against, so kChanged does not occur here.
    messages.Warn(ReplaceFailedText(
        err == FileError::kChanged ? FileError::kWriteFailed : err, layoutPath,
        fmt::format("Fehler beim Schreiben von {}: die frühere Anlage ist zurück, aber ihr Ordner konnte nicht auf den "
                    "Datenträger geschrieben werden.\n",
                    layoutPath)));
    return false;
  }
  if (aside.Commit(record->backup) != FileError::kNone) {
    messages.Warn(fmt::format(
        "Die vorige Fassung ist zurückgeholt, die Sicherung {} der ersetzten Fassung aber nicht angelegt.\n",
        backupText));
  }
  return true;
}

std::string UndoDoneText() { return std::string(kOperationDone) + "\n" + std::string(kUndoDone); }

}  // namespace nahtstein
