/*
 * Tests the deletion page by clicking through it on a small layout of known coordinates and
 * reading the layout file afterwards. Two kinds of check work together: the file must equal, byte
 * for byte, what the library function writes into a separate copy, and the remaining element
 * numbers must be those worked out by hand from the coordinates. Tests that apply twice write the
 * original bytes back in between, as the first run has already changed the file. Failing input
 * must leave the file untouched and produce a warning.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "document/anlage_doc.h"
#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/marker_dlg.h"
#include "gui/prop_del.h"
#include "operations/strand.h"
#include "pages/delete_page.h"
#include "testkit/layout_builder.h"

namespace nahtstein::test {
namespace {

// Marker 1 -> 2 (x 0..1000) -> 3 (x 1000..2001) -> marker 4; a placed model at x 500.
std::vector<uint8_t> Layout() {
  // The coordinates are chosen for a box from 0 to 1000: element 2 and the model lie inside,
  // element 4 lies outside, and 1 and 3 reach across a boundary. That gives the inside and outside
  // modes different results.
  LayoutSpec s;
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec a = MakeTrack(2, 1, {0, 0, 0}, {1000, 0, 0});
  GleisRec b = MakeTrack(3, 1, {1000, 0, 0}, {2001, 0, 0});
  GleisRec m2 = MakeMarker(4, 2, {2001, 0, 0}, {2101, 0, 0});
  // End 2 of one element is joined to end 1 of the next, so the strand can be walked from marker 1
  // to marker 4 without a gap.
  Connect(m1, 2, a, 1);
  Connect(a, 2, b, 1);
  Connect(b, 2, m2, 1);
  s.tracks = {m1, a, b, m2};
  s.immos = {MakeImmo(1, "..\\Haus", {500, 0, 0})};
  return BuildLayout(s);
}

class DeletePageTest : public PageTest<CPropDel> {
 protected:
  void SetUp() override {
    UseLayout(Layout());
    ShowPage(QStringLiteral("Löschen"));
  }

  // Starts from original_ and not from the layout file, so it may be called after the page has
  // already changed that file. Its messages go to a recorder of its own and do not mix with those
  // the tests check.
  std::vector<uint8_t> DeletedByLibrary(const DeleteFields& fields, const MarkerSpec& spec) {
    const std::filesystem::path copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyDeletePage(fields, spec, copy.string(), quiet));
    return ReadBytes(copy);
  }
  // Reads the saved file again rather than asking the page, so the numbers are those that really
  // reached the disk.
  std::vector<uint16_t> TrackIds() {
    RecordingMessages quiet;
    AnlageDoc doc;
    EXPECT_TRUE(doc.Load(layout_, quiet));
    std::vector<uint16_t> ids;
    for (const GleisRec& t : doc.tracks) ids.push_back(t.id);
    return ids;
  }
};

TEST_F(DeletePageTest, ControlsStartEmptyAndFollowTheirTabOrder) {
  const QStringList tabs = [&] {
    QStringList t;
    for (int i = 0; i < sheet_->tabs()->count(); ++i) t << sheet_->tabs()->tabText(i);
    return t;
  }();
  EXPECT_LT(tabs.indexOf("Verschieben"), tabs.indexOf(QStringLiteral("Löschen")));

  const std::pair<const char*, QString> boxes[] = {{"immobilien", "&Immobilien"},
                                                   {"gleise", "&Gleise"},
                                                   {"rollmaterial", "Rollma&terial"},
                                                   {"gleisstrang", QStringLiteral("markierten Gleisstrang &löschen")}};
  for (const auto& [name, text] : boxes) {
    ASSERT_NE(Box(name), nullptr) << name;
    EXPECT_EQ(Box(name)->text(), text);
    EXPECT_FALSE(Box(name)->isChecked()) << name;
  }
  // The picture labels carry no text and are skipped here; they are looked up by name below.
  QStringList labels;
  for (QLabel* l : page_->findChildren<QLabel*>())
    if (!l->text().isEmpty()) labels << l->text();
  EXPECT_EQ(labels, (QStringList{"Xmi&n", "&Ymin", "&Zmin", "&Xmax", "Y&max", "Zm&ax"}));
  for (const char* name : {"insidePicture", "outsidePicture"}) {
    auto* picture = page_->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_FALSE(picture->pixmap().isNull()) << name;
  }
  EXPECT_EQ(page_->insideButton()->text(), QStringLiteral("a&usgewählten Bereich löschen"));
  EXPECT_EQ(page_->outsideButton()->text(), QStringLiteral("ausgewählten Bereich &stehen lassen\nRest löschen"));
  EXPECT_FALSE(page_->insideButton()->isChecked());
  EXPECT_FALSE(page_->outsideButton()->isChecked());
  // Neither radio button is checked at the start, yet the fields already say inside. That mode
  // therefore applies until the user picks one.
  EXPECT_TRUE(page_->fields().inside);
  EXPECT_EQ(page_->markerButton()->text(), "Marker &def.");

  const std::vector<QWidget*> expected = {
      Box("immobilien"),     Box("gleise"),         Box("rollmaterial"),    Edit("xmin"),
      Edit("ymin"),          Edit("zmin"),          Edit("xmax"),           Edit("ymax"),
      Edit("zmax"),          page_->insideButton(), page_->outsideButton(), Box("gleisstrang"),
      page_->markerButton(), page_->okButton(),     page_->applyButton(),   page_->cancelButton()};
  EXPECT_EQ(TabChain(page_, expected.front()), expected);
}

// Clicks a radio button on its indicator and label.
void ClickRadio(QRadioButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  // A radio button reacts to its indicator and label, not to its whole widget area. The style is
  // asked for that rectangle, since the middle of a wide button could miss it.
  const QRect rect = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, rect.center());
}

TEST_F(DeletePageTest, ClickedBoxDeletionWritesWhatTheLibraryWrites) {
  Click(Box("gleise"));
  Click(Box("immobilien"));
  Type("xmin", "0");
  Type("xmax", "10");
  Click(page_->applyButton());
  // One element and one model: element 2, which spans 0 to 1000, and the model at 500. The typed
  // 10 stands for 1000 in layout units.
  EXPECT_EQ(h_.messages.all,
            (std::vector<Recorded>{{Recorded::kInfo, "Operation ausgeführt.\n1 Gleis und 1 Immobilie gelöscht"}}));
  DeleteFields f;
  f.gleise = f.immobilien = true;
  f.xmin = "0";
  f.xmax = "10";
  EXPECT_EQ(ReadBytes(layout_), DeletedByLibrary(f, {}));
  EXPECT_EQ(TrackIds(), (std::vector<uint16_t>{1, 3, 4}));  // 2 ends at 1000: inside; 3 does not

  // The other mode, clicked: everything of the ticked kinds outside the box goes.
  WriteBytes(layout_, original_);
  // The ticks and limits from the first run are still in the page, so the mode is the one thing
  // that differs.
  ClickRadio(page_->outsideButton());
  EXPECT_TRUE(page_->outsideButton()->isChecked());
  Click(page_->applyButton());
  EXPECT_FALSE(page_->fields().inside);
  f.inside = false;
  EXPECT_EQ(ReadBytes(layout_), DeletedByLibrary(f, {}));
  // Outside mode removes what lies wholly outside, here element 4 from 2001 to 2101. Element 1
  // runs from -100 to 0 and element 3 from 1000 to 2001; both touch the box and stay.
  EXPECT_EQ(TrackIds(), (std::vector<uint16_t>{1, 2, 3}));  // 1 and 3 cross the boundary
  ClickRadio(page_->insideButton());
  EXPECT_TRUE(page_->fields().inside);
}

TEST_F(DeletePageTest, NothingTickedRewritesTheLayoutUnchanged) {
  // A limit without a ticked kind must have no effect. Apply still reports success, and loading
  // and saving must then give back identical bytes.
  Type("xmin", "3");
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo), std::vector<std::string>{"Operation ausgeführt.\nKeine Änderung."});
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(DeletePageTest, StrandFromTheMarkerDialog) {
  Click(Box("gleisstrang"));
  Click(page_->applyButton());  // "aus Anlage": between the two markers
  // The markers bound the strand and are kept; the elements between them, 2 and 3, go.
  EXPECT_EQ(TrackIds(), (std::vector<uint16_t>{1, 4}));
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).size(), 1u);

  // Elements 2 and 3 are gone from the file by now, so the original has to be restored before
  // element 3 can be picked.
  WriteBytes(layout_, original_);
  Click(page_->markerButton());
  auto* d = sheet_->findChild<CMarkerDlg*>();
  ASSERT_NE(d, nullptr);
  // One step down from the first entry selects the second.
  QTest::keyClick(d->modeCombo(), Qt::Key_Down);  // "nur ein Gleis"
  TypeText(d->startEdit(), "3");
  Click(d->closeButton());
  // The dialog is closed by now, so its choice must have been stored where the page finds it.
  Click(page_->applyButton());
  EXPECT_EQ(TrackIds(), (std::vector<uint16_t>{1, 2, 4}));
}

TEST_F(DeletePageTest, FailedStrandWritesNothingEvenWithBoxDeletions) {
  // The layout has no element 99, so the strand walk fails at its start.
  h_.state.markerSpec = {99, 1, -1};
  Click(Box("gleise"));
  Click(Box("immobilien"));
  Click(Box("gleisstrang"));
  // Uses OK rather than Apply because OK would end the program on success; on failure the sheet
  // has to stay open. Both box deletions would have found something, so the unchanged file shows
  // that nothing is written halfway.
  Click(page_->okButton());
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kWarn, "Gleis Nr. 99 nicht gefunden!\n"}}));
  EXPECT_EQ(h_.programEnds, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(DeletePageTest, TextAWindows1252LayoutCannotHoldIsRefused) {
  Click(Box("gleise"));
  // The arrow has no place in Windows-1252, while the digit before it is valid. One such character
  // is enough for the text to be refused.
  Type("zmax", QStringLiteral("2→"));
  Click(page_->applyButton());
  ASSERT_EQ(h_.messages.Warnings().size(), 1u);
  // Looks for the field's name alone, leaving the rest of the wording free. The user must be told
  // which field is meant.
  EXPECT_NE(h_.messages.Warnings()[0].find("„Zmax“"), std::string::npos) << h_.messages.Warnings()[0];
  EXPECT_TRUE(h_.messages.Texts(Recorded::kInfo).empty());
  EXPECT_EQ(ReadBytes(layout_), original_);
}

}  // namespace
}  // namespace nahtstein::test
