/*
 * Checks the message boxes first as objects that are built but not run, then as modal dialogs
 * shown by QtMessages. Warn and Ask block until their box is closed, so those tests register a
 * callback through WhenModalOpens beforehand. The callback inspects the box, copies what it sees
 * into locals and then answers it; the checks after the blocking call work on these copies.
 * Diagnostic text opens no box and goes to standard output.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/qt_messages.h"

namespace nahtstein::test {
namespace {

TEST(QtMessagesTest, BoxesCarryCaptionIconAndOneOk) {
  struct Case {
    BoxKind kind;
    QMessageBox::Icon icon;
  };
  // Of the three kinds, just the warning carries an icon; caption, text and button are the same
  // for all.
  for (const Case& c : {Case{BoxKind::kWarning, QMessageBox::Warning}, Case{BoxKind::kInformation, QMessageBox::NoIcon},
                        Case{BoxKind::kChoice, QMessageBox::NoIcon}}) {
    auto box = MakeMessageBox(c.kind, "Operation ausgeführt.", nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("UBEK-Anlagennahtstein"));
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->text(), QStringLiteral("Operation ausgeführt."));
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
    // The single button is both default and escape button, so Enter and Escape both close the box.
    EXPECT_EQ(box->defaultButton(), box->buttons()[0]);
    EXPECT_EQ(box->escapeButton(), box->buttons()[0]);
  }
}

TEST(QtMessagesTest, ShortBoxesAreWideEnoughForTheWholeCaption) {
  // "OK" is much shorter than the caption, so a box sized by its text alone would cut the title
  // off.
  for (const char* text : {"OK", "Operation ausgeführt."}) {
    auto box = MakeMessageBox(BoxKind::kInformation, text, nullptr);
    box->show();
    // The width is read once the window is really on screen, after the layout has had its say.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    EXPECT_GE(box->width(), MessageBoxMinimumWidth(QStringLiteral("UBEK-Anlagennahtstein"), box->font())) << text;
    box->close();
  }
}

TEST(QtMessagesTest, TextLosesOneTrailingNewlineAndStaysPlain) {
  struct Case {
    const char* in;
    QString shown;
  };
  // Exactly one newline is removed: "zwei\n\n" keeps the first of its two. A text without one, and
  // the empty text, pass unchanged, and so does the double blank inside a line.
  for (const Case& c : {Case{"x.anl kann nicht geöffnet werden: Datei nicht gefunden.\n",
                             "x.anl kann nicht geöffnet werden: Datei nicht gefunden."},
                        Case{"zwei\n\n", "zwei\n"}, Case{"Anlage  nicht OK!", "Anlage  nicht OK!"}, Case{"", ""}}) {
    EXPECT_EQ(MakeMessageBox(BoxKind::kWarning, c.in, nullptr)->text(), c.shown) << c.in;
  }
  // By default QMessageBox guesses whether a text is rich text. With that guess the tags and the
  // entity would be interpreted, not shown as they stand.
  auto box = MakeMessageBox(BoxKind::kInformation, "<b>Br&uuml;cke</b>", nullptr);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), QStringLiteral("<b>Br&uuml;cke</b>"));
}

TEST(QtMessagesTest, QuestionOffersJaAndNeinWithNeinPreselected) {
  auto box = MakeQuestionBox("Alle 5 Immobilien löschen?\n", nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("UBEK-Anlagennahtstein"));
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  EXPECT_EQ(box->text(), QStringLiteral("Alle 5 Immobilien löschen?"));
  ASSERT_EQ(box->buttons().size(), 2);
  QStringList texts;
  // The order of buttons() is not something to rely on, so the texts are sorted before they are
  // compared.
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"&Ja", "&Nein"}));
  EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&Nein"));
  EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("&Nein"));

  // "Ja" gives yes; Enter on the preselected button and Escape give no.
  QtMessages messages;
  struct Case {
    std::function<void(QMessageBox*)> answer;
    bool yes;
  };
  const Case cases[] = {
      {[](QMessageBox* b) {
         // The button is picked by its text, shortcut mark included, for the same reason: its
         // position in the list is not fixed.
         for (QAbstractButton* button : b->buttons())
           if (button->text() == QStringLiteral("&Ja")) QTest::mouseClick(button, Qt::LeftButton);
       },
       true},
      {[](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, false},
      {[](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
  };
  for (const Case& c : cases) {
    QString shown;
    WhenModalOpens([&](QWidget* modal) {
      auto* asked = qobject_cast<QMessageBox*>(modal);
      // A failed ASSERT returns from the function it stands in, here the lambda, and not from the
      // test.
      ASSERT_NE(asked, nullptr);
      shown = asked->text();
      c.answer(asked);
    });
    EXPECT_EQ(messages.Ask("Alle 5 Immobilien löschen?"), c.yes);
    EXPECT_EQ(shown, QStringLiteral("Alle 5 Immobilien löschen?"));
  }
}

TEST(QtMessagesTest, WarnWaitsForOkUnderTheArrowCursor) {
  QtMessages messages;
  // Override cursors form a stack in Qt. While the box is open the shape must be an arrow, and
  // afterwards the wait cursor set here must be on top again.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // No cursor shape has the value -1, so the check below fails if the callback never ran.
  int shownShape = -1;
  QString shownText;
  WhenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    shownShape = QApplication::overrideCursor()->shape();
    QTest::mouseClick(box->buttons()[0], Qt::LeftButton);
  });
  messages.Warn("x.anl kann nicht geöffnet werden: Datei nicht gefunden.\n");
  EXPECT_EQ(shownText, QStringLiteral("x.anl kann nicht geöffnet werden: Datei nicht gefunden."));
  EXPECT_EQ(shownShape, Qt::ArrowCursor);
  // overrideCursor() is null when the stack is empty; a cursor removed once too often is reported
  // here before the next line dereferences it.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The cursor stack belongs to the whole application, so the test takes its own entry off again.
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtMessagesTest, QuestionIsYesOnlyForJa) {
  // Return, Escape and the close box keep what the user has; only "Ja" gives it up.
  struct Case {
    const char* how;
    std::function<void(QMessageBox*)> answer;
    bool yes;
  };
  // A missing button is reported, but another one is still returned, so that the box gets its
  // click and Ask can come back.
  const auto button = [](QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
      if (b->text() == text) return b;
    ADD_FAILURE() << text.toStdString();
    return box->buttons()[0];
  };
  // Closing the window counts as the escape button in a QMessageBox, and that is "Nein", so the
  // last row gives no.
  const Case cases[] = {
      {"Ja", [&](QMessageBox* box) { QTest::mouseClick(button(box, QStringLiteral("&Ja")), Qt::LeftButton); }, true},
      {"Nein", [&](QMessageBox* box) { QTest::mouseClick(button(box, QStringLiteral("&Nein")), Qt::LeftButton); },
       false},
      {"Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
      {"close box", [](QMessageBox* box) { box->close(); }, false},
  };
  for (const Case& c : cases) {
    QtMessages messages;
    QString shownText, caption;
    // Starts with a value other than the expected one, so a callback that did not run cannot pass
    // the icon check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shownText = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      c.answer(box);
    });
    EXPECT_EQ(messages.Ask("Eingaben verwerfen und beenden?"), c.yes) << c.how;
    EXPECT_EQ(shownText, QStringLiteral("Eingaben verwerfen und beenden?")) << c.how;
    EXPECT_EQ(caption, QStringLiteral("UBEK-Anlagennahtstein")) << c.how;
    EXPECT_EQ(icon, QMessageBox::Question) << c.how;
  }
}

TEST(QtMessagesTest, BoxOpensCentredOnTheWindowAndTakesTheFocus) {
  // The window is not the active one (as when the operation ran while the user looked
  // elsewhere): the box still belongs to it.
  SheetHarness h;
  CMainSheet sheet(h.context());
  sheet.setGeometry(40, 60, 900, 700);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  QWidget other;
  // The two windows lie far apart: the sheet's centre is near (490, 410), this one's near (1300,
  // 550). A box centred on the wrong window misses the tolerance below by hundreds of pixels.
  other.setGeometry(1200, 500, 200, 100);
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(nullptr);

  QtMessages messages;
  messages.SetWindow(&sheet);
  QPoint boxCentre, sheetCentre = sheet.frameGeometry().center();
  // Both pointers are compared after Warn returns but not dereferenced, since the box they belong
  // to may no longer exist.
  QWidget* focused = nullptr;
  QAbstractButton* ok = nullptr;
  WhenModalOpens([&](QWidget* modal) {
    // Lets the event loop run for a moment, so that position and focus have settled before they
    // are read.
    QTest::qWait(50);
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    boxCentre = box->frameGeometry().center();
    focused = QApplication::focusWidget();
    ok = box->buttons()[0];
    QTest::keyClick(box, Qt::Key_Return);
  });
  messages.Warn("Gleis Nr. 4 fehlerhaft!\n");
  // The Manhattan length adds the two offsets: 2 across and 2 down still passes, 3 and 2 does not.
  EXPECT_LE((boxCentre - sheetCentre).manhattanLength(), 4) << boxCentre.x() << "," << boxCentre.y();
  EXPECT_EQ(focused, ok);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtMessagesTest, DiagnosticLinesGoToStandardOutputAsTheyAre) {
  QtMessages messages;
  ::testing::internal::CaptureStdout();
  // Each text brings its own newline. None is added and none removed, unlike the boxes, which drop
  // one at the end.
  messages.Diagnostic("I: 3 S: 4\n");
  messages.Diagnostic("I: 1.000000 S: 2.000000 Diff: 1.000000e+00\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "I: 3 S: 4\nI: 1.000000 S: 2.000000 Diff: 1.000000e+00\n");
}

}  // namespace
}  // namespace nahtstein::test
