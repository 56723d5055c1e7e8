// The "Verschieben" page: shifts tracks, placed models and cameras, or sets their height.
#pragma once

#include "gui/prop_page.h"
#include "pages/move_page.h"

class QCheckBox;
class QLineEdit;

namespace nahtstein {

class CPropMove : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropMove(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls.
  const MoveFields& fields() const { return fields_; }
  // Shows the fields in the controls.
  void SetFields(const MoveFields& fields);

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  MoveFields fields_;
  QCheckBox* gleise_ = nullptr;
  QCheckBox* immobilien_ = nullptr;
  QCheckBox* kameras_ = nullptr;
  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  QLineEdit* z_ = nullptr;
  QLineEdit* zSet_ = nullptr;
};

}  // namespace nahtstein
