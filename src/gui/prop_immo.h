// The "Immobilien" page: changes, inserts and deletes placed models by name and position,
// shows a model's exact values, and saves and loads the Immobilienliste.
#pragma once

#include "gui/prop_page.h"
#include "pages/immo_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nahtstein {

class CPropImmo : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropImmo(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls (`mode` as of the last click).
  const ImmoFields& fields() const { return fields_; }
  // Shows the fields in the controls.
  void SetFields(const ImmoFields& fields);

  QComboBox* immobilieBox() const { return immobilie_; }

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  void FillNameList();
  void ChooseModel();
  void FetchExactValues();
  void SaveList();
  void LoadList();

  ImmoFields fields_;
  QComboBox* immobilie_ = nullptr;
  QLineEdit* neu_ = nullptr;
  QPushButton* auswaehlen_ = nullptr;
  QRadioButton* aendern_ = nullptr;
  QRadioButton* einfuegen_ = nullptr;
  QRadioButton* loeschen_ = nullptr;
  QCheckBox* doppelte_ = nullptr;
  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  QLineEdit* z_ = nullptr;
  QLineEdit* winkel_ = nullptr;
  QLineEdit* laenge_ = nullptr;
  QLineEdit* breite_ = nullptr;
  QLineEdit* nr_ = nullptr;
  QPushButton* exakt_ = nullptr;
  QPushButton* speichern_ = nullptr;
  QPushButton* laden_ = nullptr;
};

}  // namespace nahtstein
