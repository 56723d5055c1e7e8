/*
 * Edits rolling stock by name and Rol file: the user picks a mode, fills in old and new texts and
 * values, and the page function applies them to the current layout. fields_ is the state between
 * the controls and that work. UpdateFields reads the controls into it, SetFields writes it back
 * and also sets which controls are enabled. The list fillers and the helper buttons first copy the
 * controls; the helpers then work on a copy of fields_ and show it only on success.
 */
#include "gui/prop_roll.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/file_chooser.h"
#include "gui/page_widgets.h"
#include "pages/page_cycle.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// Object names of the value edits, in the order of kRollValueFields.
constexpr const char* kValueNames[] = {"radstand", "ueberhangVorne", "ueberhangHinten", "masse",
                                       "antrieb",  "bremskraft",     "reibung"};
// Names, labels, units and kRollValueFields are matched by index alone. The asserts catch a
// missing entry but not a wrong order, so a new value must go into the same position in each.
static_assert(std::size(kValueNames) == kRollValueFields.size());
// The labels of kRollValueFields with their mnemonics, and the unit beside each value: the
// lengths are in the layout's units, centimetres.
constexpr const char* kValueLabels[] = {
    "Rads&tand:", "&Überh. vorne:", "Üb&erh. hinten:", "&Masse:", "Antr&ieb:", "Brems&kraft:", "Reibun&g:"};
constexpr const char* kValueUnits[] = {"cm", "cm", "cm", "", "", "", ""};
static_assert(std::size(kValueLabels) == kRollValueFields.size());
static_assert(std::size(kValueUnits) == kRollValueFields.size());

// One radio button: its mode serves as the button's id in the group, and row and column place it
// in the mode grid.
struct ModeButton {
  RollMode mode;
  const char* text;
  const char* name;
  int row, column;
};
// The order here is also the tab order of the buttons. UpdateFields takes an id of 0 or below as
// no choice, so each mode listed needs a number above 0.
constexpr ModeButton kModeButtons[] = {
    {RollMode::kChangeOne, "Rollmat. &ändern", "aendern", 0, 0},
    {RollMode::kChangeAll, "Alle ändern", "alleAendern", 0, 1},
    {RollMode::kDeleteOne, "Rollmat. l&öschen", "loeschen", 1, 0},
    {RollMode::kDeleteAll, "Alle löschen", "alleLoeschen", 1, 1},
    {RollMode::kTurn, "Rollmat. drehen", "drehen", 2, 0},
};

// Replaces the list and keeps the text the user typed.
void ShowList(QComboBox* combo, const std::vector<std::string>& items) {
  // clear() empties the edit field too, so the text has to be read before it.
  const QString text = combo->currentText();
  combo->clear();
  for (const std::string& item : items) combo->addItem(FromCp1252(item));
  combo->setCurrentText(text);
}

}  // namespace

// The final SetFields shows the initial fields and enables the controls to suit them. It writes to
// nearly every control made here, so it must stay behind them.
CPropRoll::CPropRoll(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  oldName_ = new CFillingCombo([this] { FillNames(); }, this);
  oldRolFile_ = new CFillingCombo([this] { FillRolFiles(); }, this);
  for (QComboBox* combo : {static_cast<QComboBox*>(oldName_), static_cast<QComboBox*>(oldRolFile_)}) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
  }
  oldName_->setObjectName(QStringLiteral("oldName"));
  oldRolFile_->setObjectName(QStringLiteral("oldRolFile"));
  newName_ = new QLineEdit(this);
  newRolFile_ = new QLineEdit(this);
  newName_->setObjectName(QStringLiteral("newName"));
  newRolFile_->setObjectName(QStringLiteral("newRolFile"));
  browse_ = new QPushButton(QStringLiteral("&Durchsuchen"), this);
  browse_->setObjectName(QStringLiteral("durchsuchen"));
  browse_->setAutoDefault(false);
  for (QWidget* w : std::initializer_list<QWidget*>{oldName_, oldRolFile_, newName_, newRolFile_})
    w->setMinimumWidth(180);

  auto* alt = new QGroupBox(QStringLiteral("alt"), this);
  auto* altGrid = new QGridLayout(alt);
  auto* nameLabel = new QLabel(QStringLiteral("&Name:"), alt);
  auto* fileLabel = new QLabel(QStringLiteral("Ro&l-Datei:"), alt);
  nameLabel->setBuddy(oldName_);
  fileLabel->setBuddy(oldRolFile_);
  altGrid->addWidget(nameLabel, 0, 0);
  altGrid->addWidget(oldName_, 0, 1);
  altGrid->addWidget(fileLabel, 1, 0);
  altGrid->addWidget(oldRolFile_, 1, 1);
  altGrid->setColumnStretch(1, 1);

  auto* neu = new QGroupBox(QStringLiteral("ne&u"), this);
  auto* neuGrid = new QGridLayout(neu);
  neuGrid->addWidget(newName_, 0, 0);
  neuGrid->addWidget(newRolFile_, 1, 0);
  neuGrid->addWidget(browse_, 1, 1);
  neuGrid->setColumnStretch(0, 1);

  auto* texts = new QHBoxLayout;
  texts->addWidget(alt, 1);
  texts->addWidget(neu, 1);
  body()->addLayout(texts);

  modes_ = new QButtonGroup(this);
  auto* modeGrid = new QGridLayout;
  for (const ModeButton& m : kModeButtons) {
    auto* button = new QRadioButton(QString::fromUtf8(m.text), this);
    button->setObjectName(QString::fromLatin1(m.name));
    modes_->addButton(button, static_cast<int>(m.mode));
    modeGrid->addWidget(button, m.row, m.column);
  }
  // idClicked comes from clicks, not from setChecked, which is why SetFields calls ApplyEnabling
  // itself.
  connect(modes_, &QButtonGroup::idClicked, this, &CPropRoll::OnModeClicked);

  fromLayout_ = new QPushButton(QStringLiteral("au&s Anl-Datei"), this);
  fromRolFile_ = new QPushButton(QStringLiteral("&aus Rol-Datei"), this);
  fromLayout_->setObjectName(QStringLiteral("ausAnlDatei"));
  fromRolFile_->setObjectName(QStringLiteral("ausRolDatei"));
  auto* exact = new QGroupBox(QStringLiteral("Exakte Werte"), this);
  auto* exactBox = new QVBoxLayout(exact);
  for (QPushButton* b : {fromLayout_, fromRolFile_}) {
    b->setAutoDefault(false);
    exactBox->addWidget(b);
  }
  connect(fromLayout_, &QPushButton::clicked, this, &CPropRoll::ExactValuesFromLayoutClicked);
  connect(fromRolFile_, &QPushButton::clicked, this, &CPropRoll::ExactValuesFromRolFileClicked);

  auto* valueGrid = new QGridLayout;
  // Index i ties one value together: its edit, object name, label, unit and grid row. For i = 0
  // that is "radstand" in row 0, with a unit label named "radstandEinheit".
  for (size_t i = 0; i < values_.size(); ++i) {
    values_[i] = new QLineEdit(this);
    values_[i]->setObjectName(QString::fromLatin1(kValueNames[i]));
    values_[i]->setMaximumWidth(120);
    auto* label = new QLabel(QString::fromUtf8(kValueLabels[i]), this);
    label->setBuddy(values_[i]);
    valueGrid->addWidget(label, static_cast<int>(i), 0);
    valueGrid->addWidget(values_[i], static_cast<int>(i), 1);
    // Rows 0 to 2 get a unit and rows 3 to 6 do not, which leaves column 2 free in rows 3 and 4
    // for the two hints below. Moving a value means moving the hints as well.
    if (*kValueUnits[i] != '\0') {
      auto* unit = new QLabel(QString::fromUtf8(kValueUnits[i]), this);
      unit->setObjectName(QString::fromLatin1(kValueNames[i]) + QStringLiteral("Einheit"));
      valueGrid->addWidget(unit, static_cast<int>(i), 2);
    }
  }
  auto* hint = new QLabel(QStringLiteral("Antrieb = 0 für Wagen"), this);
  hint->setObjectName(QStringLiteral("antriebHinweis"));
  valueGrid->addWidget(hint, 4, 2);
  // An empty field keeps each changed vehicle's own value.
  auto* empty = new QLabel(QStringLiteral("leer = unverändert"), this);
  empty->setObjectName(QStringLiteral("leerHinweis"));
  valueGrid->addWidget(empty, 3, 2);
  valueGrid->setColumnStretch(3, 1);

  auto* left = new QVBoxLayout;
  left->addLayout(modeGrid);
  left->addSpacing(12);
  left->addWidget(exact);
  left->addStretch(1);
  auto* lower = new QHBoxLayout;
  lower->addLayout(left);
  lower->addSpacing(24);
  lower->addLayout(valueGrid, 1);
  body()->addSpacing(8);
  body()->addLayout(lower);

  connect(browse_, &QPushButton::clicked, this, &CPropRoll::Browse);

  // Five controls, five mode buttons, two buttons for exact values and seven edits make 19
  // entries, to which the base class adds its three buttons.
  std::vector<QWidget*> order = {oldName_, oldRolFile_, newName_, newRolFile_, browse_};
  for (const ModeButton& m : kModeButtons) order.push_back(modeButton(m.mode));
  order.push_back(fromLayout_);
  order.push_back(fromRolFile_);
  for (QLineEdit* e : values_) order.push_back(e);
  SetTabOrder(std::move(order));

  SetFields(fields_);
}

// Gives null for a mode without a button, since the group finds no such id.
QRadioButton* CPropRoll::modeButton(RollMode mode) const {
  return qobject_cast<QRadioButton*>(modes_->button(static_cast<int>(mode)));
}

// Overwrites every text on the page, so callers that want to keep what the user typed must run
// UpdateFields first and pass on a changed copy of fields_.
void CPropRoll::SetFields(const RollFields& fields) {
  fields_ = fields;
  oldName_->setCurrentText(FromCp1252(fields_.oldName));
  oldRolFile_->setCurrentText(FromCp1252(fields_.oldRolFile));
  newName_->setText(FromCp1252(fields_.newName));
  newRolFile_->setText(FromCp1252(fields_.newRolFile));
  for (size_t i = 0; i < values_.size(); ++i) values_[i]->setText(FromCp1252(fields_.*kRollValueFields[i].text));
  // The group returns null when the mode has no button, and the other branch then clears the
  // choice.
  if (QAbstractButton* b = modes_->button(static_cast<int>(fields_.mode))) {
    b->setChecked(true);
  } else {
    // No mode: none shown as chosen.
    modes_->setExclusive(false);
    for (QAbstractButton* button : modes_->buttons()) button->setChecked(false);
    modes_->setExclusive(true);
  }
  ApplyEnabling();
}

// Only the mode is taken over at once, because the enabling depends on it; the texts in fields_
// stay as they were until the next UpdateFields.
void CPropRoll::OnModeClicked(int id) {
  fields_.mode = static_cast<RollMode>(id);
  ApplyEnabling();
}

// Covers the name and file controls only; the value edits and the buttons for exact values are not
// switched by the mode.
void CPropRoll::ApplyEnabling() {
  const RollEnabling e = RollControlsEnabled(fields_.mode);
  oldName_->setEnabled(e.oldName);
  newName_->setEnabled(e.newName);
  oldRolFile_->setEnabled(e.oldRolFile);
  newRolFile_->setEnabled(e.newRolFile);
  browse_->setEnabled(e.browse);
}

// Fills a copy and stores it at the end, so a text that cannot be converted leaves fields_
// untouched. The checks stop at the first failure, and the user gets one warning rather than one
// per field.
bool CPropRoll::UpdateFields() {
  RollFields f = fields_;
  const auto take = [this](const QLineEdit* edit, std::string_view label, std::string& out) {
    // The label goes into the warning without its colon: "Name:" becomes "Name", while "neu
    // (Name)" stays as it is.
    if (label.ends_with(':')) label.remove_suffix(1);
    std::optional<std::string> cp1252 =
        TypedText(edit, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    if (!cp1252) return false;
    out = std::move(*cp1252);
    return true;
  };
  if (!take(oldName_->lineEdit(), "Name:", f.oldName) || !take(oldRolFile_->lineEdit(), "Rol-Datei:", f.oldRolFile) ||
      !take(newName_, "neu (Name)", f.newName) || !take(newRolFile_, "neu (Rol-Datei)", f.newRolFile))
    return false;
  for (size_t i = 0; i < values_.size(); ++i)
    if (!take(values_[i], kRollValueFields[i].label, f.*kRollValueFields[i].text)) return false;
  // checkedId() is -1 when no button is checked, which becomes kNone here.
  const int checked = modes_->checkedId();
  f.mode = checked > 0 ? static_cast<RollMode>(checked) : RollMode::kNone;
  fields_ = std::move(f);
  return true;
}

PageResult CPropRoll::PageOperation() {
  return ApplyRollPage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

// A field that cannot be converted or a list that cannot be read ends this early, and the combo
// keeps its old items. The typed name survives a refill through ShowList.
void CPropRoll::FillNames() {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> names;
  {
    WaitCursor wait;
    names = FillNameList(context().state.currentLayoutPath, context().messages);
  }
  if (names) ShowList(oldName_, *names);
}

void CPropRoll::FillRolFiles() {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> files;
  {
    WaitCursor wait;
    files = FillRolFileList(context().state.currentLayoutPath, context().messages);
  }
  if (files) ShowList(oldRolFile_, *files);
}

// The copy of the controls comes first for two reasons: the lookup sees what is typed now, and
// SetFields, which rewrites every edit, puts back current texts instead of older ones. On failure
// the page stays as it was.
void CPropRoll::ExactValuesFromLayoutClicked() {
  if (!UpdateFields()) return;
  RollFields f = fields_;
  if (ExactValuesFromLayout(f, context().state.currentLayoutPath, context().messages)) SetFields(f);
}

// Same pattern as for the layout, but the lookup gets only the fields, not the layout path.
void CPropRoll::ExactValuesFromRolFileClicked() {
  if (!UpdateFields()) return;
  RollFields f = fields_;
  if (FillFromRolFile(f, context().messages)) SetFields(f);
}

// Each step can end it: a text that cannot be converted, no start for the file dialog, a cancelled
// choice or a file that is not taken over. The controls change only after the last step succeeds.
void CPropRoll::Browse() {
  if (!UpdateFields()) return;
  const std::optional<std::string> start = RolFileBrowseStart(fields_, context().messages);
  if (!start) return;
  const OpenFileRequest request{
      *start, QStringLiteral("rol"), {QStringLiteral("Rollmaterial (*.rol)"), QStringLiteral("Alle Dateien (*)")}};
  const std::optional<std::string> chosen = context().fileChooser.ChooseFileToOpen(this, request);
  if (!chosen) return;
  RollFields f = fields_;
  if (TakeChosenRolFile(f, *chosen, context().messages)) SetFields(f);
}

}  // namespace nahtstein
