/*
 * Lays out the page frame and drives the cycle behind its buttons. "OK" and "Übernehmen" share
 * RunOperation and differ in what follows success: ending the program or showing a message. The
 * derived page supplies the two steps, and quiet_ lets the same copying step run without warnings.
 */
#include "gui/prop_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app_settings.h"
#include "gui/page_widgets.h"
#include "pages/page_cycle.h"
#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

CPropPage::CPropPage(const PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* outer = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  outer->addLayout(body_);
  outer->addStretch(1);

  buttonRow_ = new QHBoxLayout;
  buttonRow_->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  apply_ = new QPushButton(QStringLiteral("Übernehmen"), this);
  cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  for (QPushButton* b : {ok_, apply_, cancel_}) {
    // Return in an edit field must not run the operation or end the program.
    b->setAutoDefault(false);
    buttonRow_->addWidget(b);
  }
  outer->addLayout(buttonRow_);

  connect(ok_, &QPushButton::clicked, this, &CPropPage::OnOk);
  connect(apply_, &QPushButton::clicked, this, &CPropPage::OnApply);
  connect(cancel_, &QPushButton::clicked, this, &CPropPage::OnCancel);
}

bool CPropPage::RunOperation() {
  // Refuses a second start while the first still runs, for instance from an event handled while a
  // message box is open.
  if (running_) return false;
  running_ = true;
  bool ok = false;
  {
    WaitCursor wait;
    // A failed copy skips the operation, which would otherwise work on outdated fields.
    ok = UpdateFields() && PageOperation();
  }
  if (ok) AddRecentLayout(context_.state.currentLayoutPath);
  running_ = false;
  return ok;
}

void CPropPage::OnOk() {
  if (RunOperation()) context_.endProgram();
}

void CPropPage::OnApply() {
  if (RunOperation()) context_.messages.Info(OperationDoneText());
}

void CPropPage::OnCancel() { context_.endProgram(); }

QPushButton* CPropPage::AddButton(const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setAutoDefault(false);
  // The number of earlier extra buttons is the insertion index: the first goes to 0, the second to
  // 1, both left of the stretch.
  buttonRow_->insertWidget(static_cast<int>(extraButtons_.size()), button);
  extraButtons_.push_back(button);
  return button;
}

void CPropPage::SetTabOrder(std::initializer_list<QWidget*> controls) {
  std::vector<QWidget*> chain(controls);
  // Extra buttons are taken as they are now, so a page calls AddButton before SetTabOrder.
  chain.insert(chain.end(), extraButtons_.begin(), extraButtons_.end());
  chain.insert(chain.end(), {ok_, apply_, cancel_});
  for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

bool CPropPage::PeekFields() {
  quiet_ = true;
  const bool ok = UpdateFields();
  quiet_ = false;
  return ok;
}

std::optional<std::string> CPropPage::TypedText(const QLineEdit* edit, const QString& label) const {
  const QByteArray utf8 = edit->text().toUtf8();
  std::optional<std::string> cp1252 =
      Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  // The result is the same in quiet mode; only the warning is dropped, which is what PeekFields
  // relies on.
  if (!cp1252 && !quiet_) {
    const QString text =
        QStringLiteral("Das Feld „%1“ enthält ein Zeichen, das Windows-1252 nicht darstellen kann.\n").arg(label);
    context_.messages.Warn(text.toStdString());
  }
  return cp1252;
}

}  // namespace nahtstein
