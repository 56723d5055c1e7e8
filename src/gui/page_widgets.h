// Small builders shared by the Qt pages.
#pragma once

#include <string_view>

#include <QString>

class QLineEdit;
class QWidget;

namespace nahtstein {

// A text field named for the page tests and the page's own look-ups, at least
// minimumWidth pixels wide.
QLineEdit* NewEdit(const char* name, int minimumWidth, QWidget* parent);

// A page field's text (Windows-1252, as the pages keep it) for a Qt widget.
QString FromCp1252(std::string_view text);

}  // namespace nahtstein
