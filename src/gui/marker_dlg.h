// The modeless dialog "Marker definieren": where the marked strand begins and ends. It
// stores its controls into the program's MarkerSpec on every change.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace nahtstein {

struct MarkerSpec;

class CMarkerDlg : public QDialog {
  Q_OBJECT

 public:
  // Filled from spec; spec must outlive the dialog.
  explicit CMarkerDlg(MarkerSpec& spec, QWidget* parent = nullptr);

  // The one dialog of the window that `from` belongs to, shared by every page that has
  // "Marker def.": created and filled from the marker settings on the first call, afterwards shown again
  // as it was left.
  static CMarkerDlg* ShowShared(QWidget* from, MarkerSpec& spec);

  QComboBox* modeCombo() const { return mode_; }
  QLineEdit* startEdit() const { return start_; }
  QLineEdit* endEdit() const { return end_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* resetButton() const { return reset_; }

 private:
  void ApplyEnableRules();
  void Store();
  void OnModeChanged();
  void OnReset();

  MarkerSpec& spec_;
  QComboBox* mode_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* reset_ = nullptr;
};

}  // namespace nahtstein
