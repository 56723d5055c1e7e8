/*
 * Exercises the work page from three sides: its controls right after opening, the contents of its
 * two style combos, and the file that Apply writes. Each test starts from the sample layout with
 * the page in front. The main test sets the controls by click, key and index, then runs the
 * library function with hand-filled fields on a copy of the untouched layout and compares the
 * results byte for byte. A control wired to the wrong field can thus show up even if that field is
 * not compared by itself.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_work.h"
#include "pages/edit_page.h"
#include "testkit/same_bytes.h"

namespace nahtstein::test {
namespace {

class WorkPageTest : public PageTest<CPropWork> {
 protected:
  // The base fixture supplies what the tests compare: layout_ is the file the page works on, and
  // original_ holds the bytes it began with.
  void SetUp() override {
    UseLayout(SampleLayoutBytes());
    ShowPage(QStringLiteral("Bearbeiten"));
  }

  // Empties a line edit first, so that a preset such as the "0" in "abstand" does not mix with the
  // new text. Any other widget just receives the keys.
  void Type(QWidget* w, const QString& text) const {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->clear();
    TypeText(w, text);
  }

  // Starts from original_ and not from layout_, so it gives the right reference even after Apply
  // has rewritten the layout. The check is an EXPECT because a fatal gtest assertion cannot stand
  // in a function that returns a value.
  std::vector<uint8_t> ByLibrary(const WorkFields& fields, const MarkerSpec& spec) {
    const std::filesystem::path copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyWorkPage(fields, spec, copy.string(), quiet));
    return ReadBytes(copy);
  }
};

TEST_F(WorkPageTest, IsTheLastTabAndItsControlsStartUncheckedWithTheirLabels) {
  EXPECT_EQ(sheet_->tabs()->tabText(sheet_->tabs()->count() - 1), "Bearbeiten");
  // Qt keeps the & of a keyboard shortcut in text(), so the expected labels contain it.
  const std::pair<const char*, QString> boxes[] = {
      {"rampe", "R&ampe"},
      {"parallelgleis", "&Parallelgleis"},
      {"umkehren", "&umkehren"},
      {"weichenLoeschen", QStringLiteral("Weichen &löschen")},
      {"strangUmkehren", "mar&kierten Gleisstrang umkehren"},
      {"gleise", "&Gleise"},
      {"elGleise", "&el. Gleise"},
      {"strassen", "&Strassen"},
      {"elStrassen", "el. S&trassen"},
      {"wasserwege", "&Wasserwege"},
      {"customStyle", ""},
      {"unneededSwitches", QStringLiteral("nicht ben&ötigte Weichen löschen")}};
  for (const auto& [name, text] : boxes) {
    // Fatal on purpose of the lines below, which would dereference a null pointer if the box were
    // missing.
    ASSERT_NE(Box(name), nullptr) << name;
    EXPECT_EQ(Box(name)->text(), text) << name;
    EXPECT_FALSE(Box(name)->isChecked()) << name;
    EXPECT_TRUE(Box(name)->isEnabled()) << name;
  }
  // The labels are looked up by text, so neither their order nor additional labels matter here.
  QStringList labels;
  for (QLabel* l : page_->findChildren<QLabel*>()) labels << l->text();
  for (const char* text : {"Z&1:", "Z&2:", "Ste&igung:", "%", "Abstan&d:", "2.Gleis", "&nach:", "&Marker"})
    EXPECT_TRUE(labels.contains(QString::fromLatin1(text))) << text;
  EXPECT_EQ(Edit("abstand")->text(), "0");
  EXPECT_EQ(Edit("z1")->text(), "");
  // No mode is preselected, not even "Nichts"; in the same way the marker list further down starts
  // at index -1, with no entry chosen.
  for (int mode = 0; mode < 3; ++mode) EXPECT_FALSE(page_->modeButton(mode)->isChecked());
  EXPECT_EQ(page_->modeButton(0)->text(), "Nichts");
  EXPECT_EQ(page_->modeButton(1)->text(), "gan&ze Anlage");
  EXPECT_EQ(page_->modeButton(2)->text(), "Marker benutzen");
  EXPECT_EQ(page_->markerActionList()->currentIndex(), -1);
  QStringList actions;
  for (int i = 0; i < page_->markerActionList()->count(); ++i) actions << page_->markerActionList()->itemText(i);
  EXPECT_EQ(actions, (QStringList{"Beibehalten", QStringLiteral("Löschen"), "Umwandeln"}));
  EXPECT_FALSE(page_->markerActionList()->isEditable());
  EXPECT_EQ(page_->markerButton()->text(), "Marker de&f. ");

  // "nach:" holds the demo host's style files; the free combo is empty until opened.
  QComboBox* target = page_->targetStyleCombo();
  EXPECT_TRUE(target->isEditable());
  QStringList items;
  for (int i = 0; i < target->count(); ++i) items << target->itemText(i);
  // Each entry is the style number right-aligned in four columns, a blank and the name: 8 has
  // three blanks before it, 12 has two. These blanks are part of the text that the apply test
  // later expects in the fields.
  EXPECT_EQ(items, (QStringList{"   0 Gleis", "   1 el. Gleis", "   2 Strasse", "   8 Wasserweg", "  12 Kanal"}));
  // Qt selects the first item put into an empty combo, so an empty text is not what a plain fill
  // would leave behind.
  EXPECT_EQ(target->currentText(), "");
  EXPECT_EQ(page_->customStyleCombo()->count(), 0);
  EXPECT_TRUE(page_->customStyleCombo()->isEditable());

  // An editable combo appears twice in the chain, once itself and once as its inner line edit. The
  // marker list is not editable and appears once.
  const std::vector<QWidget*> expected = {Box("rampe"),
                                          Edit("z1"),
                                          Edit("z2"),
                                          Edit("steigung"),
                                          Box("parallelgleis"),
                                          Edit("abstand"),
                                          Box("umkehren"),
                                          Box("weichenLoeschen"),
                                          Box("strangUmkehren"),
                                          Box("gleise"),
                                          Box("elGleise"),
                                          Box("strassen"),
                                          Box("elStrassen"),
                                          Box("wasserwege"),
                                          Box("customStyle"),
                                          page_->customStyleCombo(),
                                          page_->customStyleCombo()->lineEdit(),
                                          page_->targetStyleCombo(),
                                          page_->targetStyleCombo()->lineEdit(),
                                          Box("unneededSwitches"),
                                          page_->modeButton(0),
                                          page_->modeButton(1),
                                          page_->modeButton(2),
                                          page_->markerActionList(),
                                          page_->markerButton(),
                                          page_->okButton(),
                                          page_->applyButton(),
                                          page_->cancelButton()};
  EXPECT_EQ(TabChain(page_, expected.front()), expected);
}

TEST_F(WorkPageTest, OpeningTheFreeComboListsTheLayoutsStyles) {
  QComboBox* combo = page_->customStyleCombo();
  // Calling showPopup is what fills the list. The entries remain after hidePopup, which the last
  // check of this test and the apply test both rely on.
  combo->showPopup();
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  EXPECT_EQ(items, (QStringList{"000", "001", "002"}));
  combo->hidePopup();
  EXPECT_TRUE(h_.messages.all.empty());

  // On reopening, the combo goes by the path now in the state. A file that cannot be read brings a
  // warning, and the three entries from the first opening stay.
  h_.state.currentLayoutPath = (dir_ / "fehlt.anl").string();
  combo->showPopup();
  combo->hidePopup();
  ASSERT_FALSE(h_.messages.Warnings().empty());
  EXPECT_EQ(h_.messages.Warnings().back(), "Anlage " + h_.state.currentLayoutPath + " nicht OK!");
  EXPECT_EQ(combo->count(), 3);
}

TEST_F(WorkPageTest, ClickedAndTypedValuesGiveTheLibrarysBytes) {
  Click(Box("rampe"));
  Type(Edit("z1"), "0");
  Type(Edit("z2"), "1,5");  // reads as 1 m
  Click(Box("parallelgleis"));
  Type(Edit("abstand"), "-4.5");
  Click(Box("umkehren"));
  Click(Box("weichenLoeschen"));
  Click(Box("strangUmkehren"));
  Click(Box("gleise"));
  Click(Box("customStyle"));
  // The combo has no entries until its popup has been opened; without this step, index 1 below
  // would select nothing.
  page_->customStyleCombo()->showPopup();
  page_->customStyleCombo()->hidePopup();
  page_->customStyleCombo()->setCurrentIndex(1);  // "001"
  page_->targetStyleCombo()->setCurrentIndex(4);  // "  12 Kanal"
  Click(Box("unneededSwitches"));
  Click(page_->modeButton(2));
  page_->markerActionList()->setCurrentIndex(2);  // "Umwandeln"
  Click(page_->applyButton());

  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{});
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo),
            std::vector<std::string>{"Operation ausgeführt.\n5 Gleise hinzugefügt; 6 Gleise und 1 Immobilie geändert"});
  // Repeats by hand what the clicks should have produced. Texts stay as entered: "1,5" is not
  // turned into a number here, and the target style is the whole combo entry with its leading
  // blanks.
  WorkFields f;
  f.rampe = true, f.z1 = "0", f.z2 = "1,5";
  f.parallelgleis = true, f.abstand = "-4.5", f.umkehren = true, f.weichenLoeschen = true;
  f.strangUmkehren = true;
  // The one style box clicked was "gleise", which has index 0 in styleBoxes.
  f.styleBoxes[0] = true, f.customStyle = true, f.customStyleText = "001", f.targetStyleText = "  12 Kanal";
  // Mode button 2 corresponds to kStyleMarkedStrand, and entry 2 of the marker list to
  // kMarkerConvert.
  f.nichtBenoetigteWeichen = true, f.styleMode = kStyleMarkedStrand, f.markerAction = kMarkerConvert;
  const WorkFields& got = page_->fields();
  EXPECT_EQ(got.z2, f.z2);
  EXPECT_EQ(got.abstand, f.abstand);
  EXPECT_EQ(got.customStyleText, f.customStyleText);
  EXPECT_EQ(got.targetStyleText, f.targetStyleText);
  EXPECT_EQ(got.styleMode, f.styleMode);
  EXPECT_EQ(got.markerAction, f.markerAction);
  const std::vector<uint8_t> written = ReadBytes(layout_);
  // Checked before the comparison with the library, since two runs that both changed nothing would
  // be equal too.
  EXPECT_FALSE(SameBytes(written, original_));
  // The empty braces are a default MarkerSpec, which fits because this test never touches the
  // marker in the state.
  EXPECT_TRUE(SameBytes(written, ByLibrary(f, {})));

  // The values stay for the next apply; "Nichts" then leaves the styles alone.
  EXPECT_TRUE(Box("rampe")->isChecked());
  // No Apply follows this click, so fields() has to reflect the controls as they are now and not
  // as they were at the last Apply.
  Click(page_->modeButton(0));
  EXPECT_EQ(page_->fields().styleMode, kStyleNothing);
}

TEST_F(WorkPageTest, AFailingStrandShowsItsMessageAndWritesNothing) {
  // The marker is put straight into the state, without going through the marker button. Its first
  // number, 99, is the track that the warning names.
  h_.state.markerSpec = {99, 1, -1};
  Click(Box("strangUmkehren"));
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{"Gleis Nr. 99 nicht gefunden!\n"});
  EXPECT_TRUE(h_.messages.Texts(Recorded::kInfo).empty());
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), original_));
}

}  // namespace
}  // namespace nahtstein::test
