/*
 * Two tool buttons step the current layout back and forward, and their drop-down menus offer
 * several steps at once. The constructor builds the menus, copies the stored settings into the
 * cycle state and only then connects the signals. From there a click or a menu item goes through
 * Undo or Redo to the page functions, which work on the same state, and UpdateState then enables
 * or disables the buttons. The step items are rebuilt each time a menu is about to open.
 */
#include "gui/undo_bar.h"

#include <string>

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include "pages/page_cycle.h"
#include "pages/undo_page.h"
#include "support/messages.h"

namespace nahtstein {

namespace {

// Stored settings are found by these exact keys; with other spellings the user's choices would be
// ignored and the defaults used.
constexpr const char* kBackupKey = "Sicherung";
constexpr const char* kHistoryKey = "Verlauf";
constexpr int kStateMs = 500;

QToolButton* BarButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  // Tab reaches the button, but a mouse click does not take the keyboard focus from the field
  // being edited.
  button->setFocusPolicy(Qt::TabFocus);
  // Splits the button: its main part emits clicked for a single step, its arrow opens the menu.
  button->setPopupMode(QToolButton::MenuButtonPopup);
  return button;
}

// The steps as menu items before `before` (none: at the end); item k goes k + 1 steps.
void AddSteps(QMenu* menu, const std::vector<std::string>& steps, QAction* before,
              const std::function<void(unsigned)>& go) {
  if (steps.empty()) {
    auto* none = new QAction(QStringLiteral("(keine Schritte)"), menu);
    none->setEnabled(false);
    none->setProperty("schritt", 0);
    menu->insertAction(before, none);
    return;
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    // "&" would mark a mnemonic; a report shows it as it is.
    auto* item = new QAction(QString::fromStdString(steps[i]).replace('&', QStringLiteral("&&")), menu);
    // Captured by value, since the handler runs long after the loop: the third item has i = 2 and
    // calls go(3).
    const auto n = static_cast<unsigned>(i + 1);
    item->setProperty("schritt", n);
    QObject::connect(item, &QAction::triggered, menu, [go, n] { go(n); });
    menu->insertAction(before, item);
  }
}

// Removes the step items before `before`.
void ClearSteps(QMenu* menu, QAction* before) {
  // actions() returns a copy of the list, so removing items while looping is sound. Stopping at
  // `before` keeps the settings below it.
  for (QAction* a : menu->actions()) {
    if (a == before) break;
    menu->removeAction(a);
    // removeAction only detaches the item, which would otherwise live as long as the menu.
    // Deletion waits for the event loop, as the item may still be delivering its signal.
    a->deleteLater();
  }
}

}  // namespace

CUndoBar::CUndoBar(const PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  undo_ = BarButton(QStringLiteral("&Rückgängig"),
                    QStringLiteral("Geht einen Schritt im Verlauf der Anlage zurück (ohne Verlauf: holt die vorige "
                                   "Fassung aus ihrer Sicherung zurück). Das Menü listet die Schritte."),
                    this);
  redo_ = BarButton(QStringLiteral("Wieder&herstellen"),
                    QStringLiteral("Geht einen rückgängig gemachten Schritt wieder vor. Das Menü listet die Schritte."),
                    this);
  row->addWidget(undo_);
  row->addWidget(redo_);

  undoMenu_ = new QMenu(undo_);
  settingsStart_ = undoMenu_->addSeparator();
  backup_ = undoMenu_->addAction(QStringLiteral("&Sicherung anlegen"));
  backup_->setToolTip(
      QStringLiteral("Vor jedem Speichern bleibt die vorige Fassung als ANLAGE.bak neben der Anlage, und die "
                     "Änderung wird ein Schritt im Verlauf."));
  backup_->setCheckable(true);
  QMenu* steps = undoMenu_->addMenu(QStringLiteral("Schritte im &Verlauf"));
  // The group is exclusive by default, so checking one number of steps unchecks the previous one.
  historySteps_ = new QActionGroup(steps);
  const unsigned chosen = QSettings().value(kHistoryKey, kDefaultHistorySteps).toUInt();
  for (const unsigned n : kHistoryStepChoices) {
    QAction* a = steps->addAction(QString::fromStdString(HistoryStepsChoiceText(n)));
    a->setCheckable(true);
    a->setData(n);
    a->setChecked(n == chosen);
    historySteps_->addAction(a);
  }
  undo_->setMenu(undoMenu_);
  redoMenu_ = new QMenu(redo_);
  redo_->setMenu(redoMenu_);

  const bool keep = QSettings().value(kBackupKey, true).toBool();
  // Set before toggled is connected, so restoring the setting does not write it back; the cycle
  // state is therefore filled by hand below.
  backup_->setChecked(keep);
  context_.state.cycle.keepBackup = keep;
  context_.state.cycle.historySteps = chosen;
  connect(backup_, &QAction::toggled, this, [this](bool on) {
    context_.state.cycle.keepBackup = on;
    QSettings().setValue(kBackupKey, on);
  });
  // triggered comes from the user's choice and not from setChecked, so marking the stored choice
  // above saves nothing.
  connect(historySteps_, &QActionGroup::triggered, this, [this](QAction* a) {
    context_.state.cycle.historySteps = a->data().toUInt();
    QSettings().setValue(kHistoryKey, a->data().toUInt());
  });
  // The lambda drops the checked flag of clicked; connected directly, Undo would receive false as
  // 0 steps.
  connect(undo_, &QToolButton::clicked, this, [this] { Undo(1); });
  connect(redo_, &QToolButton::clicked, this, [this] { Redo(1); });
  connect(undoMenu_, &QMenu::aboutToShow, this, &CUndoBar::FillUndoMenu);
  connect(redoMenu_, &QMenu::aboutToShow, this, &CUndoBar::FillRedoMenu);
  auto* timer = new QTimer(this);
  timer->setInterval(kStateMs);
  connect(timer, &QTimer::timeout, this, &CUndoBar::UpdateState);
  timer->start();
  // The first timeout comes only after kStateMs, so the buttons get their initial state here.
  UpdateState();
}

void CUndoBar::UpdateState() {
  const UndoRedoState can = UndoRedoStateOf(context_.state.currentLayoutPath, context_.state.cycle);
  if (undo_->isEnabled() != can.undo) undo_->setEnabled(can.undo);
  if (redo_->isEnabled() != can.redo) redo_->setEnabled(can.redo);
}

QList<QAction*> CUndoBar::historyStepActions() const { return historySteps_->actions(); }

// One query yields both lists, so opening either menu refreshes both. The redo menu holds nothing
// but steps and can be cleared whole, while the undo menu must keep its settings.
void CUndoBar::FillMenus() {
  const HistoryMenus menus = HistoryMenusOf(context_.state);
  ClearSteps(undoMenu_, settingsStart_);
  AddSteps(undoMenu_, menus.undo, settingsStart_, [this](unsigned n) { Undo(n); });
  redoMenu_->clear();
  AddSteps(redoMenu_, menus.redo, nullptr, [this](unsigned n) { Redo(n); });
}

void CUndoBar::FillUndoMenu() { FillMenus(); }

void CUndoBar::FillRedoMenu() { FillMenus(); }

void CUndoBar::Undo(unsigned steps) {
  UndoFromBar(context_.state, steps, context_.messages);
  // Brings the buttons up to date at once instead of at the next timeout, up to half a second
  // later.
  UpdateState();
}

void CUndoBar::Redo(unsigned steps) {
  RedoFromBar(context_.state, steps, context_.messages);
  UpdateState();
}

}  // namespace nahtstein
