// The "Verschieben" page: shifts tracks, placed models and cameras, or sets their height.
#pragma once

#include "pages/move_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropMove final : public CPropPage {
 public:
  explicit CPropMove(const PageContext& context);
  const MoveFields& fields() const { return fields_; }

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;

 private:
  MoveFields fields_;
};

}  // namespace nahtstein::win
