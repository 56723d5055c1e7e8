/*
 * Checks the marker dialog, which is opened from the Löschen page and edits the marker spec held
 * in the harness state. The tests work its list and edits with keys and compare the spec after
 * each change, since the dialog stores at once and has no apply step. The spec reads as start
 * number, direction and end number, with -1 for an end that is not given. One dialog serves the
 * whole sheet and takes its contents from the spec only when it is first shown, so a test must set
 * the spec before the first press.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/marker_dlg.h"
#include "gui/prop_del.h"
#include "operations/strand.h"

namespace nahtstein::test {
namespace {

// Works on the Löschen page only because that page has a button for the dialog; the deletion
// itself is not run here.
class MarkerDlgTest : public PageTest<CPropDel> {
 protected:
  void Open() { ShowPage(QStringLiteral("Löschen")); }
  // Presses "Marker def." on the Löschen page.
  CMarkerDlg* Press() {
    // The dialog is looked up as a child of the sheet, not of the page, which is what lets the
    // other pages share it. A missing dialog is reported here but still returned as null, so
    // callers assert again before they use it.
    Click(page_->markerButton());
    auto* dialog = sheet_->findChild<CMarkerDlg*>();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Chooses a list item with the keyboard, as a user can.
  static void Choose(CMarkerDlg* d, int index) {
    // Home first gives a known starting point, so index 2 takes two Down keys whatever was chosen
    // before. The list passes through each entry on the way, and the dialog reacts to each of
    // them; only the final state is compared.
    QTest::keyClick(d->modeCombo(), Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(d->modeCombo(), Qt::Key_Down);
    ASSERT_EQ(d->modeCombo()->currentIndex(), index);
  }
  // TypeText adds to what is there, so the old text is removed first. With an empty text this
  // simply leaves the edit empty.
  static void Retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    TypeText(edit, text);
  }
};

TEST_F(MarkerDlgTest, FirstPressCreatesItFromTheSpecAndLaterPressesShowTheSameOne) {
  // Set before the first press, as it is the only one that reads the spec into the controls.
  h_.state.markerSpec = {7, 2, 9};
  Open();
  EXPECT_EQ(sheet_->findChild<CMarkerDlg*>(), nullptr);
  CMarkerDlg* d = Press();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Marker definieren"));
  QStringList labels;
  for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
  EXPECT_EQ(labels, (QStringList{"Start:", "Ende:"}));
  QStringList items;
  for (int i = 0; i < d->modeCombo()->count(); ++i) items << d->modeCombo()->itemText(i);
  EXPECT_EQ(items, (QStringList{"aus Anlage", "nur ein Gleis", QStringLiteral("+ (vorwärts)"),
                                QStringLiteral("-  (rückwärts)")}));
  EXPECT_EQ(d->closeButton()->text(), "Beenden");
  EXPECT_TRUE(d->closeButton()->isDefault());
  EXPECT_EQ(d->resetButton()->text(), "Reset");

  // Direction 2 in the spec selects entry 3, the backward one; direction 1 selects entry 2, as the
  // reset test shows.
  EXPECT_EQ(d->modeCombo()->currentIndex(), 3);
  EXPECT_EQ(d->startEdit()->text(), "7");
  EXPECT_EQ(d->endEdit()->text(), "9");
  EXPECT_TRUE(d->startEdit()->isEnabled());
  EXPECT_TRUE(d->endEdit()->isEnabled());
  // Filling the controls sends change signals too, and these must not damage the spec they are
  // filled from.
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{7, 2, 9}));

  // Stored while typing, so closing the dialog has nothing left to save.
  Retype(d->endEdit(), "11");
  Click(d->closeButton());
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{7, 2, 11}));
  h_.state.markerSpec = {};  // only the first showing fills the controls
  EXPECT_EQ(Press(), d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->endEdit()->text(), "11");
  EXPECT_EQ(sheet_->findChildren<CMarkerDlg*>().size(), 1);
  // Every page of the sheet gets this one dialog.
  EXPECT_EQ(CMarkerDlg::ShowShared(sheet_->page("Verschieben"), h_.state.markerSpec), d);
  EXPECT_EQ(h_.messages.all.size(), 0u);
}

TEST_F(MarkerDlgTest, EveryChangeStoresAtOnceAndTheEditsFollowTheList) {
  Open();
  CMarkerDlg* d = Press();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->modeCombo()->currentIndex(), 0);
  EXPECT_FALSE(d->startEdit()->isEnabled());
  EXPECT_FALSE(d->endEdit()->isEnabled());

  Choose(d, 2);
  EXPECT_TRUE(d->startEdit()->isEnabled());
  EXPECT_TRUE(d->endEdit()->isEnabled());
  EXPECT_EQ(h_.state.markerSpec, MarkerSpec{});  // no start text yet
  TypeText(d->startEdit(), "1");
  // Choosing entry 2 alone stored nothing; the first digit completes the spec. The empty end edit
  // becomes -1.
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{1, 1, -1}));
  // Added behind the 1 already there, which makes the start 12.
  TypeText(d->startEdit(), "2");
  TypeText(d->endEdit(), "20");
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{12, 1, 20}));

  Choose(d, 0);
  EXPECT_FALSE(d->startEdit()->isEnabled());
  EXPECT_FALSE(d->endEdit()->isEnabled());
  EXPECT_EQ(h_.state.markerSpec, MarkerSpec{});
  Choose(d, 2);  // the unchanged texts count again
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{12, 1, 20}));
  Choose(d, 1);
  EXPECT_TRUE(d->startEdit()->isEnabled());
  EXPECT_FALSE(d->endEdit()->isEnabled());
  // With a single track the end equals the start: 12 to 12. The end edit is disabled but keeps its
  // text 20, which counts again as soon as entry 3 is chosen below.
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{12, 1, 12}));
  Choose(d, 3);
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{12, 2, 20}));

  Retype(d->startEdit(), "");
  // Without a start the whole spec falls back to its default, although a direction and the end 20
  // are still in the dialog.
  EXPECT_EQ(h_.state.markerSpec, MarkerSpec{});
  TypeText(d->startEdit(), "5");
  Retype(d->endEdit(), "");
  EXPECT_EQ(h_.state.markerSpec, (MarkerSpec{5, 2, -1}));
}

TEST_F(MarkerDlgTest, ResetEmptiesTheDialogAndTheSpec) {
  // Starts from a filled spec, so that Reset has something to clear in the list, the edits and the
  // state.
  h_.state.markerSpec = {7, 1, -1};
  Open();
  CMarkerDlg* d = Press();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->modeCombo()->currentIndex(), 2);
  Click(d->resetButton());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->modeCombo()->currentIndex(), 0);
  EXPECT_TRUE(d->startEdit()->text().isEmpty());
  EXPECT_TRUE(d->endEdit()->text().isEmpty());
  EXPECT_FALSE(d->startEdit()->isEnabled());
  EXPECT_FALSE(d->endEdit()->isEnabled());
  EXPECT_EQ(h_.state.markerSpec, MarkerSpec{});
}

}  // namespace
}  // namespace nahtstein::test
