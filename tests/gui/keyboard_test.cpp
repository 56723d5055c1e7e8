// The keyboard in the assembled Qt window: Tab through every page, the mnemonics of each
// page with the bar above the tabs, Return in a field and Escape.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/undo_bar.h"
#include "testkit/mnemonics.h"

namespace nahtstein::test {
namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

std::string Describe(const QWidget* w) {
  std::string name = Utf8(w->objectName());
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) name += " \"" + Utf8(b->text()) + "\"";
  return std::string(w->metaObject()->className()) + " " + name;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = SampleLayoutBytes();
    WriteBytes(layout_, original_);
    h_.state.currentLayoutPath = layout_.string();
    Open();
  }

  void Open() {
    sheet_ = std::make_unique<CMainSheet>(h_.context());
    sheet_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet_.get()));
    sheet_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet_.get()));
  }

  CPropPage* ShowPage(int index) {
    sheet_->tabs()->setCurrentIndex(index);
    QApplication::processEvents();
    return static_cast<CPropPage*>(sheet_->tabs()->currentWidget());
  }

  QWidget* Focused() const { return sheet_->focusWidget(); }

  // Presses a key where the focus is, as the user would.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = Focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
  }

  // The controls of a page that take the focus by Tab as they stand now.
  static std::vector<QWidget*> TabControls(const CPropPage* page) {
    std::vector<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>())
      if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr && w->isVisibleTo(page) &&
          w->isEnabled())
        controls.push_back(w);
    return controls;
  }

  // The texts carrying mnemonics in the window while page is in front: the page's buttons,
  // labels and group titles and the bar's buttons.
  std::vector<std::string> MnemonicTexts(const CPropPage* page) const {
    std::vector<std::string> texts;
    for (const QAbstractButton* b : sheet_->findChildren<QAbstractButton*>()) {
      const bool onPage = page->isAncestorOf(b);
      const bool onBar = qobject_cast<const QToolButton*>(b) != nullptr && !sheet_->tabs()->isAncestorOf(b);
      if ((onPage || onBar) && !b->text().isEmpty()) texts.push_back(Utf8(b->text()));
    }
    for (const QLabel* l : page->findChildren<QLabel*>())
      if (l->buddy() != nullptr) texts.push_back(Utf8(l->text()));
    for (const QGroupBox* g : page->findChildren<QGroupBox*>()) texts.push_back(Utf8(g->title()));
    return texts;
  }

  TempDir dir_;
  std::filesystem::path layout_ = dir_ / "anlage.anl";
  std::vector<uint8_t> original_;
  SheetHarness h_;
  std::unique_ptr<CMainSheet> sheet_;
};

TEST_F(KeyboardTest, TabReachesEveryControlOfEveryPageAndThenItsThreeButtons) {
  for (int index = 0; index < sheet_->tabs()->count(); ++index) {
    CPropPage* page = ShowPage(index);
    const std::string caption = Utf8(sheet_->tabs()->tabText(index));
    const std::vector<QWidget*> controls = TabControls(page);
    ASSERT_FALSE(controls.empty()) << caption;
    // From the tabs Tab enters the page and goes through all of it before it leaves it.
    sheet_->tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(page->isAncestorOf(Focused())) << caption;
    std::vector<QWidget*> visited;
    while (page->isAncestorOf(Focused()) && visited.size() <= controls.size()) {
      visited.push_back(Focused());
      Press(Qt::Key_Tab);
    }
    const std::set<QWidget*> reached(visited.begin(), visited.end());
    std::string order;
    for (QWidget* w : visited) order += "\n  " + Describe(w);
    for (QWidget* w : controls) {
      // Of a group of option buttons Tab reaches the chosen one; the arrow keys move among them.
      const auto* radio = qobject_cast<const QRadioButton*>(w);
      const bool groupReached = radio != nullptr && radio->group() != nullptr && radio->group()->exclusive() &&
                                std::any_of(reached.begin(), reached.end(), [radio](QWidget* r) {
                                  return radio->group()->buttons().contains(qobject_cast<QAbstractButton*>(r));
                                });
      EXPECT_TRUE(reached.count(w) || groupReached) << caption << ": Tab never reaches " << Describe(w) << order;
    }
    ASSERT_GE(visited.size(), 3u) << caption;
    EXPECT_EQ(std::vector<QWidget*>(visited.end() - 3, visited.end()),
              (std::vector<QWidget*>{page->okButton(), page->applyButton(), page->cancelButton()}))
        << caption << ": the page ends with OK, Übernehmen, Abbrechen" << order;
  }
}

TEST_F(KeyboardTest, EveryPageHasItsOwnMnemonicOnEachLabelAndButton) {
  for (int index = 0; index < sheet_->tabs()->count(); ++index) {
    const CPropPage* page = ShowPage(index);
    const std::string caption = Utf8(sheet_->tabs()->tabText(index));
    EXPECT_EQ(page->okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(page->applyButton()->text(), QStringLiteral("Ü&bernehmen"));
    EXPECT_EQ(page->cancelButton()->text(), QStringLiteral("Abbrechen"));

    for (const auto& [key, texts] : SharedMnemonics(MnemonicTexts(page))) {
      std::string all;
      for (const std::string& t : texts) all += " \"" + t + "\"";
      ADD_FAILURE() << caption << ": '" << key << "' is the mnemonic of" << all;
    }
    // Every button has one but "OK" and "Abbrechen" (Return and Escape have their work) and
    // a box without text; of a group of option buttons at least one has one, the arrow keys
    // move among them.
    std::map<const QButtonGroup*, bool> groupHasOne;
    for (const QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
      if (b == page->okButton() || b == page->cancelButton() || b->text().isEmpty()) continue;
      const bool has = MnemonicOf(Utf8(b->text())).has_value();
      if (qobject_cast<const QRadioButton*>(b) != nullptr && b->group() != nullptr)
        groupHasOne[b->group()] = groupHasOne[b->group()] || has;
      else
        EXPECT_TRUE(has) << caption << ": " << Describe(b);
    }
    for (const auto& [group, has] : groupHasOne) EXPECT_TRUE(has) << caption << ": a group of option buttons";
    // Every label of a field that Tab reaches, unless the field's group carries it.
    for (const QLabel* l : page->findChildren<QLabel*>()) {
      if (l->buddy() == nullptr || (l->buddy()->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
      const auto* group = qobject_cast<const QGroupBox*>(l->buddy()->parentWidget());
      if (group != nullptr && MnemonicOf(Utf8(group->title()))) continue;
      EXPECT_TRUE(MnemonicOf(Utf8(l->text()))) << caption << ": label \"" << Utf8(l->text()) << "\"";
    }
  }
}

TEST_F(KeyboardTest, AltAndTheMnemonicFocusesTheFieldOrPressesTheButton) {
  struct Case {
    const char* page;
    Qt::Key key;
    const char* focused;  // object name of the control that takes the focus
  };
  const Case cases[] = {
      {"Verschieben", Qt::Key_X, "x"},         {"Verschieben", Qt::Key_W, "zSet"},  // through its group
      {"Rollmaterial", Qt::Key_T, "radstand"}, {"Rollmaterial", Qt::Key_N, "oldName"},
      {"Konvertieren", Qt::Key_N, "nr"},       {"Bearbeiten", Qt::Key_2, "z2"},
      {"Löschen", Qt::Key_A, "zmax"},
  };
  for (const Case& c : cases) {
    sheet_->tabs()->setCurrentWidget(sheet_->page(QString::fromUtf8(c.page)));
    sheet_->tabs()->currentWidget()->setFocus();
    Press(c.key, Qt::AltModifier);
    ASSERT_NE(Focused(), nullptr) << c.page;
    EXPECT_EQ(Focused()->objectName(), QString::fromLatin1(c.focused)) << c.page << " Alt+" << char(c.key);
  }
  // A check box is ticked by its mnemonic.
  auto* gleise = sheet_->page(QStringLiteral("Verschieben"))->findChild<QAbstractButton*>(QStringLiteral("gleise"));
  sheet_->tabs()->setCurrentWidget(sheet_->page(QStringLiteral("Verschieben")));
  sheet_->tabs()->currentWidget()->setFocus();
  Press(Qt::Key_G, Qt::AltModifier);
  // The button shows itself pressed for a moment before it is clicked.
  EXPECT_TRUE(QTest::qWaitFor([gleise] { return gleise->isChecked(); }, 2000));
  EXPECT_TRUE(h_.messages.all.empty());
}

TEST_F(KeyboardTest, ReturnInAFieldRunsUebernehmenAndElsewhereNothing) {
  CPropPage* move = sheet_->page(QStringLiteral("Verschieben"));
  sheet_->tabs()->setCurrentWidget(move);
  auto* x = move->findChild<QLineEdit*>(QStringLiteral("x"));
  auto* gleise = move->findChild<QAbstractButton*>(QStringLiteral("gleise"));
  Click(gleise);
  // On a box or a button Return does nothing; the page's operation does not run.
  for (QWidget* w : std::initializer_list<QWidget*>{gleise, move->okButton(), move->cancelButton()}) {
    w->setFocus();
    Press(Qt::Key_Return);
    Press(Qt::Key_Enter);
  }
  EXPECT_TRUE(h_.messages.all.empty());
  EXPECT_EQ(ReadBytes(layout_), original_);

  x->setFocus();
  TypeText(x, QStringLiteral("2"));
  Press(Qt::Key_Return);
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).size(), 1u) << "Return in X: ran Übernehmen";
  EXPECT_NE(ReadBytes(layout_), original_);
  EXPECT_EQ(h_.programEnds, 0) << "never OK";
  EXPECT_TRUE(sheet_->isVisible());

  // In the field of an editable list too: Rollmaterial without an operation asks for one.
  CPropPage* roll = sheet_->page(QStringLiteral("Rollmaterial"));
  sheet_->tabs()->setCurrentWidget(roll);
  roll->findChild<QComboBox*>(QStringLiteral("oldName"))->setFocus();
  h_.messages.clear();
  Press(Qt::Key_Enter);
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kChoice, "Bitte Operation auswählen!"}}));
  EXPECT_EQ(h_.programEnds, 0);
}

TEST_F(KeyboardTest, EscapeEndsTheProgramAndAsksFirstWhenAFieldWasTypedIn) {
  struct Case {
    const char* what;
    bool type, apply;
    std::deque<bool> answers;  // to "Eingaben verwerfen und beenden?"
    int questions;
    bool ends;
  };
  const Case cases[] = {
      {"nothing typed", false, false, {}, 0, true},
      {"typed, Nein", true, false, {false}, 1, false},
      {"typed, Ja", true, false, {true}, 1, true},
      {"typed and applied", true, true, {}, 0, true},
  };
  for (const Case& c : cases) {
    Open();
    h_.messages.clear();
    h_.messages.answers = c.answers;
    h_.programEnds = 0;
    WriteBytes(layout_, original_);
    CPropPage* move = sheet_->page(QStringLiteral("Verschieben"));
    sheet_->tabs()->setCurrentWidget(move);
    auto* x = move->findChild<QLineEdit*>(QStringLiteral("x"));
    x->setFocus();
    if (c.type) TypeText(x, QStringLiteral("1"));
    if (c.apply) Click(move->applyButton());
    const std::vector<uint8_t> before = ReadBytes(layout_);
    Press(Qt::Key_Escape);
    EXPECT_EQ(h_.messages.Texts(Recorded::kAsk),
              std::vector<std::string>(static_cast<size_t>(c.questions), "Eingaben verwerfen und beenden?"))
        << c.what;
    EXPECT_EQ(h_.programEnds, c.ends ? 1 : 0) << c.what;
    EXPECT_EQ(sheet_->isVisible(), !c.ends) << c.what;
    EXPECT_EQ(ReadBytes(layout_), before) << c.what << ": Escape writes nothing";
  }
}

}  // namespace
}  // namespace nahtstein::test
