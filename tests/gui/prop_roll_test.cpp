/*
 * Operates the rolling stock page through its radio buttons, fields and buttons, and checks which
 * controls each mode enables, how values are filled in from the layout or a file, and what is
 * written. Successful changes are compared byte for byte with ApplyRollPage run on a copy of the
 * original layout, given the same RollFields. Refused or read-only actions must leave the layout
 * file as it was. Two further tests look at geometry only: units beside their fields, and labels
 * that do not cover each other.
 */
#include "gui/prop_roll.h"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "document/anlage_doc.h"
#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "pages/roll_page.h"
#include "support/text.h"

namespace nahtstein::test {
namespace {

// A radio button reacts only inside the area its style reports, which can be narrower than the
// widget, so the centre of the widget might miss it. The text is set by hand because initFrom
// fills in only the general widget state, and the area depends on the text. A failed ASSERT leaves
// only this helper, not the calling test.
void ClickRadio(QRadioButton* button) {
  ASSERT_NE(button, nullptr);
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QRect rect = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The real page in the sheet, on a copy of the demo layout (with its train to turn).
class RollPageTest : public PageTest<CPropRoll> {
 protected:
  void SetUp() override {
    UseLayout(SampleLayoutBytes());
    ShowPage(QStringLiteral("Rollmaterial"));
  }

  // Without a template argument this looks for a line edit. It uses EXPECT because ASSERT cannot
  // be used in a function that returns a value; a missing widget is therefore reported and still
  // returned as null.
  template <class W = QLineEdit>
  W* Find(const char* name) const {
    W* w = page_->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Replaces the old content, so an empty text simply leaves the field empty.
  void Type(const char* name, const QString& text) const {
    QLineEdit* edit = Find(name);
    edit->clear();
    TypeText(edit, text);
  }
  void TypeCombo(QComboBox* combo, const QString& text) const {
    combo->lineEdit()->clear();
    TypeText(combo->lineEdit(), text);
  }
  // Works from original_, so it can be called after the page has already rewritten layout_. If the
  // library refuses, its first message is shown with the failure.
  std::vector<uint8_t> ByLibrary(const RollFields& fields) {
    const std::filesystem::path copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyRollPage(fields, copy.string(), quiet)) << (quiet.all.empty() ? "" : quiet.all[0].text);
    return ReadBytes(copy);
  }
};

TEST_F(RollPageTest, RadioButtonsEnableTheirControls) {
  EXPECT_EQ(sheet_->tabs()->indexOf(page_), 1);
  // The order here is that of the columns in Row::enabled below; both are read with the same index
  // and must be changed together.
  QWidget* controls[] = {page_->oldNameCombo(), Find("newName"), page_->oldRolFileCombo(), Find("newRolFile"),
                         Find<QPushButton>("durchsuchen")};
  for (QWidget* w : controls) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  for (RollMode m :
       {RollMode::kChangeOne, RollMode::kDeleteOne, RollMode::kChangeAll, RollMode::kDeleteAll, RollMode::kTurn})
    EXPECT_FALSE(page_->modeButton(m)->isChecked());

  struct Row {
    const char* button;
    QString text;
    bool enabled[5];  // old name, new name, old file, new file, browse
  };
  const Row table[] = {
      {"aendern", QStringLiteral("Rollmat. &ändern"), {true, true, false, true, true}},
      {"loeschen", QStringLiteral("Rollmat. l&öschen"), {true, false, false, false, false}},
      {"alleAendern", QStringLiteral("Alle ändern"), {false, false, true, true, true}},
      {"alleLoeschen", QStringLiteral("Alle löschen"), {false, false, true, false, false}},
      {"drehen", QStringLiteral("Rollmat. drehen"), {true, false, false, false, false}},
  };
  // The rows run one after another without a reset, so a mode must also switch back on what the
  // previous one switched off. For example, "loeschen" disables the new file and the browse
  // button, and "alleAendern" right after it must enable them again.
  for (const Row& row : table) {
    auto* radio = Find<QRadioButton>(row.button);
    EXPECT_EQ(radio->text(), row.text);
    ClickRadio(radio);
    EXPECT_TRUE(radio->isChecked()) << row.button;
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(controls[i]->isEnabled(), row.enabled[i])
          << row.button << " " << controls[i]->objectName().toStdString();
    for (const char* always : {"radstand", "reibung", "ausAnlDatei", "ausRolDatei"})
      EXPECT_TRUE(page_->findChild<QWidget*>(QString::fromLatin1(always))->isEnabled()) << always;
  }
}

TEST_F(RollPageTest, TheLengthsShowTheirUnitBesideTheField) {
  // Radstand and the overhangs are in the layout's units, centimetres; the other values
  // have no unit the layout states.
  for (const char* name : {"radstand", "ueberhangVorne", "ueberhangHinten"}) {
    const QLineEdit* field = Find(name);
    const auto* unit = page_->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Einheit"));
    ASSERT_NE(unit, nullptr) << name;
    EXPECT_EQ(unit->text(), QStringLiteral("cm")) << name;
    // geometry() is relative to the parent widget, so these comparisons mean something only while
    // field and label share one parent.
    EXPECT_GE(unit->geometry().left(), field->geometry().right()) << name;
    // Two vertical ranges overlap when each begins above the end of the other; exact alignment is
    // not demanded.
    EXPECT_TRUE(unit->geometry().top() < field->geometry().bottom() &&
                field->geometry().top() < unit->geometry().bottom())
        << name << ": in the field's row";
  }
  for (const char* name : {"masse", "antrieb", "bremskraft", "reibung"})
    EXPECT_EQ(page_->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Einheit")), nullptr) << name;
}

TEST_F(RollPageTest, ClickedChangeWritesWhatThePageFunctionWrites) {
  page_->oldNameCombo()->showPopup();  // fills the list from the layout, sorted
  QStringList names;
  for (int i = 0; i < page_->oldNameCombo()->count(); ++i) names << page_->oldNameCombo()->itemText(i);
  EXPECT_EQ(names, (QStringList{"BR 50", "ET 420", QStringLiteral("Güterwagen"), QStringLiteral("Güterwagen_2"),
                                "Personenwagen", "V 100"}));
  page_->oldNameCombo()->hidePopup();
  TypeCombo(page_->oldNameCombo(), "V 100");

  // Fetches the values of the vehicle named in the old name field. They stay in the fields and are
  // applied along with the two typed below, which is why f lists them all.
  Click(Find<QPushButton>("ausAnlDatei"));
  EXPECT_EQ(Find("radstand")->text(), "900");
  EXPECT_EQ(Find("antrieb")->text(), "3000");
  EXPECT_EQ(Find("newRolFile")->text(), "Diesel\\V100.rol");
  EXPECT_EQ(page_->oldRolFileCombo()->currentText(), "Diesel\\V100.rol");

  ClickRadio(Find<QRadioButton>("aendern"));
  Type("newName", QStringLiteral("V 100 Süd"));
  Type("masse", "75");
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kInfo, "Operation ausgeführt.\n1 Fahrzeug geändert"}}));

  RollFields f;
  f.mode = RollMode::kChangeOne;
  f.oldName = "V 100";
  // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part of
  // the escape \xFC.
  f.newName =
      "V 100 S\xFC"
      "d";
  f.oldRolFile = f.newRolFile = "Diesel\\V100.rol";
  f.wheelbase = "900", f.overhangFront = "150", f.overhangRear = "150", f.mass = "75";
  f.driveForce = "3000", f.brakeForce = "75", f.friction = "0";
  EXPECT_EQ(page_->fields(), f);
  EXPECT_EQ(ReadBytes(layout_), ByLibrary(f));
}

// "Alle ändern" with only "Masse:" typed: every other value of both wagons stays as it was,
// as the hint beside the fields says; the page starts with the value fields empty.
TEST_F(RollPageTest, EmptyValueFieldsKeepEachVehiclesOwnValues) {
  EXPECT_EQ(Find<QLabel>("leerHinweis")->text(), QStringLiteral("leer = unverändert"));
  for (const char* name : {"radstand", "ueberhangVorne", "masse", "reibung"}) EXPECT_EQ(Find(name)->text(), "") << name;
  ClickRadio(Find<QRadioButton>("alleAendern"));
  // Typed in lower case, while the layout is searched below for "Wagen\Gueterwagen.rol": the match
  // ignores case.
  TypeCombo(page_->oldRolFileCombo(), "wagen\\gueterwagen.rol");
  // The blanks around the number are kept in the field's text, as f.mass shows, but the value
  // stored is plain 40.
  Type("masse", " 40 ");
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kInfo, "Operation ausgeführt.\n2 Fahrzeuge geändert"}}));

  AnlageDoc before, after;
  RecordingMessages quiet;
  const std::filesystem::path copy = dir_ / "vorher.anl";
  // The page has already rewritten layout_, so the earlier state is loaded from a fresh copy of
  // the original bytes.
  WriteBytes(copy, original_);
  ASSERT_TRUE(before.Load(copy, quiet));
  ASSERT_TRUE(after.Load(layout_, quiet));
  int wagons = 0;
  for (size_t i = 0; i < after.rolls.size(); ++i) {
    // Pairing by index relies on the change leaving the number and order of vehicles alone.
    const RollRec& a = after.rolls[i];
    const RollRec& b = before.rolls[i];
    if (!EqualsIgnoreAsciiCase(a.rolFile, "Wagen\\Gueterwagen.rol")) continue;
    ++wagons;
    EXPECT_EQ(a.mass, 40);
    EXPECT_EQ(a.wheelbase, b.wheelbase);
    EXPECT_EQ(a.overhangFront, b.overhangFront);
    EXPECT_EQ(a.overhangRear, b.overhangRear);
    EXPECT_EQ(a.driveForce, b.driveForce);
    EXPECT_EQ(a.brakeForce, b.brakeForce);
    EXPECT_EQ(a.friction, b.friction);
    // If the old wheelbase were 0, a field wrongly overwritten with 0 would go unnoticed above.
    EXPECT_NE(b.wheelbase, 0.0f);
  }
  // Without this count the loop would also pass if no vehicle matched.
  EXPECT_EQ(wagons, 2);
  RollFields f;
  f.mode = RollMode::kChangeAll;
  f.oldRolFile = "wagen\\gueterwagen.rol";
  f.mass = " 40 ";
  EXPECT_EQ(ReadBytes(layout_), ByLibrary(f));
}

TEST_F(RollPageTest, ClickedTurnWritesWhatThePageFunctionWrites) {
  ClickRadio(Find<QRadioButton>("drehen"));
  TypeCombo(page_->oldNameCombo(), "V 100");
  Click(page_->okButton());
  EXPECT_EQ(h_.programEnds, 1);
  RollFields f;
  f.mode = RollMode::kTurn;
  f.oldName = "V 100";
  EXPECT_EQ(ReadBytes(layout_), ByLibrary(f));
  // Shows that the turn really changed something, since equality with the library alone would not.
  EXPECT_NE(ReadBytes(layout_), original_);
}

TEST_F(RollPageTest, RefusalsWriteNothing) {
  // No mode is selected yet, which is reported as a Choice message and not as a warning.
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kChoice, "Bitte Operation auswählen!"}}));

  h_.messages.clear();
  ClickRadio(Find<QRadioButton>("aendern"));
  TypeCombo(page_->oldNameCombo(), "V 100");
  // One below the range would do as well; the upper limit 2147483647 is the largest signed 32-bit
  // number.
  Type("masse", "-75");
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.Warnings(),
            std::vector<std::string>{"Das Feld „Masse“ braucht eine ganze Zahl von 0 bis 2147483647."});

  h_.messages.clear();
  // Valid again, so the single warning that follows can only concern the name, whose arrow does
  // not exist in Windows-1252.
  Type("masse", "75");
  Type("newName", QStringLiteral("V 100→"));
  Click(page_->applyButton());
  ASSERT_EQ(h_.messages.Warnings().size(), 1u);
  EXPECT_NE(h_.messages.Warnings()[0].find("„neu (Name)“"), std::string::npos) << h_.messages.Warnings()[0];

  h_.messages.clear();
  // An unusual value on purpose: it must still stand after the failed read, which shows that the
  // value fields are not touched on an error.
  Type("masse", "-75");
  Type("newName", "");
  // Without a file text the path names the Rollmaterial folder, which cannot be read.
  Click(Find<QPushButton>("ausRolDatei"));
  ASSERT_EQ(h_.messages.Warnings().size(), 1u);
  EXPECT_TRUE(h_.messages.Warnings()[0].ends_with(" kann nicht geöffnet werden: das ist ein Ordner.\n"))
      << h_.messages.Warnings()[0];
  EXPECT_EQ(Find("masse")->text(), "-75");
  // One check at the end covers every refusal above, as any write would have changed the file.
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(RollPageTest, ValuesFromTheRolFileFillTheValueFields) {
  ClickRadio(Find<QRadioButton>("aendern"));
  Type("newRolFile", "dampf\\br50.ROL");
  Click(Find<QPushButton>("ausRolDatei"));
  EXPECT_TRUE(h_.messages.all.empty());
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"radstand", "1250"}, {"ueberhangVorne", "175"}, {"ueberhangHinten", "160"}, {"masse", "100"},
      {"antrieb", "5000"},  {"bremskraft", "250"},     {"reibung", "20"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(Find(name)->text(), text) << name;
  // Reading the values leaves the path exactly as typed, including its capitals, and the layout
  // file is not involved.
  EXPECT_EQ(Find("newRolFile")->text(), "dampf\\br50.ROL");
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(RollPageTest, BrowsingKeepsOnlyTheFileName) {
  ClickRadio(Find<QRadioButton>("alleAendern"));
  // The first request gets a path, the second gets nullopt, which stands for a cancelled dialog.
  h_.files.answers = {std::string("/irgendwo/Loks/V 200.rol"), std::nullopt};
  Click(Find<QPushButton>("durchsuchen"));
  EXPECT_EQ(Find("newRolFile")->text(), "V 200.rol");
  ASSERT_EQ(h_.files.requests.size(), 1u);
  // The reference points into the list of requests, so it is read before the second click can add
  // another entry and move the elements.
  const OpenFileRequest& r = h_.files.requests[0];
  EXPECT_TRUE(r.initialPath.ends_with("Rollmaterial/*.rol")) << r.initialPath;
  EXPECT_EQ(r.defaultSuffix, "rol");
  EXPECT_EQ(r.nameFilters, (QStringList{"Rollmaterial (*.rol)", "Alle Dateien (*)"}));
  Click(Find<QPushButton>("durchsuchen"));  // cancelled: the field stays
  EXPECT_EQ(Find("newRolFile")->text(), "V 200.rol");
  EXPECT_TRUE(h_.messages.all.empty());
}

// The hints and units beside the value fields each have a place of their own: none is drawn
// over another.
TEST_F(RollPageTest, NoTwoLabelsOfThePageOverlap) {
  page_->resize(700, 450);
  page_->show();
  // Lets pending layout and show events run, as positions read before that may not be final.
  QApplication::processEvents();
  std::vector<std::pair<QString, QRect>> shown;
  for (QLabel* label : page_->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    // Takes the space the text needs rather than the label's own rectangle, which may be larger or
    // smaller. Mapping to the page makes labels with different parents comparable.
    const QRect text(label->mapTo(page_, QPoint(0, 0)), label->fontMetrics().size(0, label->text()));
    for (const auto& [other, rect] : shown)
      EXPECT_FALSE(text.intersects(rect)) << label->text().toStdString() << " / " << other.toStdString();
    // Added only after the comparison, so a label is never tested against itself and each pair is
    // looked at once.
    shown.emplace_back(label->text(), text);
  }
}

}  // namespace
}  // namespace nahtstein::test
