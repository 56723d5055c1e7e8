#include "gui/undo_bar.h"

#include <string>

#include <QCheckBox>
#include <QHBoxLayout>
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
  backup_ = new QCheckBox(QStringLiteral("Sicherung anlegen"), this);
  backup_->setToolTip(QStringLiteral("Vor jedem Speichern bleibt die vorige Fassung als ANLAGE.bak neben der Anlage."));
  undo_ = new QToolButton(this);
  undo_->setText(QStringLiteral("&Rückgängig"));
  undo_->setToolTip(QStringLiteral("Holt die vorige Fassung der Anlage aus ihrer Sicherung zurück."));
  undo_->setAutoRaise(true);
  undo_->setFocusPolicy(Qt::TabFocus);
  row->addWidget(backup_);
  row->addWidget(undo_);

  const bool keep = QSettings().value(kBackupKey, true).toBool();
  backup_->setChecked(keep);
  PageCycleSettings().keepBackup = keep;
  connect(backup_, &QCheckBox::toggled, this, [](bool on) {
    PageCycleSettings().keepBackup = on;
    QSettings().setValue(kBackupKey, on);
  });
  connect(undo_, &QToolButton::clicked, this, &CUndoBar::Undo);
}

void CUndoBar::Undo() {
  if (context_.state.currentLayoutPath.empty()) {
    context_.messages.Warn("Bitte zuerst eine Anlage wählen (Verbinden, „Anlage1“).\n");
    return;
  }
  if (UndoLastChange(context_.state.currentLayoutPath, context_.messages))
    context_.messages.Info(std::string(kOperationDone) + "\n" + std::string(kUndoDone));
}

}  // namespace nahtstein
