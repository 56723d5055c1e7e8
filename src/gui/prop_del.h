// The "Löschen" page: deletes what lies inside or outside a box, and the marked strand.
#pragma once

#include "gui/prop_page.h"
#include "pages/delete_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nahtstein {

class CPropDel : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropDel(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls (`inside` as of the last click).
  const DeleteFields& fields() const { return fields_; }
  // Shows the fields in the controls.
  void SetFields(const DeleteFields& fields);

  QRadioButton* insideButton() const { return inside_; }
  QRadioButton* outsideButton() const { return outside_; }
  QPushButton* markerButton() const { return marker_; }

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  DeleteFields fields_;
  QCheckBox* immobilien_ = nullptr;
  QCheckBox* gleise_ = nullptr;
  QCheckBox* rollmaterial_ = nullptr;
  QLineEdit* xmin_ = nullptr;
  QLineEdit* ymin_ = nullptr;
  QLineEdit* zmin_ = nullptr;
  QLineEdit* xmax_ = nullptr;
  QLineEdit* ymax_ = nullptr;
  QLineEdit* zmax_ = nullptr;
  QRadioButton* inside_ = nullptr;
  QRadioButton* outside_ = nullptr;
  QCheckBox* gleisstrang_ = nullptr;
  QPushButton* marker_ = nullptr;
};

}  // namespace nahtstein
