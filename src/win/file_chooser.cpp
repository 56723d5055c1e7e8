/*
 * Shows the Windows dialogs for opening, saving and choosing a folder, and hands back the answer
 * as UTF-8. Both file dialogs go through Choose, which derives the start folder and the proposed
 * name from the request; the folder dialog has its start folder selected by a callback. Cancelling
 * and a failed dialog both give an empty optional.
 */
#include "win/file_chooser.h"

#include <commdlg.h>
#include <shlobj.h>

#include <filesystem>
#include <vector>

#include "win/win_text.h"

namespace nahtstein::win {

namespace {

std::optional<std::string> Choose(HWND owner, const FileRequest& request, bool save) {
  // Long paths: the buffer holds far more than MAX_PATH.
  std::vector<wchar_t> file(32768, L'\0');
  std::wstring folder;
  const std::filesystem::path initial(Wide(request.initialPath));
  if (!request.initialPath.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(initial, ec)) {
      folder = initial.wstring();
    } else {
      folder = initial.parent_path().wstring();
      const std::wstring name = initial.filename().wstring();
      // A name pattern ("*.anl") only chooses the folder; a file name is proposed.
      if (name.find_first_of(L"*?") == std::wstring::npos && name.size() < file.size())
        name.copy(file.data(), name.size());
    }
  }
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // The filter is a list of null-terminated strings closed by an empty one: L"Anlagen\0*.anl\0"
  // becomes Anlagen, *.anl, Alle Dateien, *.*, end. The request's part must itself end in a null,
  // or its last pattern would run into the added label.
  const std::wstring filter =
      request.filter + L"Alle Dateien" + std::wstring(1, L'\0') + L"*.*" + std::wstring(2, L'\0');
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrDefExt = request.defaultExt.empty() ? nullptr : request.defaultExt.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
              (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok || file[0] == L'\0') return std::nullopt;
  return Utf8(file.data());
}

// The selection can be set once the dialog reports that it is initialized. TRUE says that data
// points to a path and not to an item list.
int CALLBACK StartFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

std::optional<std::string> CommonFileChooser::ChooseFolder(HWND owner, const std::string& initialFolder) {
  const std::wstring start = Wide(initialFolder);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = L"UBEK-Verzeichnis wählen: den Ordner, in dem UBEK installiert ist";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &StartFolder;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::nullopt;
  std::vector<wchar_t> path(32768, L'\0');
  const BOOL ok = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  // The item list belongs to the caller, so it is freed before the result is tested.
  CoTaskMemFree(chosen);
  if (!ok || path[0] == L'\0') return std::nullopt;
  return Utf8(path.data());
}

std::optional<std::string> CommonFileChooser::ChooseFileToOpen(HWND owner, const FileRequest& request) {
  return Choose(owner, request, false);
}

std::optional<std::string> CommonFileChooser::ChooseFileToSave(HWND owner, const FileRequest& request) {
  return Choose(owner, request, true);
}

}  // namespace nahtstein::win
