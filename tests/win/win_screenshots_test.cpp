// Pictures of the Windows sheet, written on request (scripts/win-screenshots.sh):
//   NAHTSTEIN_SCREENSHOT_DIR=DIR nahtstein_win_tests.exe --gtest_filter='WinScreenshots.*'
// writes one 24-bit BMP per page (win-<page>.bmp), of the marker dialog, of the window with
// the drop-down of "Rückgängig" open and of the about box.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/host_dir.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// What the screen shows in r, as a bottom-up 24-bit BMP file.
bool WriteScreenBmp(const RECT& r, const std::filesystem::path& file) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(h);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + size;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), size);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied && out.good();
}

// What the window shows on the screen.
bool WriteWindowBmp(HWND window, const std::filesystem::path& file) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  RECT r;
  GetWindowRect(window, &r);
  return WriteScreenBmp(r, file);
}

// At namespace scope because a timer callback has no parameter for data of its own; the test sets
// both before it starts the timer.
std::filesystem::path aboutFile;
bool aboutWritten = false;
// Runs from the message loop of the open about box. As long as the box is not found, it returns
// and the timer tries again. Then it stops the timer, takes the picture and closes the box, which
// lets the waiting test go on.
void CALLBACK CaptureAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND about = FindWindowW(L"#32770", L"Info über nahtstein");
  if (!about) return;
  KillTimer(nullptr, timer);
  aboutWritten = WriteWindowBmp(about, aboutFile);
  SendMessageW(about, WM_COMMAND, IDOK, 0);
}

// The window with the drop-down of "Rückgängig" open: the picture takes in the menu below it.
std::filesystem::path menuFile;
HWND menuOwner = nullptr;
bool menuWritten = false;
void CALLBACK CaptureOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (!menu || !IsWindowVisible(menu)) return;
  KillTimer(nullptr, timer);
  RECT r, m;
  GetWindowRect(menuOwner, &r);
  GetWindowRect(menu, &m);
  UnionRect(&r, &r, &m);
  menuWritten = WriteScreenBmp(r, menuFile);
  EndMenu();
}

class WinScreenshots : public WinSheetTest {
 protected:
  // Lets the windows paint before they are copied.
  void Settle() {
    // Several short rounds, at least 200 ms in all, because painting can queue further messages.
    for (int i = 0; i < 5; ++i) {
      Pump();
      Sleep(40);
    }
  }
};

TEST_F(WinScreenshots, WriteSheetPagesMarkerDialogAndAboutBox) {
  const char* dir = std::getenv("NAHTSTEIN_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "NAHTSTEIN_SCREENSHOT_DIR not set";
  const std::filesystem::path out(dir);
  std::filesystem::create_directories(out);
  // The demo layout in the preview; Verbinden shows the second demo layout joined on,
  // Löschen a box, Bearbeiten the demo's marked strand.
  const std::filesystem::path examples = std::filesystem::path(NAHTSTEIN_SOURCE_DIR) / "examples";
  std::filesystem::copy_file(examples / "demo.anl", dir_ / "demo.anl");
  std::filesystem::copy_file(examples / "demo2.anl", dir_ / "demo2.anl");
  SetHostInstallDirOption((examples / "ubek").string());
  SetWindowPos(sheet_->frame(), HWND_TOP, 20, 20, 1180, 520, 0);
  for (size_t i = 0; i < sheet_->PageCount(); ++i) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(sheet_->Caption(i).c_str()));
    if (i == 0) {
      SetText(IDC_VERB_ANLAGE1, win::Wide((dir_ / "demo.anl").string()));
      SetText(IDC_VERB_ANLAGE2, win::Wide((dir_ / "demo2.anl").string()));
    }
    if (sheet_->Caption(i) == L"Löschen") {
      for (int id : {IDC_DEL_GLEISE, IDC_DEL_IMMOS, IDC_DEL_ROLLS}) Click(id);
      SetText(IDC_DEL_XMIN, L"-5");
      SetText(IDC_DEL_XMAX, L"40");
      SetText(IDC_DEL_YMIN, L"-30");
      SetText(IDC_DEL_YMAX, L"10");
    }
    sheet_->Preview().Refresh();
    sheet_->UpdateState();
    Settle();
    std::string name = win::Utf8(sheet_->Caption(i));
    for (auto [from, to] : {std::pair<std::string, std::string>{"ö", "oe"}, {"ü", "ue"}, {"ä", "ae"}})
      for (size_t at; (at = name.find(from)) != std::string::npos;) name.replace(at, from.size(), to);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(WriteWindowBmp(sheet_->frame(), out / ("win-" + name + ".bmp"))) << name;
  }

  const int del = sheet_->IndexOf(L"Löschen");
  if (del >= 0) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Löschen"));
    state_.markerSpec = MarkerSpec{12, 2, 15};
    Click(IDC_MARKER_DEF);
    HWND marker = sheet_->MarkerDialog().hwnd();
    ASSERT_NE(marker, nullptr);
    SetWindowPos(marker, HWND_TOP, 60, 580, 0, 0, SWP_NOSIZE);  // below the window, alone in the picture
    Settle();
    EXPECT_EQ(win::WindowTextUtf8(GetDlgItem(marker, IDC_MARKER_START)), "12");
    EXPECT_TRUE(WriteWindowBmp(marker, out / "win-marker.bmp"));
    ShowWindow(marker, SW_HIDE);
  }

  // Two changes on Verschieben, then the steps in the drop-down of "Rückgängig".
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1.5");
  Click(IDC_APPLY);
  Click(IDC_MOVE_IMMOS);
  SetText(IDC_MOVE_X, L"");
  SetText(IDC_MOVE_Y, L"-2");
  Click(IDC_APPLY);
  messages_.clear();
  sheet_->UpdateState();
  Settle();
  menuFile = out / "win-rueckgaengig.bmp";
  menuOwner = sheet_->frame();
  menuWritten = false;
  SetTimer(nullptr, 0, 300, CaptureOpenMenu);
  NMBCDROPDOWN drop{};
  drop.hdr.hwndFrom = sheet_->Control(win::CMainSheet::kUndoButton);
  drop.hdr.idFrom = win::CMainSheet::kUndoButton;
  drop.hdr.code = BCN_DROPDOWN;
  SendMessageW(sheet_->frame(), WM_NOTIFY, win::CMainSheet::kUndoButton, reinterpret_cast<LPARAM>(&drop));
  EXPECT_TRUE(menuWritten);

  SetHostInstallDirOption(std::nullopt);
  aboutFile = out / "win-about.bmp";
  aboutWritten = false;
  SetTimer(nullptr, 0, 300, CaptureAboutBox);
  SendMessageW(sheet_->frame(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_TRUE(aboutWritten);
}

}  // namespace
}  // namespace nahtstein::test
