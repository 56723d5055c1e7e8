// The "Bearbeiten" page: ramp, parallel track, reversal, style conversion and switch
// clean-up along the marked strand.
#pragma once

#include "pages/edit_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropWork final : public CPropPage {
 public:
  explicit CPropWork(const PageContext& context);
  const WorkFields& fields() const { return fields_; }
  void HostDirChanged() override;

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool OnCommand(int id, int code) override;

 private:
  void FillCustomStyles();

  WorkFields fields_;
};

}  // namespace nahtstein::win
