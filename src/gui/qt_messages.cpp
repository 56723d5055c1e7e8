#include "gui/qt_messages.h"

#include <cstdio>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace nahtstein {

int MessageBoxMinimumWidth(const QString& caption, const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  // The caption in a bold face, the window's icon and its three buttons.
  return QFontMetrics(bold).horizontalAdvance(caption) + 4 * 32 + 24;
}

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, std::string_view text, QWidget* parent) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(QString::fromUtf8(kAppCaption.data(), static_cast<qsizetype>(kAppCaption.size())));
  box->setIcon(icon);
  // Layout names may hold '<' or '&'; they must not be taken for markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // A box as narrow as "Operation ausgeführt." leaves the window manager too little room for
  // the caption beside its buttons ("UBEK...tstein"): the box is made wide enough for all of it.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    grid->addItem(new QSpacerItem(MessageBoxMinimumWidth(box->windowTitle(), box->font()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, std::string_view text, QWidget* parent) {
  auto box = MakeBox(kind == BoxKind::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon, text, parent);
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box->setDefaultButton(ok);
  box->setEscapeButton(ok);
  return box;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(std::string_view question, QWidget* parent) {
  auto box = MakeBox(QMessageBox::Question, question, parent);
  box->addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
  QPushButton* no = box->addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
  box->setDefaultButton(no);
  box->setEscapeButton(no);
  return box;
}

QWidget* QtMessages::Parent() const {
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = QApplication::activeWindow();
  if (parent == nullptr) parent = window_;
  return parent;
}

QAbstractButton* QtMessages::Show(QMessageBox& box) {
  // The window manager may leave a box without the focus when the program was not in
  // front; once the box is open it asks for it.
  QMessageBox* shown = &box;
  QTimer focus;
  focus.setSingleShot(true);
  QObject::connect(&focus, &QTimer::timeout, shown, [shown] {
    shown->activateWindow();
    shown->raise();
    if (QAbstractButton* ok = shown->defaultButton()) ok->setFocus(Qt::ActiveWindowFocusReason);
  });
  focus.start(0);
  // The page runs its operation under the wait cursor; the box itself wants the arrow.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  return box.clickedButton();
}

void QtMessages::Warn(std::string_view text) { Show(*MakeMessageBox(BoxKind::kWarning, text, Parent())); }
void QtMessages::Info(std::string_view text) { Show(*MakeMessageBox(BoxKind::kInformation, text, Parent())); }
void QtMessages::Choice(std::string_view text) { Show(*MakeMessageBox(BoxKind::kChoice, text, Parent())); }

bool QtMessages::Ask(std::string_view question) {
  const auto box = MakeQuestionBox(question, Parent());
  QAbstractButton* clicked = Show(*box);
  return clicked != nullptr && box->buttonRole(clicked) == QMessageBox::YesRole;
}

void QtMessages::Diagnostic(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace nahtstein
