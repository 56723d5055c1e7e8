/*
 * Lays out a fixed-size dialog with the icon on the left, the version text in the middle and an OK
 * button on the right that closes it.
 */
#include "gui/about_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app_icon.h"

namespace nahtstein {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Info über nahtstein"));
  setWindowIcon(AppIcon());

  auto* icon = new QLabel(this);
  icon->setPixmap(AppIconPixmap(48));
  icon->setAlignment(Qt::AlignTop);
  auto* text = new QLabel(QStringLiteral("UBEK Anlagennahtstein " NAHTSTEIN_VERSION), this);
  text->setTextFormat(Qt::PlainText);
  text->setMinimumWidth(220);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addStretch(1);

  auto* row = new QHBoxLayout(this);
  row->setSpacing(16);
  row->addWidget(icon);
  row->addWidget(text, 1, Qt::AlignVCenter);
  row->addLayout(buttons);
  // The layout holds the dialog at its size hint, so the user cannot resize it and a longer text
  // widens it.
  row->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace nahtstein
