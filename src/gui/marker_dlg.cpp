/*
 * Edits a MarkerSpec, held by reference, through two text fields and a mode list. Once the
 * constructor has filled and connected the controls, a change of text or mode runs Store, which
 * rebuilds the whole spec from all three controls, so there is no separate step for taking over
 * the values. ShowShared keeps one such dialog per top-level window.
 */
#include "gui/marker_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "pages/marker_dialog.h"

namespace nahtstein {

CMarkerDlg::CMarkerDlg(MarkerSpec& spec, QWidget* parent) : QDialog(parent), spec_(spec) {
  setWindowTitle(QStringLiteral("Marker definieren"));
  setModal(false);

  start_ = new QLineEdit(this);
  start_->setObjectName(QStringLiteral("start"));
  mode_ = new QComboBox(this);
  mode_->setObjectName(QStringLiteral("mode"));
  for (std::string_view item : kMarkerModeItems)
    mode_->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
  end_ = new QLineEdit(this);
  end_->setObjectName(QStringLiteral("ende"));

  close_ = new QPushButton(QStringLiteral("Beenden"), this);
  close_->setDefault(true);
  reset_ = new QPushButton(QStringLiteral("Reset"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Start:"), this), 0, 0);
  grid->addWidget(start_, 0, 1);
  grid->addWidget(mode_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Ende:"), this), 1, 0);
  grid->addWidget(end_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  buttons->addWidget(reset_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setTabOrder(start_, mode_);
  setTabOrder(mode_, end_);
  setTabOrder(end_, close_);
  setTabOrder(close_, reset_);

  // Filled once, here; the controls keep what they hold when the dialog is shown again.
  const MarkerDialogFields fields = FillMarkerDialog(spec_);
  mode_->setCurrentIndex(fields.index);
  start_->setText(QString::fromStdString(fields.startText));
  end_->setText(QString::fromStdString(fields.endText));
  // Nothing is connected yet, so filling the controls stored nothing into spec_ and the enable
  // rules must be applied by hand.
  ApplyEnableRules();

  connect(mode_, &QComboBox::currentIndexChanged, this, &CMarkerDlg::OnModeChanged);
  connect(start_, &QLineEdit::textChanged, this, &CMarkerDlg::Store);
  connect(end_, &QLineEdit::textChanged, this, &CMarkerDlg::Store);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  connect(reset_, &QPushButton::clicked, this, &CMarkerDlg::OnReset);
}

CMarkerDlg* CMarkerDlg::ShowShared(QWidget* from, MarkerSpec& spec) {
  QWidget* window = from->window();
  // The search covers direct children only, so the dialog has to be created with the window itself
  // as parent. Closing merely hides it, which is why it is found again; spec is used only on
  // creation.
  auto* dialog = window->findChild<CMarkerDlg*>(QString(), Qt::FindDirectChildrenOnly);
  if (dialog == nullptr) dialog = new CMarkerDlg(spec, window);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

void CMarkerDlg::ApplyEnableRules() {
  start_->setEnabled(MarkerStartEnabled(mode_->currentIndex()));
  end_->setEnabled(MarkerEndEnabled(mode_->currentIndex()));
}

// Disabled fields are read as well, so their text reaches StoreMarkerDialog in every mode.
void CMarkerDlg::Store() {
  MarkerDialogFields fields;
  fields.index = mode_->currentIndex();
  fields.startText = start_->text().toStdString();
  fields.endText = end_->text().toStdString();
  spec_ = StoreMarkerDialog(fields);
}

void CMarkerDlg::OnModeChanged() {
  ApplyEnableRules();
  Store();
}

void CMarkerDlg::OnReset() {
  {
    // Without the blockers each cleared control would store a half-reset spec. As they also
    // silence the mode change, OnModeChanged is called afterwards to update the fields and store
    // once.
    const QSignalBlocker blockStart(start_);
    const QSignalBlocker blockEnd(end_);
    const QSignalBlocker blockMode(mode_);
    start_->clear();
    end_->clear();
    mode_->setCurrentIndex(0);
  }
  OnModeChanged();
}

}  // namespace nahtstein
