// A combo box whose list is filled just before it drops down: the pages' lists come from
// the layout or the host folder as they are at that moment.
#pragma once

#include <functional>

#include <QComboBox>

namespace nahtstein {

class CFillingCombo : public QComboBox {
 public:
  explicit CFillingCombo(std::function<void()> fill, QWidget* parent = nullptr)
      : QComboBox(parent), fill_(std::move(fill)) {}
  void showPopup() override {
    if (fill_) fill_();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> fill_;
};

}  // namespace nahtstein
