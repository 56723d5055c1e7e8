/*
 * Helpers that create a named line edit, turn one into a display field and convert Windows-1252
 * text for Qt.
 */
#include "gui/page_widgets.h"

#include <QLineEdit>
#include <QPalette>

#include "support/text.h"

namespace nahtstein {

QLineEdit* NewEdit(const char* name, int minimumWidth, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(minimumWidth);
  return edit;
}

void MakeShowOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  // A click still gives focus, so the text can be selected and copied.
  edit->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
}

QString FromCp1252(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

}  // namespace nahtstein
