// Choosing a file to open ("Durchsuchen"). Pages ask through this interface so that
// tests can script the answers.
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

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen file as a native path; none when the dialog was cancelled or confirmed
  // without a name.
  virtual std::optional<std::string> ChooseFileToOpen(QWidget* parent, const OpenFileRequest& request) = 0;
};

// The toolkit's open-file dialog.
class QtFileChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(QWidget* parent, const OpenFileRequest& request) override;
};

}  // namespace nahtstein
