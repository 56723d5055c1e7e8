// Choosing a file to open or to save to ("Durchsuchen", list export and import), and a
// folder ("UBEK-Verzeichnis..."). Pages ask
// through this interface so that tests can script the answers.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace nahtstein::win {

struct FileRequest {
  std::string initialPath;  // UTF-8: a file, a folder or "folder\*.anl"; empty: working folder
  // GetOpenFileNameW pairs of label and pattern, e.g. L"Anlagen\0*.anl\0"; the dialog
  // adds "Alle Dateien" (*.*) as the last choice.
  std::wstring filter;
  std::wstring defaultExt;  // appended to a name typed without extension, e.g. L"anl"
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen file (UTF-8); none when the dialog was cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(HWND owner, const FileRequest& request) = 0;
  // The same for a file to write; the dialog asks before an existing file is replaced.
  virtual std::optional<std::string> ChooseFileToSave(HWND owner, const FileRequest& request) = 0;
  // A folder (UTF-8), starting at initialFolder where it exists; none when cancelled.
  virtual std::optional<std::string> ChooseFolder(HWND owner, const std::string& initialFolder) = 0;
};

// The common dialogs GetOpenFileNameW and GetSaveFileNameW.
class CommonFileChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(HWND owner, const FileRequest& request) override;
  std::optional<std::string> ChooseFileToSave(HWND owner, const FileRequest& request) override;
  // The shell's folder dialog.
  std::optional<std::string> ChooseFolder(HWND owner, const std::string& initialFolder) override;
};

}  // namespace nahtstein::win
