// The "Rollmaterial" page: changes, deletes and turns vehicles, and fills their exact
// values from the layout or from a rolling-stock file.
#pragma once

#include <array>
#include <functional>

#include <QComboBox>

#include "gui/filling_combo.h"
#include "gui/prop_page.h"
#include "pages/roll_page.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nahtstein {

class CPropRoll : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropRoll(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls.
  const RollFields& fields() const { return fields_; }
  // Shows the fields in the controls, the mode's radio button and its enabling.
  void SetFields(const RollFields& fields);

  QComboBox* oldNameCombo() const { return oldName_; }
  QComboBox* oldRolFileCombo() const { return oldRolFile_; }
  // The radio button of a mode (not kNone).
  QRadioButton* modeButton(RollMode mode) const;

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  void OnModeClicked(int id);
  void ApplyEnabling();
  void FillNames();
  void FillRolFiles();
  void ExactValuesFromLayoutClicked();
  void ExactValuesFromRolFileClicked();
  void Browse();

  RollFields fields_;
  CFillingCombo* oldName_ = nullptr;
  CFillingCombo* oldRolFile_ = nullptr;
  QLineEdit* newName_ = nullptr;
  QLineEdit* newRolFile_ = nullptr;
  QPushButton* browse_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QPushButton* fromLayout_ = nullptr;
  QPushButton* fromRolFile_ = nullptr;
  std::array<QLineEdit*, kRollValueFields.size()> values_{};
};

}  // namespace nahtstein
