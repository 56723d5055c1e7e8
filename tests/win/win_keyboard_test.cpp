// The keyboard in the assembled Windows window: Tab through every page, the mnemonics of
// each page with the buttons below the sheet, Return in a field and Escape.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "testkit/layout_builder.h"
#include "testkit/mnemonics.h"
#include "win/resource.h"
#include "win/win_messages.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

std::wstring ClassOf(HWND w) {
  wchar_t kind[32] = {};
  GetClassNameW(w, kind, 32);
  return kind;
}

bool Is(HWND w, const wchar_t* kind) { return lstrcmpiW(ClassOf(w).c_str(), kind) == 0; }

LONG Style(HWND w) { return GetWindowLongW(w, GWL_STYLE); }

bool IsGroupBox(HWND w) { return Is(w, L"Button") && (Style(w) & BS_TYPEMASK) == BS_GROUPBOX; }

bool IsRadio(HWND w) {
  const LONG type = Style(w) & BS_TYPEMASK;
  return Is(w, L"Button") && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

// The control the focus stands for: a combo box rather than the edit inside it.
HWND ControlOf(HWND w) {
  HWND parent = w ? GetParent(w) : nullptr;
  return parent && Is(parent, L"ComboBox") ? parent : w;
}

std::string Describe(HWND w) {
  return win::Utf8(ClassOf(w)) + " " + std::to_string(GetDlgCtrlID(w)) + " \"" + win::WindowTextUtf8(w) + "\"";
}

// The controls directly on a page, in their order.
std::vector<HWND> Children(HWND page) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  return children;
}

class WinKeyboardTest : public WinSheetTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    LayoutSpec s;
    s.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
    UseLayout(BuildLayout(s));
  }

  // A window of its own for each case, as after a new start.
  void Reopen() {
    sheet_.reset();
    ForgetWindowSettings();
    sheet_ =
        std::make_unique<win::CMainSheet>(win::PageContext{state_, messages_, files_, [this] { ++programEnds_; }, {}});
    ASSERT_NE(sheet_->Create(), nullptr);
    Pump();
  }

  // A key pressed where the focus is, as the keyboard sends it.
  void Press(UINT key) {
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    PostMessageW(focus, WM_KEYDOWN, key, 0);
    PostMessageW(focus, WM_KEYUP, key, 0);
    Pump();
  }
  // Alt and a letter.
  void PressAlt(wchar_t letter) {
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    PostMessageW(focus, WM_SYSCHAR, letter, 1 << 29);
    Pump();
  }
  void Type(int id, const wchar_t* text) {
    SetFocus(Control(id));
    for (const wchar_t* c = text; *c; ++c) PostMessageW(GetFocus(), WM_CHAR, *c, 0);
    Pump();
  }

  // The buttons below the sheet.
  std::vector<HWND> BarButtons() const {
    return {sheet_->Control(win::CMainSheet::kUndoButton), sheet_->Control(win::CMainSheet::kRedoButton),
            sheet_->Control(win::CMainSheet::kPreviewButton), sheet_->Control(win::CMainSheet::kUbekDirButton)};
  }
};

TEST_F(WinKeyboardTest, TabReachesEveryControlOfEveryPageAndThenItsThreeButtons) {
  for (size_t index = 0; index < sheet_->PageCount(); ++index) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(sheet_->Caption(index).c_str()));
    const std::string caption = win::Utf8(sheet_->Caption(index));
    std::vector<HWND> stops;
    for (HWND c : Children(page_))
      if ((Style(c) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c)) stops.push_back(c);
    ASSERT_FALSE(stops.empty()) << caption;

    SetFocus(stops.front());
    std::vector<HWND> visited;
    while (IsChild(page_, GetFocus()) && visited.size() <= stops.size() + 1) {
      visited.push_back(ControlOf(GetFocus()));
      Press(VK_TAB);
    }
    std::string order;
    for (HWND w : visited) order += "\n  " + Describe(w);
    for (HWND w : stops)
      EXPECT_NE(std::find(visited.begin(), visited.end(), w), visited.end())
          << caption << ": Tab never reaches " << Describe(w) << order;
    ASSERT_GE(visited.size(), 3u) << caption;
    EXPECT_EQ(std::vector<HWND>(visited.end() - 3, visited.end()),
              (std::vector<HWND>{Control(IDOK), Control(IDC_APPLY), Control(IDCANCEL)}))
        << caption << ": the page ends with OK, Übernehmen, Abbrechen" << order;
  }
}

TEST_F(WinKeyboardTest, EveryPageHasItsOwnMnemonicOnEachLabelAndButton) {
  for (size_t index = 0; index < sheet_->PageCount(); ++index) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(sheet_->Caption(index).c_str()));
    const std::string caption = win::Utf8(sheet_->Caption(index));
    EXPECT_EQ(Text(IDOK), "OK");
    EXPECT_EQ(Text(IDC_APPLY), "Ü&bernehmen");
    EXPECT_EQ(Text(IDCANCEL), "Abbrechen");

    const std::vector<HWND> children = Children(page_);
    std::vector<std::string> texts;
    for (HWND c : children)
      if (Is(c, L"Button") || (Is(c, L"Static") && !(Style(c) & SS_NOPREFIX))) texts.push_back(win::WindowTextUtf8(c));
    for (HWND b : BarButtons()) texts.push_back(win::WindowTextUtf8(b));
    for (const auto& [key, shared] : SharedMnemonics(texts)) {
      std::string all;
      for (const std::string& t : shared) all += " \"" + t + "\"";
      ADD_FAILURE() << caption << ": '" << key << "' is the mnemonic of" << all;
    }

    bool groupHasOne = true;  // of the group of option buttons being walked
    HWND group = nullptr;     // its last group box
    for (size_t i = 0; i < children.size(); ++i) {
      HWND c = children[i];
      const std::string text = win::WindowTextUtf8(c);
      const bool has = MnemonicOf(text).has_value();
      if (IsGroupBox(c)) {
        group = c;
      } else if (IsRadio(c)) {
        // Of a group of option buttons one needs a mnemonic; the arrow keys move among them.
        if (Style(c) & WS_GROUP) {
          EXPECT_TRUE(groupHasOne) << caption << ": the option buttons before " << Describe(c);
          groupHasOne = false;
        }
        groupHasOne = groupHasOne || has;
      } else if (Is(c, L"Button")) {
        if (GetDlgCtrlID(c) != IDOK && GetDlgCtrlID(c) != IDCANCEL && !text.empty()) {
          EXPECT_TRUE(has) << caption << ": " << Describe(c);
        }
      } else if (Is(c, L"Static") && i + 1 < children.size()) {
        // A text before a field that Tab reaches is its label, unless the field's group carries the mnemonic.
        HWND next = children[i + 1];
        const bool field = (Style(next) & WS_TABSTOP) && (Is(next, L"Edit") || Is(next, L"ComboBox") ||
                                                          (Is(next, L"Button") && GetWindowTextLengthW(next) == 0));
        if (field && !(group && MnemonicOf(win::WindowTextUtf8(group)))) {
          EXPECT_TRUE(has) << caption << ": the label " << Describe(c);
        }
      }
    }
    EXPECT_TRUE(groupHasOne) << caption << ": the last option buttons";
  }
}

TEST_F(WinKeyboardTest, AltAndTheMnemonicFocusesTheFieldOrPressesTheButton) {
  struct Case {
    const wchar_t* page;
    wchar_t key;
    int focused;
  };
  const Case cases[] = {
      {L"Verschieben", L'x', IDC_MOVE_X},         {L"Verschieben", L'w', IDC_MOVE_ZSET},  // through its group
      {L"Rollmaterial", L't', IDC_ROLL_RADSTAND}, {L"Rollmaterial", L'n', IDC_ROLL_ALT_NAME},
      {L"Konvertieren", L'n', IDC_KONV_NR},       {L"Bearbeiten", L'2', IDC_WORK_Z2},
      {L"Löschen", L'a', IDC_DEL_ZMAX},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(c.page));
    SetFocus(Control(IDC_APPLY));
    PressAlt(c.key);
    EXPECT_EQ(ControlOf(GetFocus()), Control(c.focused)) << win::Utf8(c.page) << " Alt+" << char(c.key);
  }
  // A check box is ticked by its mnemonic; the buttons below the sheet answer to theirs from a page.
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
  SetFocus(Control(IDC_MOVE_X));
  PressAlt(L'g');
  EXPECT_TRUE(Checked(IDC_MOVE_GLEISE));
  files_.folders = {std::nullopt};
  SetFocus(Control(IDC_MOVE_X));
  PressAlt(L'v');
  EXPECT_EQ(files_.folderRequests.size(), 1u) << "Alt+V: UBEK-Verzeichnis...";
  EXPECT_TRUE(messages_.all.empty());
}

TEST_F(WinKeyboardTest, ReturnInAFieldRunsUebernehmenNeverOk) {
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
  Click(IDC_MOVE_GLEISE);
  Type(IDC_MOVE_X, L"2");
  Press(VK_RETURN);
  EXPECT_EQ(messages_.Texts(Recorded::kInfo).size(), 1u) << "Return in X: ran Übernehmen";
  EXPECT_NE(ReadBytes(layout_), original_);
  EXPECT_EQ(programEnds_, 0) << "never OK";
  EXPECT_FALSE(sheet_->Closed());

  // In the field of a list too: Rollmaterial without an operation asks for one.
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Rollmaterial"));
  SetFocus(Control(IDC_ROLL_ALT_NAME));
  messages_.clear();
  Press(VK_RETURN);
  EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kChoice, "Bitte Operation auswählen!"}}));
  EXPECT_FALSE(sheet_->Closed());
}

TEST_F(WinKeyboardTest, ReturnAndEscapeInAnlage1WithItsSuggestionsOpenAreTheSuggestions) {
  const auto recent = dir_ / "zuletzt.anl";
  WriteBytes(recent, original_);
  win::AddRecentLayout(recent.string());
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verbinden"));
  // Typing the start of the recent layout offers it below the field.
  const auto suggestionsShown = [this] {
    struct Search {
      RECT field;
      bool shown = false;
    } search;
    GetWindowRect(Control(IDC_VERB_ANLAGE1), &search.field);
    // A plain function: 32-bit Windows calls it with its own convention, which a lambda lacks.
    struct Visit {
      static BOOL CALLBACK Window(HWND w, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        RECT r;
        GetWindowRect(w, &r);
        if (IsWindowVisible(w) && (GetWindowLongW(w, GWL_STYLE) & WS_POPUP) && std::abs(r.top - s->field.bottom) <= 8)
          s->shown = true;
        return TRUE;
      }
    };
    EnumThreadWindows(GetCurrentThreadId(), &Visit::Window, reinterpret_cast<LPARAM>(&search));
    return search.shown;
  };
  for (UINT key : {VK_RETURN, VK_ESCAPE}) {
    SetText(IDC_VERB_ANLAGE1, L"");
    Type(IDC_VERB_ANLAGE1, win::Wide(recent.string()).substr(0, 3).c_str());
    ASSERT_TRUE(suggestionsShown()) << "no suggestions below Anlage1";
    Press(key);
    EXPECT_FALSE(sheet_->Closed()) << key;
    EXPECT_TRUE(messages_.all.empty()) << key << ": Verbinden did not run";
  }
}

TEST_F(WinKeyboardTest, EscapeClosesTheWindowAndAsksFirstWhenAFieldWasTypedIn) {
  struct Case {
    const char* what;
    bool open, type, apply;
    std::deque<bool> answers;  // to "Eingaben verwerfen und beenden?"
    size_t questions;
    bool closes;
  };
  const Case cases[] = {
      {"nothing typed", false, false, false, {}, 0, true},
      // What the window fills in itself (Anlage1 of a dropped layout) is not typing.
      {"layout opened", true, false, false, {}, 0, true},
      {"typed, Nein", false, true, false, {false}, 1, false},
      {"typed, Ja", false, true, false, {true}, 1, true},
      {"typed and applied", false, true, true, {}, 0, true},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Reopen());
    messages_.clear();
    messages_.answers = c.answers;
    WriteBytes(layout_, original_);
    if (c.open) sheet_->OpenLayout(layout_.string());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verschieben"));
    if (c.type) Type(IDC_MOVE_X, L"1");
    if (c.apply) Click(IDC_APPLY);
    const std::vector<uint8_t> before = ReadBytes(layout_);
    SetFocus(Control(IDC_MOVE_X));
    Press(VK_ESCAPE);
    EXPECT_EQ(messages_.Texts(Recorded::kAsk), std::vector<std::string>(c.questions, "Eingaben verwerfen und beenden?"))
        << c.what;
    EXPECT_EQ(sheet_->Closed(), c.closes) << c.what;
    EXPECT_EQ(ReadBytes(layout_), before) << c.what << ": Escape writes nothing";
  }
}

// The real question box, answered by a timer once its buttons were read.
std::string yesText, noText;
int answer = IDNO;
void CALLBACK ReadAndAnswerQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", L"UBEK-Anlagennahtstein");
  if (!box) return;
  KillTimer(nullptr, timer);
  yesText = win::WindowTextUtf8(GetDlgItem(box, IDYES));
  noText = win::WindowTextUtf8(GetDlgItem(box, IDNO));
  // Return gives the preselected button.
  if (answer == IDNO)
    SendMessageW(box, WM_COMMAND, static_cast<WPARAM>(SendMessageW(box, DM_GETDEFID, 0, 0) & 0xFFFF), 0);
  else
    SendMessageW(box, WM_COMMAND, IDYES, 0);
}

TEST(WinQuestionBox, AsksInGermanAndReturnKeepsWhatWasTyped) {
  for (int pressed : {IDNO, IDYES}) {
    yesText.clear();
    noText.clear();
    answer = pressed;
    SetTimer(nullptr, 0, 50, ReadAndAnswerQuestion);
    EXPECT_EQ(win::WinMessages().Ask("Eingaben verwerfen und beenden?"), pressed == IDYES);
    EXPECT_EQ(yesText, "&Ja");
    EXPECT_EQ(noText, "&Nein");
  }
}

}  // namespace
}  // namespace nahtstein::test
