// The "Löschen" page: deletes what lies inside or outside a box, and the marked strand.
#pragma once

#include "pages/delete_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropDel final : public CPropPage {
 public:
  explicit CPropDel(const PageContext& context);
  const DeleteFields& fields() const { return fields_; }

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool OnCommand(int id, int code) override;

 private:
  DeleteFields fields_;
};

}  // namespace nahtstein::win
