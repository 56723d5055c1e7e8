#include "gui/page_widgets.h"

#include <QLineEdit>

#include "support/text.h"

namespace nahtstein {

QLineEdit* NewEdit(const char* name, int minimumWidth, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(minimumWidth);
  return edit;
}

QString FromCp1252(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

}  // namespace nahtstein
