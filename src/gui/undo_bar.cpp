#include "gui/undo_bar.h"

#include <string>

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

#include "pages/page_cycle.h"
#include "pages/undo_page.h"
#include "support/messages.h"

namespace nahtstein {

namespace {

constexpr const char* kBackupKey = "Sicherung";

}  // namespace

CUndoBar::CUndoBar(const PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  undo_ = new QToolButton(this);
  undo_->setText(QStringLiteral("&Rückgängig"));
  undo_->setToolTip(QStringLiteral("Holt die vorige Fassung der Anlage aus ihrer Sicherung zurück."));
  undo_->setAutoRaise(true);
  undo_->setFocusPolicy(Qt::TabFocus);
  undo_->setPopupMode(QToolButton::MenuButtonPopup);
  row->addWidget(undo_);

  auto* menu = new QMenu(undo_);
  backup_ = menu->addAction(QStringLiteral("&Sicherung anlegen"));
  backup_->setToolTip(QStringLiteral("Vor jedem Speichern bleibt die vorige Fassung als ANLAGE.bak neben der Anlage."));
  backup_->setCheckable(true);
  undo_->setMenu(menu);

  const bool keep = QSettings().value(kBackupKey, true).toBool();
  backup_->setChecked(keep);
  context_.state.cycle.keepBackup = keep;
  connect(backup_, &QAction::toggled, this, [this](bool on) {
    context_.state.cycle.keepBackup = on;
    QSettings().setValue(kBackupKey, on);
  });
  connect(undo_, &QToolButton::clicked, this, &CUndoBar::Undo);
}

void CUndoBar::Undo() {
  if (context_.state.currentLayoutPath.empty()) {
    context_.messages.Warn("Bitte zuerst eine Anlage wählen (Verbinden, „Anlage1“).\n");
    return;
  }
  if (UndoLastChange(context_.state.currentLayoutPath, context_.messages, context_.state.cycle))
    context_.messages.Info(UndoDoneText());
}

}  // namespace nahtstein
