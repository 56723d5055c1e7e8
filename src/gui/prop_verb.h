// The "Verbinden" page: joins a second layout onto the current one. Its "Anlage1:" field
// is the layout that every page of the sheet works on; it offers the recent layouts as
// completions (all of them on the down arrow).
#pragma once

#include "gui/prop_page.h"
#include "pages/join_page.h"

class QCheckBox;
class QCompleter;
class QStringListModel;
class QLineEdit;
class QPushButton;

namespace nahtstein {

class CPropVerb : public CPropPage {
  Q_OBJECT

 public:
  explicit CPropVerb(const PageContext& context, QWidget* parent = nullptr);

  // The fields as of the last copy from the controls.
  const JoinFields& fields() const { return fields_; }
  // Shows the fields in the controls (and so makes anlage1 the current layout).
  void SetFields(const JoinFields& fields);
  // Takes over what the controls hold, then shows nativePath as Anlage1.
  void OpenLayout(const std::string& nativePath);
  // The completions of Anlage1: the recent layouts.
  QCompleter* recentCompleter() const { return recent_; }

 protected:
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnAnlage1Changed();
  void BrowseAnlage1();
  void BrowseAnlage2();

  JoinFields fields_;
  QLineEdit* anlage1_ = nullptr;
  QLineEdit* anlage2_ = nullptr;
  QPushButton* browse1_ = nullptr;
  QPushButton* browse2_ = nullptr;
  QCheckBox* direkt_ = nullptr;
  QCheckBox* doppelte_ = nullptr;
  QCompleter* recent_ = nullptr;
  QStringListModel* recentModel_ = nullptr;
};

}  // namespace nahtstein
