// Shared by the tests of the Windows window: the real sheet created in this process on a
// recorded Messages and a scripted file chooser, driven through window messages.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <ole2.h>
#include <prsht.h>

#include "pages/page_cycle.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"
#include "win/file_chooser.h"
#include "win/main_sheet.h"
#include "win/win_settings.h"
#include "win/win_text.h"

namespace nahtstein::test {

// Answers the file dialogs from a script and keeps what was asked.
class ScriptedWinFileChooser final : public win::FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(HWND, const win::FileRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) {
      ADD_FAILURE() << "file chooser opened without a scripted answer";
      return std::nullopt;
    }
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseFileToSave(HWND owner, const win::FileRequest& request) override {
    ++saveDialogs;
    return ChooseFileToOpen(owner, request);
  }

  std::optional<std::string> ChooseFolder(HWND, const std::string& initialFolder) override {
    folderRequests.push_back(initialFolder);
    if (folders.empty()) {
      ADD_FAILURE() << "folder chooser opened without a scripted answer";
      return std::nullopt;
    }
    std::optional<std::string> answer = folders.front();
    folders.pop_front();
    return answer;
  }

  std::deque<std::optional<std::string>> answers;  // none: the user cancels
  std::vector<win::FileRequest> requests;
  int saveDialogs = 0;
  std::deque<std::optional<std::string>> folders;
  std::vector<std::string> folderRequests;
};

// The window's settings are the test prefix's: each test starts without any.
inline void ForgetWindowSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, win::kSettingsKey); }

class WinSheetTest : public ::testing::Test {
 protected:
  // What a successful "Übernehmen" tells: the change line of the operation on a line of its own.
  static std::string Done(const std::string& report) { return "Operation ausgeführt.\n" + report; }

  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // As the program does: the folder chooser and the autocompletion of "Anlage1:" are COM.
    static const HRESULT com = OleInitialize(nullptr);
    (void)com;
    ForgetWindowSettings();
    sheet_ =
        std::make_unique<win::CMainSheet>(win::PageContext{state_, messages_, files_, [this] { ++programEnds_; }, {}});
    ASSERT_NE(sheet_->Create(), nullptr);
    Pump();
  }
  void TearDown() override {
    sheet_.reset();
    ForgetWindowSettings();
  }

  // Writes bytes to layout_ (kept in original_) and makes it the current layout.
  void UseLayout(const std::vector<uint8_t>& bytes) {
    original_ = bytes;
    WriteBytes(layout_, original_);
    state_.currentLayoutPath = layout_.string();
  }

  // Handles what is queued, as the program's message loop does.
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!sheet_ || !sheet_->IsDialogMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }

  // Brings the page under caption to the front; page_ is its window.
  void ShowPage(const wchar_t* caption) {
    const int index = sheet_->IndexOf(caption);
    ASSERT_GE(index, 0) << win::Utf8(caption);
    SendMessageW(sheet_->hwnd(), PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    Pump();
    page_ = PropSheet_GetCurrentPageHwnd(sheet_->hwnd());
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(page_, sheet_->Page(static_cast<size_t>(index)).hwnd());
  }

  HWND Control(int id) const { return GetDlgItem(page_, id); }
  // The items of a combo box, as UTF-8.
  std::vector<std::string> Items(int id) {
    std::vector<std::string> items;
    const auto n = SendMessageW(Control(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t text[128] = {};
      SendMessageW(Control(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(win::Utf8(text));
    }
    return items;
  }
  void SetText(int id, const std::wstring& text) {
    ASSERT_NE(Control(id), nullptr) << id;
    SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Pump();
  }
  void Click(int id) {
    ASSERT_NE(Control(id), nullptr) << id;
    SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
  }
  std::string Text(int id) const { return win::WindowTextUtf8(Control(id)); }
  bool Checked(int id) const { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

  TempDir dir_;
  std::filesystem::path layout_ = dir_ / "anlage.anl";
  std::vector<uint8_t> original_;
  AppState state_;
  RecordingMessages messages_;
  ScriptedWinFileChooser files_;
  int programEnds_ = 0;
  std::unique_ptr<win::CMainSheet> sheet_;
  HWND page_ = nullptr;
};

}  // namespace nahtstein::test
