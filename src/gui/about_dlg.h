// The about box "Info über nahtstein".
#pragma once

#include <QDialog>

class QPushButton;

namespace nahtstein {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  QPushButton* okButton() const { return ok_; }

 private:
  QPushButton* ok_ = nullptr;
};

}  // namespace nahtstein
