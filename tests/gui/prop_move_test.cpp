/*
 * Drives the move page with simulated clicks and keystrokes and judges it by what is visible from
 * outside: the recorded messages, the number of program ends and the bytes of the layout file.
 * Where a move succeeds, the expected bytes come from running ApplyMovePage on a separate copy of
 * the same original bytes, so the tests pin the page to the library rather than to stored results.
 * Failures come from broken layout files or from system calls that a table makes fail. The last
 * test builds the page without the sheet, because it needs its own message receiver to look at the
 * cursor.
 */
#include <cerrno>
#include <functional>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_move.h"
#include "pages/move_page.h"
#include "testkit/failing_layouts.h"
#include "testkit/fault_calls.h"

namespace nahtstein::test {
namespace {

// The tuple holds references into f, so it may only be used while that object lives; the
// comparison below does both within one expression.
auto Tie(const MoveFields& f) { return std::tie(f.gleise, f.immobilien, f.kameras, f.x, f.y, f.z, f.zSet); }

class MovePageTest : public PageTest<CPropMove> {
 protected:
  void SetUp() override {
    UseLayout(SampleLayoutBytes());
    ShowPage(QStringLiteral("Verschieben"));
  }

  // The layout as the library moves it from the original bytes, times applications.
  std::vector<uint8_t> MovedByLibrary(const MoveFields& fields, int times) {
    // The copy starts from original_, not from layout_, so what the page has already written
    // cannot leak into the expectation. Each further pass works on the result of the one before,
    // just as repeated clicks do. Messages go to a local recorder, which leaves h_.messages
    // holding only what the page said.
    const std::filesystem::path copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    for (int i = 0; i < times; ++i) EXPECT_TRUE(ApplyMovePage(fields, copy.string(), quiet));
    return ReadBytes(copy);
  }
};

TEST_F(MovePageTest, StartsEmptyAndWalksItsControlsInOrder) {
  for (const char* name : {"gleise", "immobilien", "kameras"}) {
    // ASSERT ends the test here on a missing control, before the next line would dereference a
    // null pointer.
    ASSERT_NE(Box(name), nullptr) << name;
    EXPECT_FALSE(Box(name)->isChecked()) << name;
  }
  for (const char* name : {"x", "y", "z", "zSet"}) {
    ASSERT_NE(Edit(name), nullptr) << name;
    EXPECT_TRUE(Edit(name)->text().isEmpty()) << name;
  }

  // Widgets are compared by pointer and in sequence, so a change of the page's tab order has to be
  // made here too.
  const std::vector<QWidget*> expected = {
      Box("gleise"),     Box("immobilien"),    Box("kameras"),       Edit("x"), Edit("y"), Edit("z"), Edit("zSet"),
      page_->okButton(), page_->applyButton(), page_->cancelButton()};
  EXPECT_EQ(TabChain(page_, expected.front()), expected);

  EXPECT_EQ(page_->okButton()->text(), QStringLiteral("OK"));
  EXPECT_EQ(page_->applyButton()->text(), QStringLiteral("Ü&bernehmen"));
  EXPECT_EQ(page_->cancelButton()->text(), QStringLiteral("Abbrechen"));
}

TEST_F(MovePageTest, ApplyOnEmptyLayoutPathWarnsAndReportsNothingDone) {
  h_.state.currentLayoutPath.clear();
  Click(page_->applyButton());
  // The empty path still has its place in both texts, hence the leading blank in the first and the
  // two blanks after "Anlage" in the second.
  const std::vector<Recorded> expected = {{Recorded::kWarn, " kann nicht geöffnet werden: Datei nicht gefunden.\n"},
                                          {Recorded::kWarn, "Anlage  nicht OK!"}};
  EXPECT_EQ(h_.messages.all, expected);
  EXPECT_EQ(h_.programEnds, 0);
}

// Every way a layout file makes a run fail reaches the user in the window's warning boxes,
// in the same words as on the command line, and "Operation ausgeführt." does not follow.
TEST_F(MovePageTest, EveryFailingLayoutIsToldInItsWords) {
  // Entered once for all cases: a failed run leaves the inputs standing, so each later click asks
  // for the same move.
  Click(Box("gleise"));
  Type("x", QStringLiteral("1"));
  for (const FailingLayout& c : FailingLayouts()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    h_.state.currentLayoutPath = c.make(dir.path()).string();
    h_.messages.clear();
    Click(page_->applyButton());
    EXPECT_EQ(h_.messages.Warnings(), c.warnings(h_.state.currentLayoutPath, dir.path()));
    EXPECT_EQ(h_.messages.Texts(Recorded::kInfo), std::vector<std::string>{});
    // Runs while dir is still alive, as the folder object goes out of scope only at the end of
    // this pass.
    c.cleanUp(dir.path());
  }
}

// What only the system brings about, played by a table of failing calls: each failure of
// the save cycle is told in its words; a backup that keeps its hidden name still lets the
// run count as done.
TEST_F(MovePageTest, EveryFailingSaveIsToldInItsWords) {
  const std::string path = layout_.string();
  const std::string backup = (dir_ / "anlage.anl.bak").string();
  // Builds a rule that yields error for one kind of call on a matching path and 0 for the rest.
  // For example, a "write" on a path containing ".nahtstein-neu" gives ENOSPC, while an "open" of
  // the same path gives 0. The inner lambda copies the two pointers, which stay valid because they
  // point to string literals.
  auto named = [](const char* call, const char* part, int error) {
    return
        [=](const FaultCalls::Call& c) { return c.name == call && c.path.find(part) != std::string::npos ? error : 0; };
  };
  // The field done is separate from warnings because a run can have both: when only the final
  // rename to the backup name fails, the user gets a warning and the success message as well.
  const struct {
    const char* what;
    std::function<int(const FaultCalls::Call&)> fail;
    bool otherProgram;  // another program saves the layout while ours is written
    std::vector<std::string> warnings;
    bool done;
  } cases[] = {
      {"disk full",
       named("write", ".nahtstein-neu", ENOSPC),
       false,
       {"Fehler beim Schreiben von " + path + ": der Datenträger ist voll. Die Anlage wurde nicht verändert.\n"},
       false},
      {"no room for the backup",
       [&](const FaultCalls::Call& c) {
         if (c.name == "link") return EPERM;  // no hard links here: the backup is copied
         return c.name == "open" && c.path.find(".bak.") != std::string::npos ? ENOSPC : 0;
       },
       false,
       {"Die Sicherung " + backup +
        " konnte nicht geschrieben werden: der Datenträger ist voll. Die Anlage wurde nicht verändert.\n"},
       false},
      {"changed meanwhile",
       nullptr,
       true,
       {"Anlage " + path +
        " wurde inzwischen von einem anderen Programm geändert! Die Operation wurde nicht gespeichert; bitte noch "
        "einmal ausführen.\n"},
       false},
      {"folder not flushed",
       [&](const FaultCalls::Call& c) { return c.name == "fsync" && c.path == dir_.path().string() ? EIO : 0; },
       false,
       {"Fehler beim Schreiben von " + path +
        ": die neue Anlage ist gespeichert, aber ihr Ordner konnte nicht auf den Datenträger geschrieben werden. Nach "
        "einem Absturz oder Stromausfall kann die alte Anlage zurückkehren.\n"},
       false},
      {"backup not named",
       [&](const FaultCalls::Call& c) { return c.name == "rename" && c.to == backup ? EIO : 0; },
       false,
       {"Die Anlage wurde gespeichert, die Sicherung " + backup + " aber nicht angelegt.\n"},
       true},
  };
  Click(Box("gleise"));
  Type("x", QStringLiteral("1"));
  FaultCalls faults;
  // h_ belongs to the fixture and outlives the local faults, so this pointer has to be reset
  // before the test returns.
  h_.state.cycle.calls = &faults.Table();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a folder holding nothing but the original layout; a backup or
    // half-written file of the previous case would otherwise influence the next. The folder is
    // recreated under the same name, so path and backup remain correct.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    WriteBytes(layout_, original_);
    h_.messages.clear();
    faults.FailCall(0);
    faults.failWhen = c.fail;
    bool wrote = false;
    // Plays the other program: at the first fsync of the run, the layout is replaced by different
    // bytes. The flag wrote limits this to once per case.
    faults.before = [&](const FaultCalls::Call& call) {
      if (c.otherProgram && !wrote && call.name == "fsync") {
        wrote = true;
        WriteBytes(layout_, FailingLayoutBytes());
      }
    };
    Click(page_->applyButton());
    faults.Stop();
    // The hook refers to wrote and c, which end with this pass, so it must not stay installed.
    faults.before = nullptr;
    EXPECT_EQ(h_.messages.Warnings(), c.warnings);
    EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).size(), c.done ? 1u : 0u);
  }
  h_.state.cycle.calls = nullptr;
}

TEST_F(MovePageTest, OkAfterFailureStaysAndAbbrechenStillEnds) {
  h_.state.currentLayoutPath = (dir_ / "fehlt.anl").string();
  Click(Box("gleise"));
  Type("x", QStringLiteral("1.5"));

  // OK ends the program only after a successful run. Here the load fails with two warnings, so the
  // window stays open with the entries intact for another try.
  Click(page_->okButton());
  EXPECT_EQ(h_.programEnds, 0);
  EXPECT_TRUE(sheet_->isVisible());
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo), std::vector<std::string>{});
  EXPECT_EQ(h_.messages.Warnings().size(), 2u);
  EXPECT_TRUE(Box("gleise")->isChecked());
  EXPECT_EQ(Edit("x")->text(), QStringLiteral("1.5"));

  h_.messages.clear();
  // Abbrechen ends at once and asks nothing, although fields are filled; Escape, in a later test,
  // does ask.
  Click(page_->cancelButton());
  EXPECT_EQ(h_.programEnds, 1);
  EXPECT_TRUE(h_.messages.all.empty());
  // A failed run must not create the layout it could not find.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "fehlt.anl"));
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(MovePageTest, ClickedMoveWritesWhatTheLibraryWritesAndEveryApplyLoadsAfresh) {
  Click(Box("gleise"));
  Click(Box("kameras"));
  Type("x", QStringLiteral("1.5"));
  Type("y", QStringLiteral("-0.29"));
  Type("z", QStringLiteral("0.5"));

  Click(page_->applyButton());
  MoveFields expected;
  expected.gleise = true;
  expected.kameras = true;
  expected.x = "1.5";
  expected.y = "-0.29";
  expected.z = "0.5";
  // The page hands over the text as typed, with a decimal point; only the message shows the
  // rounded form with a comma, so "1.5" becomes "1,50".
  EXPECT_EQ(Tie(page_->fields()), Tie(expected));
  EXPECT_EQ(
      h_.messages.all,
      (std::vector<Recorded>{
          {Recorded::kInfo,
           "Operation ausgeführt.\n25 Gleise, 2 Immobilien und 5 Kameras um (1,50 | -0,29 | 0,50) m verschoben"}}));
  const std::vector<uint8_t> once = ReadBytes(layout_);
  // Guards the next comparison, which would also hold if page and library both did nothing.
  EXPECT_NE(once, original_);
  EXPECT_EQ(once, MovedByLibrary(expected, 1));

  // The second click has to start from the file the first one wrote, so x has moved by 2 × 1.5 = 3
  // m in total.
  Click(page_->applyButton());
  EXPECT_EQ(ReadBytes(layout_), MovedByLibrary(expected, 2));
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).size(), 2u);
  EXPECT_EQ(h_.programEnds, 0);
}

TEST_F(MovePageTest, HeightSetByClickingMatchesTheLibrary) {
  Click(Box("immobilien"));
  Click(Box("kameras"));
  // Both height fields are filled on purpose; how they combine is left to the library, which gets
  // the same pair below.
  Type("z", QStringLiteral("5"));
  Type("zSet", QStringLiteral("2"));
  Click(page_->okButton());

  MoveFields expected;
  expected.immobilien = true;
  expected.kameras = true;
  expected.z = "5";
  expected.zSet = "2";
  EXPECT_EQ(ReadBytes(layout_), MovedByLibrary(expected, 1));
  EXPECT_EQ(h_.programEnds, 1);
  EXPECT_TRUE(h_.messages.all.empty()) << "OK ends without the information box";
}

TEST_F(MovePageTest, TypedTextIsWindows1252AndTextItCannotHoldIsRefused) {
  Click(Box("kameras"));
  Type("x", QStringLiteral("1€"));
  Click(page_->applyButton());
  // The euro sign is the single byte 0x80 in Windows-1252, so it can be stored and is refused only
  // later, as not being a number.
  EXPECT_EQ(page_->fields().x, "1\x80");  // Windows-1252, shown back as typed
  EXPECT_EQ(h_.messages.Warnings(),
            std::vector<std::string>{"Das Feld „X“ enthält „1€“: bitte eine Zahl in Metern eingeben."});
  EXPECT_TRUE(h_.messages.Texts(Recorded::kInfo).empty());
  // Emptied so that the warning expected next can only come from Y.
  Edit("x")->clear();

  const std::vector<uint8_t> before = ReadBytes(layout_);
  h_.messages.clear();
  Edit("y")->clear();
  // The arrow has no code in Windows-1252, so this text cannot even be passed on; the one warning
  // names the field by its label.
  Type("y", QStringLiteral("2→"));
  Click(page_->applyButton());
  ASSERT_EQ(h_.messages.Warnings().size(), 1u);
  EXPECT_NE(h_.messages.Warnings()[0].find("„Y:“"), std::string::npos) << h_.messages.Warnings()[0];
  EXPECT_TRUE(h_.messages.Texts(Recorded::kInfo).empty());
  EXPECT_EQ(ReadBytes(layout_), before);
}

TEST_F(MovePageTest, ReturnOutsideAFieldAndEscapeAnsweredNeinNeitherEndNorRunTheOperation) {
  Click(Box("gleise"));
  Type("x", QStringLiteral("1"));
  // The focus on a box: Return is not for the page's operation there.
  Box("gleise")->setFocus();
  for (QWidget* target : std::initializer_list<QWidget*>{Box("gleise"), page_, sheet_.get()}) {
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter);
    // One "no" is supplied for the single question that Escape raises; Return and Enter must raise
    // none. Three targets therefore give exactly three questions.
    h_.messages.answers = {false};
    QTest::keyClick(target, Qt::Key_Escape);
  }
  EXPECT_TRUE(sheet_->isVisible());
  EXPECT_EQ(h_.programEnds, 0);
  EXPECT_EQ(h_.messages.all, std::vector<Recorded>(3, {Recorded::kAsk, "Eingaben verwerfen und beenden?"}));
  EXPECT_EQ(ReadBytes(layout_), original_);
}

// Notes the override cursor each time a message arrives.
class CursorProbe final : public Messages {
 public:
  void Warn(std::string_view) override { Note(); }
  void Info(std::string_view) override { Note(); }
  void Choice(std::string_view) override { Note(); }
  bool Ask(std::string_view) override {
    Note();
    return false;
  }
  // Not noted, so shapes counts only messages meant for the user.
  void Diagnostic(std::string_view) override {}
  std::vector<int> shapes;  // -1: no override cursor

 private:
  void Note() {
    // Qt returns a null pointer when no override cursor is set, which is recorded as -1.
    const QCursor* c = QApplication::overrideCursor();
    shapes.push_back(c ? static_cast<int>(c->shape()) : -1);
  }
};

TEST(MovePageCursor, WaitCursorShowsWhileTheOperationRunsOnly) {
  TempDir dir;
  AppState state;  // empty path first: the load fails with two warnings
  CursorProbe probe;
  ScriptedFileChooser files;
  int ends = 0;
  // The page works on the state object itself, as the path set further down must reach it. The
  // objects it uses are declared before it and so are destroyed after it.
  CPropMove page(PageContext{state, probe, files, [&] { ++ends; }});
  page.show();

  Click(page.applyButton());
  // Both load warnings arrive while the operation is still running, so both see the wait cursor;
  // afterwards it must be gone even though the run failed.
  EXPECT_EQ(probe.shapes, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  probe.shapes.clear();
  WriteBytes(dir / "anlage.anl", SampleLayoutBytes());
  state.currentLayoutPath = (dir / "anlage.anl").string();
  Click(page.applyButton());
  EXPECT_EQ(probe.shapes, std::vector<int>{-1}) << "the information box follows the operation";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace nahtstein::test
