/*
 * Builds the editing page and carries its settings between the controls and ApplyWorkPage.
 * SetFields shows a WorkFields in the controls, UpdateFields reads them back, and PageOperation
 * passes the result on. The style mode is the exception: a click on a radio button writes it
 * straight into fields_. The two style combos have different sources: the free style comes from
 * the current layout, the target style from the host folder's track styles. The marker definition
 * is not part of the fields but lives in the shared page state, where the marker dialog and
 * PageOperation both find it.
 */
#include "gui/prop_work.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/marker_dlg.h"
#include "gui/page_widgets.h"
#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLineEdit* NewEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(90);
  return edit;
}

QCheckBox* NewBox(const QString& text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// The buddy gets the focus when the label's mnemonic is pressed, so the control must be created
// before its label.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CPropWork::CPropWork(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  // Ramp and parallel track on the left, the strand reversal below them.
  rampe_ = NewBox(QStringLiteral("R&ampe"), "rampe", this);
  z1_ = NewEdit("z1", this);
  z2_ = NewEdit("z2", this);
  steigung_ = NewEdit("steigung", this);
  parallelgleis_ = NewBox(QStringLiteral("&Parallelgleis"), "parallelgleis", this);
  abstand_ = NewEdit("abstand", this);
  umkehren_ = NewBox(QStringLiteral("&umkehren"), "umkehren", this);
  weichenLoeschen_ = NewBox(QStringLiteral("Weichen &löschen"), "weichenLoeschen", this);
  strangUmkehren_ = NewBox(QStringLiteral("mar&kierten Gleisstrang umkehren"), "strangUmkehren", this);

  auto* left = new QGridLayout;
  left->addWidget(rampe_, 0, 0, 1, 3);
  left->addWidget(Label(QStringLiteral("Z&1:"), z1_, this), 1, 0);
  left->addWidget(z1_, 1, 1);
  left->addWidget(Label(QStringLiteral("Z&2:"), z2_, this), 2, 0);
  left->addWidget(z2_, 2, 1);
  left->addWidget(Label(QStringLiteral("Ste&igung:"), steigung_, this), 3, 0);
  left->addWidget(steigung_, 3, 1);
  left->addWidget(new QLabel(QStringLiteral("%"), this), 3, 2);
  // Rows 4 and 9 hold no widgets; they are the gaps between the three groups of controls.
  left->setRowMinimumHeight(4, 10);
  left->addWidget(parallelgleis_, 5, 0, 1, 3);
  left->addWidget(Label(QStringLiteral("Abstan&d:"), abstand_, this), 6, 0);
  left->addWidget(abstand_, 6, 1);
  left->addWidget(new QLabel(QStringLiteral("2.Gleis"), this), 7, 0);
  left->addWidget(umkehren_, 7, 1, 1, 2);
  left->addWidget(weichenLoeschen_, 8, 0, 1, 3);
  left->setRowMinimumHeight(9, 10);
  left->addWidget(strangUmkehren_, 10, 0, 1, 3);
  // Row 11 lies below the last control and takes up the spare height, which keeps the rows above
  // together at the top.
  left->setRowStretch(11, 1);
  left->setColumnStretch(2, 1);

  // The style converter on the right.
  auto* group = new QGroupBox(QStringLiteral("Gleisstil Konverter"), this);
  auto* styles = new QGridLayout(group);
  // Index i links a name, a text, a check box and an entry of WorkFields::styleBoxes, so all must
  // keep the order of kStyleBoxes. The assertion below compares the number of texts, not their
  // order.
  const char* const kBoxNames[] = {"gleise", "elGleise", "strassen", "elStrassen", "wasserwege"};
  // The texts of kStyleBoxes with the boxes' mnemonics.
  const char* const kBoxTexts[] = {"&Gleise", "&el. Gleise", "&Strassen", "el. S&trassen", "&Wasserwege"};
  static_assert(std::size(kBoxTexts) == kStyleBoxes.size());
  for (size_t i = 0; i < kStyleBoxes.size(); ++i) {
    styleBoxes_[i] = NewBox(QString::fromUtf8(kBoxTexts[i]), kBoxNames[i], group);
    styles->addWidget(styleBoxes_[i], static_cast<int>(i), 0, 1, 2);
  }
  // Has no text of its own; the combo beside it shows what the box switches on.
  customBox_ = NewBox(QString(), "customStyle", group);
  // The combo gets its entries through this callback; the constructor itself does not load the
  // layout.
  customStyle_ = new CFillingCombo([this] { FillCustomStyles(); }, group);
  customStyle_->setObjectName(QStringLiteral("customStyleCombo"));
  customStyle_->setEditable(true);
  customStyle_->setInsertPolicy(QComboBox::InsertAlphabetically);
  auto* custom = new QHBoxLayout;
  custom->addWidget(customBox_);
  custom->addWidget(customStyle_, 1);
  styles->addLayout(custom, 5, 0, 1, 2);

  targetStyle_ = new QComboBox(group);
  targetStyle_->setObjectName(QStringLiteral("targetStyle"));
  targetStyle_->setEditable(true);
  // Needs the combo to be editable already, because setEditText has no effect on one that is not.
  FillTargetStyles();
  styles->addWidget(Label(QStringLiteral("&nach:"), targetStyle_, group), 6, 0);
  styles->addWidget(targetStyle_, 6, 1);

  unneededSwitches_ = NewBox(QStringLiteral("nicht ben&ötigte Weichen löschen"), "unneededSwitches", group);
  styles->addWidget(unneededSwitches_, 7, 0, 1, 2);

  // None of the three shows as chosen at first; the mode is "Nichts" until one is clicked.
  const QString modeTexts[] = {QStringLiteral("Nichts"), QStringLiteral("gan&ze Anlage"),
                               QStringLiteral("Marker benutzen")};
  const char* const modeNames[] = {"modeNothing", "modeWholeLayout", "modeMarkers"};
  auto* modeGroup = new QButtonGroup(this);
  for (int mode = 0; mode < 3; ++mode) {
    QRadioButton* button = new QRadioButton(modeTexts[mode], group);
    button->setObjectName(QString::fromLatin1(modeNames[mode]));
    modeGroup->addButton(button);
    // clicked comes from a click and not from setChecked, so SetFields can check a button without
    // writing the mode back. UpdateFields does not read the buttons; this is where the user's
    // choice is stored.
    connect(button, &QRadioButton::clicked, this, [this, mode] { fields_.styleMode = mode; });
    // The modes follow the switch box in row 7: modes 0, 1 and 2 go to rows 8, 9 and 10.
    styles->addWidget(button, 8 + mode, 0, 1, 2, Qt::AlignLeft);
    modes_[static_cast<size_t>(mode)] = button;
  }
  styles->setColumnStretch(1, 1);

  markerAction_ = new QComboBox(this);
  markerAction_->setObjectName(QStringLiteral("markerAction"));
  for (std::string_view item : kMarkerActionItems) markerAction_->addItem(FromUtf8(item));
  // Qt selects the first entry added to an empty combo; -1 undoes that, so no action is chosen at
  // first.
  markerAction_->setCurrentIndex(-1);
  auto* markerRow = new QHBoxLayout;
  markerRow->addWidget(Label(QStringLiteral("&Marker"), markerAction_, this));
  markerRow->addWidget(markerAction_, 1);

  auto* right = new QVBoxLayout;
  right->addWidget(group);
  right->addLayout(markerRow);
  right->addStretch(1);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addSpacing(16);
  columns->addLayout(right, 1);
  body()->addLayout(columns);

  marker_ = AddButton(QStringLiteral("Marker de&f. "));
  marker_->setObjectName(QStringLiteral("markerDef"));
  // The dialog is given the shared marker definition itself, the same one that PageOperation
  // reads.
  connect(marker_, &QPushButton::clicked, this,
          [this] { CMarkerDlg::ShowShared(this, this->context().state.markerSpec); });

  // Writes to nearly every control, so it must come after they have all been created. It passes
  // the member itself, so the assignment in SetFields is to the same object here.
  SetFields(fields_);
  SetTabOrder({rampe_,
               z1_,
               z2_,
               steigung_,
               parallelgleis_,
               abstand_,
               umkehren_,
               weichenLoeschen_,
               strangUmkehren_,
               styleBoxes_[0],
               styleBoxes_[1],
               styleBoxes_[2],
               styleBoxes_[3],
               styleBoxes_[4],
               customBox_,
               customStyle_,
               targetStyle_,
               unneededSwitches_,
               modes_[0],
               modes_[1],
               modes_[2],
               markerAction_});
}

void CPropWork::SetFields(const WorkFields& f) {
  fields_ = f;
  rampe_->setChecked(f.rampe);
  z1_->setText(FromCp1252(f.z1));
  z2_->setText(FromCp1252(f.z2));
  steigung_->setText(FromCp1252(f.steigung));
  parallelgleis_->setChecked(f.parallelgleis);
  abstand_->setText(FromCp1252(f.abstand));
  umkehren_->setChecked(f.umkehren);
  weichenLoeschen_->setChecked(f.weichenLoeschen);
  strangUmkehren_->setChecked(f.strangUmkehren);
  for (size_t i = 0; i < styleBoxes_.size(); ++i) styleBoxes_[i]->setChecked(f.styleBoxes[i]);
  customBox_->setChecked(f.customStyle);
  // Sets just the edit line; the text need not be among the combo's entries.
  customStyle_->setEditText(FromCp1252(f.customStyleText));
  targetStyle_->setEditText(FromCp1252(f.targetStyleText));
  unneededSwitches_->setChecked(f.nichtBenoetigteWeichen);
  // Mode 0 with no button chosen is the start, where none shows as chosen.
  if (f.styleMode >= 0 && f.styleMode < 3 && (f.styleMode != kStyleNothing || modes_[0]->group()->checkedButton()))
    modes_[static_cast<size_t>(f.styleMode)]->setChecked(true);
  // An index outside 0 to 2 shows no entry. A markerAction of 7 becomes -1 here, and the next
  // UpdateFields reads that -1 back as no choice.
  markerAction_->setCurrentIndex(f.markerAction >= 0 && f.markerAction < 3 ? f.markerAction : -1);
}

void CPropWork::FillCustomStyles() {
  // Clearing and refilling the combo changes its edit line, so the typed text is kept here and put
  // back at the end.
  const QString text = customStyle_->currentText();
  std::optional<std::vector<std::string>> styles;
  {
    // The block ends the wait cursor before the combo is touched, also when no styles came back.
    WaitCursor wait;
    styles = StylesInLayout(context().state.currentLayoutPath, context().messages);
  }
  // Without a result the old entries and the typed text stay as they were.
  if (!styles) return;
  customStyle_->clear();
  for (const std::string& s : *styles) customStyle_->addItem(QString::fromStdString(s));
  // The first entry added became the current one and went into the edit line. Deselecting it
  // empties that line, so the typed text must be restored after this call, not before.
  customStyle_->setCurrentIndex(-1);
  customStyle_->setEditText(text);
}

// Asks for the host folder on each call, so a changed folder takes effect on the next fill. The
// typed text is saved and restored as in FillCustomStyles.
void CPropWork::FillTargetStyles() {
  const QString typed = targetStyle_->currentText();
  targetStyle_->clear();
  for (const std::string& item : TargetStyleItems(BuildTrackStyleList(HostInstallDir(), &context().messages)))
    targetStyle_->addItem(FromCp1252(item));
  targetStyle_->setCurrentIndex(-1);
  targetStyle_->setEditText(typed);
}

// The free style combo is left alone, since its entries come from the layout and not from the host
// folder.
void CPropWork::HostDirChanged() { FillTargetStyles(); }

bool CPropWork::UpdateFields() {
  // Pairs each text control with the label given to TypedText and the member that receives the
  // text. lineEdit() exists for the two combos because the constructor made them editable.
  const struct {
    const QLineEdit* edit;
    const char* label;
    std::string WorkFields::*field;
  } texts[] = {{z1_, "Z1", &WorkFields::z1},
               {z2_, "Z2", &WorkFields::z2},
               {steigung_, "Steigung", &WorkFields::steigung},
               {abstand_, "Abstand", &WorkFields::abstand},
               {customStyle_->lineEdit(), "Gleisstil", &WorkFields::customStyleText},
               {targetStyle_->lineEdit(), "nach", &WorkFields::targetStyleText}};
  // Collects into a copy, so a refused text leaves fields_ untouched: if Steigung fails, the new
  // Z1 and Z2 are dropped too. Starting from fields_ also keeps the style mode, which is not read
  // below.
  WorkFields f = fields_;
  for (const auto& t : texts) {
    std::optional<std::string> text = TypedText(t.edit, QString::fromLatin1(t.label));
    if (!text) return false;
    // The dot binds tighter than .*, so this means f.*(t.field).
    f.*t.field = std::move(*text);
  }
  f.rampe = rampe_->isChecked();
  f.parallelgleis = parallelgleis_->isChecked();
  f.umkehren = umkehren_->isChecked();
  f.weichenLoeschen = weichenLoeschen_->isChecked();
  f.strangUmkehren = strangUmkehren_->isChecked();
  for (size_t i = 0; i < styleBoxes_.size(); ++i) f.styleBoxes[i] = styleBoxes_[i]->isChecked();
  f.customStyle = customBox_->isChecked();
  f.nichtBenoetigteWeichen = unneededSwitches_->isChecked();
  // Is -1 as long as no action is chosen.
  f.markerAction = markerAction_->currentIndex();
  fields_ = std::move(f);
  return true;
}

// Uses the fields as last copied, so UpdateFields must have succeeded before; the marker
// definition and the layout path are taken from the shared state at the time of the call.
PageResult CPropWork::PageOperation() {
  return ApplyWorkPage(fields_, context().state.markerSpec, context().state.currentLayoutPath, context().messages,
                       context().state.cycle);
}

}  // namespace nahtstein
