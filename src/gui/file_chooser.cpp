#include "gui/file_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace nahtstein {

std::optional<std::string> QtFileChooser::ChooseFileToOpen(QWidget* parent, const OpenFileRequest& request) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setNameFilters(request.nameFilters);

  const QString initial = QFile::decodeName(QByteArray::fromStdString(request.initialPath));
  if (!initial.isEmpty()) {
    const QFileInfo info(initial);
    if (info.isDir()) {
      dialog.setDirectory(info.absoluteFilePath());
    } else {
      dialog.setDirectory(info.absolutePath());
      // A pattern such as "*.anl" only narrows the list; a real name is preselected.
      if (!info.fileName().contains(QLatin1Char('*'))) dialog.selectFile(info.fileName());
    }
  }

  const bool confirmed = dialog.exec() == QDialog::Accepted;
  if (!confirmed || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen).toStdString();
}

}  // namespace nahtstein
