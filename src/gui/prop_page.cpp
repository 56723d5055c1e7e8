/*
 * Runs the cycle shared by the pages: copy the controls into fields, run the page's operation,
 * then report or end the program. The buttons and the Return key lead into RunOperation, which
 * calls the two virtual steps a page supplies. A derived constructor fills body(), adds any extra
 * buttons and then calls SetTabOrder, in that order. Flags keep track of a running operation,
 * muted messages and unsaved typing.
 */
#include "gui/prop_page.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app_settings.h"
#include "gui/page_widgets.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "pages/page_keys.h"
#include "support/messages.h"

namespace nahtstein {

CPropPage::CPropPage(const PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* outer = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  outer->addLayout(body_);
  outer->addStretch(1);

  buttonRow_ = new QHBoxLayout;
  buttonRow_->addStretch(1);
  const auto text = [](std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  };
  ok_ = new QPushButton(text(kOkButtonText), this);
  apply_ = new QPushButton(text(kApplyButtonText), this);
  cancel_ = new QPushButton(text(kCancelButtonText), this);
  for (QPushButton* b : {ok_, apply_, cancel_}) {
    // Return runs "Übernehmen" from a text field only (keyPressEvent); no button is the
    // default that Return would press, least of all "OK", which ends the program.
    b->setAutoDefault(false);
    buttonRow_->addWidget(b);
  }
  outer->addLayout(buttonRow_);

  connect(ok_, &QPushButton::clicked, this, &CPropPage::OnOk);
  connect(apply_, &QPushButton::clicked, this, &CPropPage::OnApply);
  connect(cancel_, &QPushButton::clicked, this, &CPropPage::OnCancel);
}

// The default result counts as failure, so a failed UpdateFields skips the operation and callers
// see false. The recent list and typed_ change only on success; after a failure the page still
// counts as edited.
PageResult CPropPage::RunOperation() {
  // Keeps a second click or Return that is delivered during an operation from starting another one
  // on the same layout.
  if (running_) return {};
  running_ = true;
  PageResult result;
  {
    WaitCursor wait;
    if (UpdateFields()) result = PageOperation();
  }
  if (result) {
    AddRecentLayout(context_.state.currentLayoutPath);
    typed_ = false;
  }
  running_ = false;
  return result;
}

// A failed operation leaves the program open, so the user can correct the fields and try again.
void CPropPage::OnOk() {
  if (RunOperation()) context_.endProgram();
}

void CPropPage::OnApply() {
  if (const PageResult result = RunOperation()) context_.messages.Info(OperationDoneText(result));
}

void CPropPage::OnCancel() { context_.endProgram(); }

void CPropPage::keyPressEvent(QKeyEvent* event) {
  // A text field passes Return on to its page; a button or a box that has the focus keeps it.
  QWidget* focused = window()->focusWidget();
  const bool inField = focused != nullptr && isAncestorOf(focused) && focused->isEnabled() &&
                       (qobject_cast<QLineEdit*>(focused) != nullptr || qobject_cast<QComboBox*>(focused) != nullptr);
  if (inField && event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    event->accept();
    OnApply();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CPropPage::showEvent(QShowEvent* event) {
  for (size_t i = 1; i < tabChain_.size(); ++i) setTabOrder(tabChain_[i - 1], tabChain_[i]);
  // The edits are connected once only; without the flag each showing would add another connection
  // per edit.
  if (!watching_) {
    watching_ = true;
    // textEdited comes from the user only (typing, pasting), not from the page filling a
    // field; the line edits of editable combo boxes are among them.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
      connect(edit, &QLineEdit::textEdited, this, [this] { typed_ = true; });
  }
  QWidget::showEvent(event);
}

QPushButton* CPropPage::AddButton(const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setAutoDefault(false);
  // The extra buttons sit at indices 0, 1 and so on, in the order they were added, and push the
  // stretch and the three standard buttons to the right.
  buttonRow_->insertWidget(static_cast<int>(extraButtons_.size()), button);
  extraButtons_.push_back(button);
  return button;
}

// The eight controls of CPropKonv, for example, plus its marker button and the three standard ones
// make a chain of 12, linked as 11 neighbouring pairs.
void CPropPage::SetTabOrder(std::vector<QWidget*> controls) {
  tabChain_ = std::move(controls);
  tabChain_.insert(tabChain_.end(), extraButtons_.begin(), extraButtons_.end());
  tabChain_.insert(tabChain_.end(), {ok_, apply_, cancel_});
  for (size_t i = 1; i < tabChain_.size(); ++i) setTabOrder(tabChain_[i - 1], tabChain_[i]);
}

// Writes the same fields as a normal copy; only the warnings from TypedText are muted, and quiet_
// is reset on failure too.
bool CPropPage::PeekFields() {
  quiet_ = true;
  const bool ok = UpdateFields();
  quiet_ = false;
  return ok;
}

std::optional<std::string> CPropPage::TypedText(const QLineEdit* edit, const QString& label) const {
  // Both byte arrays are named locals because the string views below point into them during the
  // call.
  const QByteArray utf8 = edit->text().toUtf8();
  const QByteArray name = label.toUtf8();
  SilentMessages silent;
  return TypedFieldText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                        std::string_view(name.constData(), static_cast<size_t>(name.size())),
                        quiet_ ? static_cast<Messages&>(silent) : context_.messages);
}

}  // namespace nahtstein
