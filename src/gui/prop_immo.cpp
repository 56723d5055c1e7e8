/*
 * Builds the page that changes, inserts or deletes models in a layout and ties its buttons to the
 * page functions. fields_ is the link between them: UpdateFields copies the typed texts into it, a
 * page function works on it, and SetFields shows the result. The name list, the model chooser and
 * the exact values therefore start with UpdateFields and stop if it fails. Saving and loading a
 * list skip that, as they use the layout path and not the fields. The mode is stored when its
 * button is clicked.
 */
#include "gui/prop_immo.h"

#include <functional>
#include <utility>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include "gui/file_chooser.h"
#include "gui/filling_combo.h"
#include "gui/page_widgets.h"
#include "pages/page_cycle.h"
#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// An overload beside the shared NewEdit: a parent as second argument selects this one, a width the
// other.
QLineEdit* NewEdit(const char* name, QWidget* parent, bool readOnly = false) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(80);
  if (readOnly) MakeShowOnly(edit);
  return edit;
}

QPushButton* NewButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // In a dialog, Enter in a text field could otherwise press one of these buttons.
  button->setAutoDefault(false);
  return button;
}

// Used for saving and loading alike, so both offer the same two list formats.
OpenFileRequest ListRequest(const std::string& proposed) {
  return OpenFileRequest{
      proposed,
      QStringLiteral("txt"),
      {QStringLiteral("Textdatei (TAB getrennt) (*.txt)"), QStringLiteral("CSV-Datei (Semikolon getrennt) (*.csv)"),
       QStringLiteral("Alle Dateien (*)")}};
}

}  // namespace

CPropImmo::CPropImmo(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  // The names are not read here: the combo gets a callback, so the list comes from whatever layout
  // is current when it is filled.
  immobilie_ = new CFillingCombo([this] { FillNameList(); }, this);
  immobilie_->setObjectName(QStringLiteral("immobilie"));
  immobilie_->setEditable(true);
  // Otherwise Enter would add the typed text to the list as if it were a name from the layout.
  immobilie_->setInsertPolicy(QComboBox::NoInsert);
  immobilie_->setMinimumWidth(260);
  immobilie_->setMaxVisibleItems(20);
  neu_ = NewEdit("neu", this);
  auswaehlen_ = NewButton(QStringLiteral("&Auswählen"), "auswaehlen", this);

  auto* names = new QGridLayout;
  auto* immobilieLabel = new QLabel(QStringLiteral("&Immobilie:"), this);
  auto* neuLabel = new QLabel(QStringLiteral("&Neu:"), this);
  immobilieLabel->setBuddy(immobilie_);
  neuLabel->setBuddy(neu_);
  names->addWidget(immobilieLabel, 0, 0);
  names->addWidget(immobilie_, 0, 1);
  names->addWidget(neuLabel, 1, 0);
  names->addWidget(neu_, 1, 1);
  names->addWidget(auswaehlen_, 1, 2);
  names->setColumnStretch(1, 1);
  body()->addLayout(names);

  // None of the three is chosen at first: until one is clicked the page has no operation.
  aendern_ = new QRadioButton(QStringLiteral("&Ändern"), this);
  einfuegen_ = new QRadioButton(QStringLiteral("&Einfügen"), this);
  loeschen_ = new QRadioButton(QStringLiteral("L&öschen"), this);
  aendern_->setObjectName(QStringLiteral("aendern"));
  einfuegen_->setObjectName(QStringLiteral("einfuegen"));
  loeschen_->setObjectName(QStringLiteral("loeschen"));
  auto* group = new QButtonGroup(this);
  const std::pair<QRadioButton*, ImmoMode> modes[] = {
      {aendern_, ImmoMode::kChange}, {einfuegen_, ImmoMode::kInsert}, {loeschen_, ImmoMode::kDelete}};
  for (const auto& [button, mode] : modes) {
    group->addButton(button);
    // A structured binding cannot be captured by its plain name in C++17, and the array ends with
    // the constructor; m holds a copy of the mode.
    connect(button, &QRadioButton::clicked, this, [this, m = mode] { fields_.mode = m; });
  }
  doppelte_ = new QCheckBox(QStringLiteral("&doppelte Löschen"), this);
  doppelte_->setObjectName(QStringLiteral("doppelteLoeschen"));
  auto* modeRow = new QHBoxLayout;
  for (QWidget* w :
       {static_cast<QWidget*>(aendern_), static_cast<QWidget*>(einfuegen_), static_cast<QWidget*>(loeschen_)})
    modeRow->addWidget(w);
  modeRow->addSpacing(24);
  modeRow->addWidget(doppelte_);
  modeRow->addStretch(1);
  body()->addSpacing(6);
  body()->addLayout(modeRow);

  x_ = NewEdit("x", this);
  y_ = NewEdit("y", this);
  z_ = NewEdit("z", this);
  winkel_ = NewEdit("winkel", this);
  // These three show values only: they are missing from the tab order below and UpdateFields does
  // not read them.
  laenge_ = NewEdit("laenge", this, true);
  breite_ = NewEdit("breite", this, true);
  nr_ = NewEdit("nr", this, true);
  auto* values = new QGridLayout;
  const struct {
    const char* label;
    QLineEdit* edit;
    int row, column;
  } cells[] = {{"&X:", x_, 0, 0},         {"&Y:", y_, 1, 0},          {"&Z:", z_, 2, 0}, {"&Winkel:", winkel_, 3, 0},
               {"Länge:", laenge_, 0, 2}, {"Breite:", breite_, 1, 2}, {"Nr.", nr_, 2, 2}};
  for (const auto& c : cells) {
    // The captions hold umlauts, so they are read as UTF-8. The show-only fields have no shortcut
    // letter.
    auto* label = new QLabel(QString::fromUtf8(c.label), this);
    label->setBuddy(c.edit);
    values->addWidget(label, c.row, c.column);
    values->addWidget(c.edit, c.row, c.column + 1);
  }
  exakt_ = NewButton(QStringLiteral("Exa&kte Werte"), "exakteWerte", this);
  values->addWidget(exakt_, 3, 2, 1, 2);
  // A change keeps the model's height and heading where they are left empty.
  auto* empty = new QLabel(QStringLiteral("Z, Winkel beim Ändern: leer = unverändert"), this);
  empty->setObjectName(QStringLiteral("leerHinweis"));
  values->addWidget(empty, 4, 0, 1, 4);
  values->setColumnMinimumWidth(2, 60);
  body()->addSpacing(6);
  body()->addLayout(values);

  auto* hint = new QLabel(
      QStringLiteral("Ohne Angabe von X und Y werden alle Immobilien mit diesem Namen verändert/gelöscht"), this);
  hint->setWordWrap(true);
  body()->addSpacing(6);
  body()->addWidget(hint);

  auto* listBox = new QGroupBox(QStringLiteral("Immobilienliste"), this);
  speichern_ = NewButton(QStringLiteral("&Speichern"), "listeSpeichern", listBox);
  laden_ = NewButton(QStringLiteral("&Laden"), "listeLaden", listBox);
  auto* listRow = new QHBoxLayout(listBox);
  listRow->addWidget(speichern_);
  listRow->addWidget(laden_);
  listRow->addStretch(1);
  body()->addSpacing(6);
  body()->addWidget(listBox);

  SetTabOrder({immobilie_, neu_, auswaehlen_, aendern_, einfuegen_, loeschen_, doppelte_, x_, y_, z_, winkel_, exakt_,
               speichern_, laden_});

  connect(auswaehlen_, &QPushButton::clicked, this, &CPropImmo::ChooseModel);
  connect(exakt_, &QPushButton::clicked, this, &CPropImmo::FetchExactValues);
  connect(speichern_, &QPushButton::clicked, this, &CPropImmo::SaveList);
  connect(laden_, &QPushButton::clicked, this, &CPropImmo::LoadList);
}

void CPropImmo::SetFields(const ImmoFields& fields) {
  // The argument may be fields_ itself, as ChooseModel and FetchExactValues pass it; the
  // assignment then changes nothing.
  fields_ = fields;
  // Sets the text without choosing an entry, so the name need not be in the list, which may still
  // be empty.
  immobilie_->setEditText(FromCp1252(fields.immobilie));
  neu_->setText(FromCp1252(fields.neu));
  // The buttons exclude each other, so checking one clears the rest. A mode that is none of the
  // three checks nothing.
  const std::pair<QRadioButton*, ImmoMode> modes[] = {
      {aendern_, ImmoMode::kChange}, {einfuegen_, ImmoMode::kInsert}, {loeschen_, ImmoMode::kDelete}};
  for (const auto& [button, mode] : modes)
    if (fields.mode == mode) button->setChecked(true);
  doppelte_->setChecked(fields.doppelteLoeschen);
  x_->setText(FromCp1252(fields.x));
  y_->setText(FromCp1252(fields.y));
  z_->setText(FromCp1252(fields.z));
  winkel_->setText(FromCp1252(fields.winkel));
  laenge_->setText(FromCp1252(fields.laenge));
  breite_->setText(FromCp1252(fields.breite));
  nr_->setText(FromCp1252(fields.nr));
}

bool CPropImmo::UpdateFields() {
  // The combo has a line edit because it was made editable; its text is read like that of the
  // other fields, whether typed or picked from the list.
  const struct {
    const QLineEdit* edit;
    const char* label;
    std::string ImmoFields::*field;
  } texts[] = {{immobilie_->lineEdit(), "Immobilie:", &ImmoFields::immobilie},
               {neu_, "Neu:", &ImmoFields::neu},
               {x_, "X:", &ImmoFields::x},
               {y_, "Y:", &ImmoFields::y},
               {z_, "Z:", &ImmoFields::z},
               {winkel_, "Winkel:", &ImmoFields::winkel}};
  // The copy brings along what is not read here: the mode from the last click and the length,
  // width and number shown. It replaces fields_ at the end, so a text that fails, say Z, leaves
  // the name, X and Y read before it without effect.
  ImmoFields f = fields_;
  for (const auto& t : texts) {
    std::optional<std::string> text = TypedText(t.edit, QString::fromUtf8(t.label));
    if (!text) return false;
    f.*t.field = std::move(*text);
  }
  f.doppelteLoeschen = doppelte_->isChecked();
  fields_ = std::move(f);
  return true;
}

// Expects the fields as UpdateFields left them; the controls are not read again.
PageResult CPropImmo::PageOperation() {
  return ApplyImmoPage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

void CPropImmo::FillNameList() {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> names;
  {
    // The block ends the wait cursor as soon as the names are read, also when reading fails.
    WaitCursor wait;
    names = ListImmoNames(context().state.currentLayoutPath, context().messages);
  }
  // Without a result the old list and the typed text stay as they are.
  if (!names) return;
  // Emptying the list must not empty the text the user typed.
  const QString typed = immobilie_->currentText();
  immobilie_->clear();
  // The first entry added to an empty combo becomes the current one and puts its name into the
  // edit field. With "Haus" typed and "Bahnhof" first in the layout, the field would now read
  // "Bahnhof", so the text is restored after the loop and not before it.
  for (const std::string& name : *names) immobilie_->addItem(FromCp1252(name));
  immobilie_->setEditText(typed);
}

// Takes over what the controls hold first, so that refreshing them afterwards cannot undo
// anything typed since.
void CPropImmo::ChooseModel() {
  if (!UpdateFields()) return;
  const auto start = ModelChooserStart(context().messages);
  // No starting point, no dialog: the fields keep what was just copied from the controls.
  if (!start) return;
  const auto chosen = context().fileChooser.ChooseFileToOpen(
      this,
      OpenFileRequest{
          *start, QStringLiteral("mod"), {QStringLiteral("Modelldatei (*.mod)"), QStringLiteral("Alle Dateien (*)")}});
  // A cancelled dialog leaves fields_ alone; showing it again below then just repeats the texts
  // copied a moment ago.
  if (chosen) TakeChosenModelFile(fields_, *chosen, context().messages);
  SetFields(fields_);
}

void CPropImmo::FetchExactValues() {
  if (!UpdateFields()) return;
  // The controls are rewritten only when values were filled in; after any other result the user's
  // texts stand untouched.
  if (FetchExactImmoPage(fields_, context().state.currentLayoutPath, context().messages) == ExactImmoResult::kFilled)
    SetFields(fields_);
}

// The page function proposes a file name and calls back for the dialog, so it decides whether and
// when the user is asked. The callback opens the dialog over this page.
void CPropImmo::SaveList() {
  ExportImmoListPage(
      context().state.currentLayoutPath,
      [this](const std::string& proposed) {
        return context().fileChooser.ChooseFileToSave(this, ListRequest(proposed));
      },
      context().messages, context().state.cycle);
}

// Mirrors SaveList with a dialog for opening. The texts typed on the page play no part and are not
// changed by it.
void CPropImmo::LoadList() {
  ImportImmoListPage(
      context().state.currentLayoutPath,
      [this](const std::string& proposed) {
        return context().fileChooser.ChooseFileToOpen(this, ListRequest(proposed));
      },
      context().messages, context().state.cycle);
}

}  // namespace nahtstein
