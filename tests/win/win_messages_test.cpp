// The message boxes of the Windows window, answered from another thread as a user would.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <windows.h>

#include "win/win_messages.h"
#include "win/win_text.h"

namespace nahtstein::test {
namespace {

struct SeenBox {
  std::string text;
  bool hasYes = false, hasNo = false;
  int defaultId = 0;
};

// Waits in another thread for the box captioned "UBEK-Anlagennahtstein", notes what it
// offers and presses the button answer.
std::thread AnswerBox(int answer, SeenBox& seen) {
  return std::thread([answer, &seen] {
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
      box = FindWindowW(L"#32770", L"UBEK-Anlagennahtstein");
      if (!box) Sleep(10);
    }
    if (!box) return;
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);  // the box's text
    seen.text = win::Utf8(text);
    seen.hasYes = GetDlgItem(box, IDYES) != nullptr;
    seen.hasNo = GetDlgItem(box, IDNO) != nullptr;
    // The preselected button is the one drawn as the default.
    for (const int id : {IDYES, IDNO})
      if (HWND button = GetDlgItem(box, id); button && (GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
        seen.defaultId = id;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
  });
}

TEST(WinMessagesTest, QuestionOffersYesAndNoWithNoPreselected) {
  win::WinMessages messages;
  for (const int answer : {IDYES, IDNO}) {
    SeenBox seen;
    std::thread answerer = AnswerBox(answer, seen);
    const bool yes = messages.Ask("Die Liste enthält keine Immobilien. Alle 3 Immobilien löschen?\n");
    answerer.join();
    EXPECT_EQ(yes, answer == IDYES);
    EXPECT_EQ(seen.text, "Die Liste enthält keine Immobilien. Alle 3 Immobilien löschen?");
    EXPECT_TRUE(seen.hasYes);
    EXPECT_TRUE(seen.hasNo);
    EXPECT_EQ(seen.defaultId, IDNO);
  }
}

}  // namespace
}  // namespace nahtstein::test
