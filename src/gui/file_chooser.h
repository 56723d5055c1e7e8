// Choosing a file to open ("Durchsuchen") or to save to. Pages ask through this interface
// so that tests can script the answers.
#pragma once

#include <optional>
#include <string>

#include <QStringList>

class QWidget;

namespace nahtstein {

struct OpenFileRequest {
  // Native path the dialog starts from: a file, a folder, or a folder with a name
  // pattern such as ".../Anlagen/*.anl". Empty: the working folder.
  std::string initialPath;
  // Appended when the user types a name without extension, e.g. "anl".
  QString defaultSuffix;
  // Qt name filters, the first one preselected, e.g. "Anlagen (*.anl)", "Alle Dateien (*)".
  QStringList nameFilters;
};

// The same fields for a save dialog; an initialPath naming a file proposes that name.
using SaveFileRequest = OpenFileRequest;

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen file as a native path; none when the dialog was cancelled or confirmed
  // without a name.
  virtual std::optional<std::string> ChooseFileToOpen(QWidget* parent, const OpenFileRequest& request) = 0;
  // The same for a file to write; the dialog asks before an existing file is replaced.
  virtual std::optional<std::string> ChooseFileToSave(QWidget* parent, const SaveFileRequest& request) = 0;
  // A folder, starting at initialDir (a native path; empty: the working folder); none
  // when cancelled.
  virtual std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& initialDir) {
    (void)parent;
    (void)initialDir;
    return std::nullopt;
  }
};

// The toolkit's open-file dialog.
class QtFileChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(QWidget* parent, const OpenFileRequest& request) override;
  std::optional<std::string> ChooseFileToSave(QWidget* parent, const SaveFileRequest& request) override;
  std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& initialDir) override;
};

}  // namespace nahtstein
