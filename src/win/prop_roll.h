// The "Rollmaterial" page: change, delete or turn vehicles, and their exact values.
#pragma once

#include "pages/roll_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropRoll final : public CPropPage {
 public:
  explicit CPropRoll(const PageContext& context);
  const RollFields& fields() const { return fields_; }

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool OnCommand(int id, int code) override;

 private:
  void ShowFields(const RollFields& fields);
  void ApplyEnabling() const;
  void FillList(int id);
  void Browse();

  RollFields fields_;
};

}  // namespace nahtstein::win
