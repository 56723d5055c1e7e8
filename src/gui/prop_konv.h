// The "Konvertieren" page: bridges into plain track and placed models or plain track,
// buffer-stop elements into end tracks with a buffer stop, and buffer stops at end tracks,
// on the whole layout or the marked strand; and the length and kind of one element.
#pragma once

#include <functional>

#include <QComboBox>

#include "gui/filling_combo.h"
#include "gui/prop_page.h"
#include "pages/convert_page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace nahtstein {

class CPropKonv : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropKonv(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls.
  const KonvParams& params() const { return params_; }
  // The buffer-stop models the page has found in the host's "Prellbock" folder.
  const BufferStopCatalog& bufferStops() const { return bufferStops_; }

  CFillingCombo* modelCombo() const { return model_; }
  QComboBox* conversionList() const { return conversion_; }
  QComboBox* bufferStopCombo() const { return bufferStop_; }
  QLineEdit* nrEdit() const { return nr_; }
  QComboBox* kindList() const { return kind_; }
  QLineEdit* lengthEdit() const { return length_; }
  QPushButton* valuesButton() const { return values_; }
  QCheckBox* markerBox() const { return useMarker_; }
  QPushButton* markerButton() const { return marker_; }

  // Fills the model list from the current layout, as opening the list does.
  void FillModelList();
  // "Werte aus Anlage".
  void ShowTrackValues();

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  // Fills the buffer-stop combo while it is still empty; part of every copy of the fields.
  void FillBufferStops();

  KonvParams params_;
  BufferStopCatalog bufferStops_;
  CFillingCombo* model_ = nullptr;
  QComboBox* conversion_ = nullptr;
  QComboBox* bufferStop_ = nullptr;
  QLineEdit* nr_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* length_ = nullptr;
  QPushButton* values_ = nullptr;
  QCheckBox* useMarker_ = nullptr;
  QPushButton* marker_ = nullptr;
};

}  // namespace nahtstein
