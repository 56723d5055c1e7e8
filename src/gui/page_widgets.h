// Small builders shared by the Qt pages.
#pragma once

#include <string_view>

#include <QApplication>
#include <QString>

class QLineEdit;
class QWidget;

namespace nahtstein {

// A text field named for the page tests and the page's own look-ups, at least
// minimumWidth pixels wide.
QLineEdit* NewEdit(const char* name, int minimumWidth, QWidget* parent);

// Keeps the wait cursor up while a page loads or changes a layout, on every way out.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Makes edit a field that only shows a value: read-only, out of the Tab order, drawn on
// the page's background.
void MakeShowOnly(QLineEdit* edit);

// A page field's text (Windows-1252, as the pages keep it) for a Qt widget.
QString FromCp1252(std::string_view text);

}  // namespace nahtstein
