/*
 * Runs modal Qt dialogs and turns the answer into an optional native path. Opening and saving
 * share one routine that a flag switches between the two modes, while choosing a folder sets up
 * its own dialog. Start paths are decoded from native bytes and the choice is encoded back;
 * cancelling and an empty choice both give nullopt.
 */
#include "gui/file_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace nahtstein {

namespace {

std::optional<std::string> RunFileDialog(QWidget* parent, const OpenFileRequest& request, bool save) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (save) {
    // A name typed without extension takes the one of the chosen filter, e.g. "*.csv".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString& filter) {
      // In "Anlagen (*.anl)" star is 9 and end is 14, so mid(11, 3) yields "anl". "Alle Dateien
      // (*)" has no "*.", so star is -1 and the request's own suffix applies again.
      const qsizetype star = filter.indexOf(QStringLiteral("*."));
      const qsizetype end = filter.indexOf(QLatin1Char(')'), star);
      dialog.setDefaultSuffix(star < 0 || end < 0 ? request.defaultSuffix : filter.mid(star + 2, end - star - 2));
    });
  }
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

}  // namespace

std::optional<std::string> QtFileChooser::ChooseFileToOpen(QWidget* parent, const OpenFileRequest& request) {
  return RunFileDialog(parent, request, false);
}

std::optional<std::string> QtFileChooser::ChooseFileToSave(QWidget* parent, const SaveFileRequest& request) {
  return RunFileDialog(parent, request, true);
}

std::optional<std::string> QtFileChooser::ChooseFolder(QWidget* parent, const std::string& initialDir) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Without an initial folder the dialog keeps its own starting directory.
  if (!initialDir.empty()) dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialDir)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen).toStdString();
}

}  // namespace nahtstein
