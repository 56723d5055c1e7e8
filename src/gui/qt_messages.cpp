#include "gui/qt_messages.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace nahtstein {

std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, std::string_view text, QWidget* parent) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(QString::fromUtf8(kAppCaption.data(), static_cast<qsizetype>(kAppCaption.size())));
  box->setIcon(kind == BoxKind::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon);
  // Layout names may hold '<' or '&'; they must not be taken for markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box->setDefaultButton(ok);
  box->setEscapeButton(ok);
  return box;
}

void QtMessages::Show(BoxKind kind, std::string_view text) {
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = QApplication::activeWindow();
  if (parent == nullptr) parent = window_;
  auto box = MakeMessageBox(kind, text, parent);
  // The window manager may leave a box without the focus when the program was not in
  // front; once the box is open it asks for it.
  QMessageBox* shown = box.get();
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
  box->exec();
  QApplication::restoreOverrideCursor();
}

void QtMessages::Warn(std::string_view text) { Show(BoxKind::kWarning, text); }
void QtMessages::Info(std::string_view text) { Show(BoxKind::kInformation, text); }
void QtMessages::Choice(std::string_view text) { Show(BoxKind::kChoice, text); }

void QtMessages::Diagnostic(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace nahtstein
