/*
 * Builds the controls for converting bridges and setting buffer stops, copies them into one
 * parameter record and hands that to the function that changes the current layout. Data runs from
 * the controls through UpdateFields into params_, and PageOperation reads it there when the base
 * class runs an operation. Two lists are filled late: the models when FillModelList runs, the
 * buffer stops by the constructor or a later copy of the fields. The track group stands apart:
 * ShowTrackValues reads its number directly and writes only to controls.
 */
#include "gui/prop_konv.h"

#include <span>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/marker_dlg.h"
#include "gui/page_widgets.h"
#include "pages/page_cycle.h"
#include "support/text.h"

namespace nahtstein {

namespace {

QComboBox* NewList(const char* name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  return list;
}

// With a buddy, the label's & mnemonic moves the focus to that control; a null buddy leaves a
// label without a target.
QLabel* NewLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

}  // namespace

// FillBufferStops comes last because it works on conversion_ and bufferStop_, which must exist by
// then.
CPropKonv::CPropKonv(const PageContext& context, QWidget* parent) : CPropPage(context, parent) {
  // Group "GBO": which model elements, and into what.
  model_ = new CFillingCombo([this] { FillModelList(); }, this);
  model_->setObjectName(QStringLiteral("modell"));
  model_->setEditable(true);
  model_->setInsertPolicy(QComboBox::NoInsert);
  model_->setMinimumWidth(200);
  conversion_ = NewList("konvertierenNach", this);
  // Only the first three entries, at indices 0 to 2, are offered from the start; FillBufferStops
  // appends one more at index 3 once it has found models.
  for (std::string_view item : std::span(kKonvConversionItems).first(3))
    conversion_->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
  // Adding the first item to an empty list selects it, so the choice is cleared again. Until the
  // user picks an entry, UpdateFields passes on -1.
  conversion_->setCurrentIndex(-1);
  auto* gbo = new QGroupBox(QStringLiteral("&GBO"), this);
  auto* gboGrid = new QGridLayout(gbo);
  gboGrid->addWidget(model_, 0, 0, 1, 2);
  gboGrid->addWidget(NewLabel(QStringLiteral("&konvertieren nach"), conversion_, this), 1, 0);
  gboGrid->addWidget(conversion_, 1, 1);
  gboGrid->setColumnStretch(1, 1);

  // Group "Prellbock": the buffer-stop model for end tracks.
  bufferStop_ = new QComboBox(this);
  bufferStop_->setObjectName(QStringLiteral("prellbock"));
  bufferStop_->setEditable(true);
  bufferStop_->setInsertPolicy(QComboBox::NoInsert);
  bufferStop_->setMinimumWidth(160);
  auto* prellbock = new QGroupBox(QStringLiteral("Prellbock"), this);
  auto* stopRow = new QHBoxLayout(prellbock);
  stopRow->addWidget(NewLabel(QStringLiteral("&Modell"), bufferStop_, this));
  stopRow->addWidget(bufferStop_, 1);
  stopRow->addWidget(new QLabel(QStringLiteral("verwenden"), this));

  // Group "Gleis": shows one element's values; nothing here changes the layout.
  nr_ = new QLineEdit(this);
  nr_->setObjectName(QStringLiteral("nr"));
  nr_->setMaximumWidth(90);
  kind_ = NewList("aendernIn", this);
  for (std::string_view item : kKonvKindItems)
    kind_->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
  kind_->setCurrentIndex(-1);
  length_ = new QLineEdit(this);
  length_->setObjectName(QStringLiteral("laenge"));
  MakeShowOnly(length_);
  length_->setMaximumWidth(90);
  values_ = new QPushButton(QStringLiteral("&Werte aus Anlage"), this);
  values_->setObjectName(QStringLiteral("werteAusAnlage"));
  values_->setAutoDefault(false);
  auto* gleis = new QGroupBox(QStringLiteral("Gleis"), this);
  auto* gleisGrid = new QGridLayout(gleis);
  gleisGrid->addWidget(NewLabel(QStringLiteral("&Nr."), nr_, this), 0, 0);
  gleisGrid->addWidget(nr_, 0, 1);
  gleisGrid->addWidget(NewLabel(QStringLiteral("&Ändern in:"), kind_, this), 1, 0);
  gleisGrid->addWidget(kind_, 1, 1);
  gleisGrid->addWidget(NewLabel(QStringLiteral("Länge:"), length_, this), 2, 0);
  gleisGrid->addWidget(length_, 2, 1);
  gleisGrid->addWidget(values_, 3, 0, 1, 2);
  gleisGrid->setColumnStretch(2, 1);

  useMarker_ = new QCheckBox(QStringLiteral("M&arker benutzen"), this);
  useMarker_->setObjectName(QStringLiteral("markerBenutzen"));

  auto* left = new QVBoxLayout;
  left->addWidget(gbo);
  left->addWidget(prellbock);
  left->addWidget(useMarker_);
  left->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 3);
  auto* right = new QVBoxLayout;
  right->addWidget(gleis);
  right->addStretch(1);
  columns->addLayout(right, 2);
  body()->addLayout(columns);

  marker_ = AddButton(QStringLiteral("Marker &def."));
  marker_->setObjectName(QStringLiteral("markerDef"));
  // The dialog is handed the markerSpec of the shared state, the same one PageOperation passes to
  // the conversion.
  connect(marker_, &QPushButton::clicked, this,
          [this] { CMarkerDlg::ShowShared(this, this->context().state.markerSpec); });
  connect(values_, &QPushButton::clicked, this, &CPropKonv::ShowTrackValues);

  // Must follow AddButton: SetTabOrder copies the extra buttons known at that moment, so the
  // marker button would otherwise be left out of the chain.
  SetTabOrder({model_, conversion_, bufferStop_, useMarker_, nr_, kind_, length_, values_});
  FillBufferStops();
}

// A filled combo ends this at once, which also keeps the extra conversion entry from being added
// twice. An empty result disables the combo, but its count stays 0, so the next call searches
// again and can enable it.
void CPropKonv::FillBufferStops() {
  if (bufferStop_->count() > 0) return;
  const std::optional<std::vector<std::string>> items = BufferStopComboItems(bufferStops_);
  if (!items) return;  // no host folder: the next copy of the fields looks again
  bufferStop_->setEnabled(!items->empty());
  if (items->empty()) return;
  // The first item added to an empty combo becomes its current text, so what the user typed is
  // kept aside and put back after the loop.
  const QString typed = bufferStop_->currentText();
  conversion_->addItem(QString::fromUtf8(kKonvConversionItems[kKonvBufferStopModels].data(),
                                         kKonvConversionItems[kKonvBufferStopModels].size()));
  for (const std::string& title : *items) bufferStop_->addItem(FromCp1252(title));
  bufferStop_->setEditText(typed);
}

// Collects into a local record and moves it to params_ only after both texts were converted. If
// one fails, params_ keeps the last good copy as a whole.
bool CPropKonv::UpdateFields() {
  FillBufferStops();
  KonvParams p;
  std::optional<std::string> modelName = TypedText(model_->lineEdit(), QStringLiteral("GBO"));
  if (!modelName) return false;
  std::optional<std::string> title = TypedText(bufferStop_->lineEdit(), QStringLiteral("Prellbock"));
  if (!title) return false;
  p.conversion = conversion_->currentIndex();
  p.useMarker = useMarker_->isChecked();
  p.modelName = std::move(*modelName);
  p.bufferStopTitle = std::move(*title);
  params_ = std::move(p);
  return true;
}

PageResult CPropKonv::PageOperation() {
  return ApplyKonvPage(params_, bufferStops_, context().state.markerSpec, context().state.currentLayoutPath,
                       context().messages, context().state.cycle);
}

void CPropKonv::FillModelList() {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> titles;
  {
    WaitCursor wait;
    titles = LayoutModelTitles(context().state.currentLayoutPath, context().messages);
  }
  if (!titles) return;
  // Read before clear(), which empties the edit field along with the items. This point is reached
  // only with a new list, so a failed read leaves the old one in place.
  const QString typed = model_->currentText();
  model_->clear();
  for (const std::string& t : *titles) model_->addItem(FromCp1252(t));
  model_->setEditText(typed);
}

// The number is not part of params_, so it is converted here by itself and UpdateFields is not
// needed.
void CPropKonv::ShowTrackValues() {
  const std::optional<std::string> nr = TypedText(nr_, QStringLiteral("Nr."));
  if (!nr) return;
  KonvTrackLookup lookup;
  {
    WaitCursor wait;
    lookup = TrackValuesFromLayout(context().state.currentLayoutPath, *nr, context().messages);
  }
  if (!lookup.values) return;  // no such element: the group keeps what it shows
  length_->setText(QString::fromStdString(lookup.values->lengthText));
  // kind_ was filled from kKonvKindItems in order, so the index counts in that array.
  kind_->setCurrentIndex(lookup.values->kindIndex);
}

}  // namespace nahtstein
