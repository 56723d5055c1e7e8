// The "Immobilien" page: change, insert and delete placed models, their exact values, and
// the Immobilien list.
#pragma once

#include "pages/immo_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropImmo final : public CPropPage {
 public:
  explicit CPropImmo(const PageContext& context);
  const ImmoFields& fields() const { return fields_; }

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool OnCommand(int id, int code) override;

 private:
  void ShowFields();
  void FillNameList();
  void ChooseModel();
  void FetchExactValues();

  ImmoFields fields_;
};

}  // namespace nahtstein::win
