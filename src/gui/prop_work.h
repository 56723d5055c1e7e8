// The "Bearbeiten" page: ramp, parallel track, reversal, track-style converter, switch
// clean-up and marker action on the marked strand.
#pragma once

#include <array>
#include <functional>

#include <QComboBox>

#include "gui/filling_combo.h"
#include "gui/prop_page.h"
#include "pages/edit_page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nahtstein {

class CPropWork : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropWork(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls (the style mode as of the last click).
  const WorkFields& fields() const { return fields_; }
  // Shows the fields in the controls.
  void SetFields(const WorkFields& fields);

  QComboBox* customStyleCombo() const { return customStyle_; }
  QComboBox* targetStyleCombo() const { return targetStyle_; }
  QComboBox* markerActionList() const { return markerAction_; }
  QRadioButton* modeButton(int mode) const { return modes_[static_cast<size_t>(mode)]; }
  QPushButton* markerButton() const { return marker_; }

  // Loads the current layout and fills the free style combo with its styles.
  void FillCustomStyles();
  // Fills "nach:" again from the new folder's track styles; the typed text stays.
  void HostDirChanged() override;

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  void FillTargetStyles();

  WorkFields fields_;
  QCheckBox* rampe_ = nullptr;
  QLineEdit* z1_ = nullptr;
  QLineEdit* z2_ = nullptr;
  QLineEdit* steigung_ = nullptr;
  QCheckBox* parallelgleis_ = nullptr;
  QLineEdit* abstand_ = nullptr;
  QCheckBox* umkehren_ = nullptr;
  QCheckBox* weichenLoeschen_ = nullptr;
  QCheckBox* strangUmkehren_ = nullptr;
  std::array<QCheckBox*, 5> styleBoxes_{};
  QCheckBox* customBox_ = nullptr;
  CFillingCombo* customStyle_ = nullptr;
  QComboBox* targetStyle_ = nullptr;
  QCheckBox* unneededSwitches_ = nullptr;
  std::array<QRadioButton*, 3> modes_{};  // by mode: "Nichts", "ganze Anlage", "Marker benutzen"
  QComboBox* markerAction_ = nullptr;
  QPushButton* marker_ = nullptr;
};

}  // namespace nahtstein
