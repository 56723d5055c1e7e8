#include "gui/prop_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app_settings.h"
#include "gui/page_widgets.h"
#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "support/messages.h"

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

PageResult CPropPage::RunOperation() {
  if (running_) return {};
  running_ = true;
  PageResult result;
  {
    WaitCursor wait;
    if (UpdateFields()) result = PageOperation();
  }
  if (result) AddRecentLayout(context_.state.currentLayoutPath);
  running_ = false;
  return result;
}

void CPropPage::OnOk() {
  if (RunOperation()) context_.endProgram();
}

void CPropPage::OnApply() {
  if (const PageResult result = RunOperation()) context_.messages.Info(OperationDoneText(result));
}

void CPropPage::OnCancel() { context_.endProgram(); }

QPushButton* CPropPage::AddButton(const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setAutoDefault(false);
  buttonRow_->insertWidget(static_cast<int>(extraButtons_.size()), button);
  extraButtons_.push_back(button);
  return button;
}

void CPropPage::SetTabOrder(std::initializer_list<QWidget*> controls) {
  std::vector<QWidget*> chain(controls);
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
  const QByteArray name = label.toUtf8();
  SilentMessages silent;
  return TypedFieldText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                        std::string_view(name.constData(), static_cast<size_t>(name.size())),
                        quiet_ ? static_cast<Messages&>(silent) : context_.messages);
}

}  // namespace nahtstein
