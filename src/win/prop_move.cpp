/*
 * Shows the move settings in the controls and reads them back before ApplyMovePage changes the
 * layout. OnInit writes fields_ to the check boxes and texts; RunOperation in the base class calls
 * UpdateFields and, only if that succeeds, PageOperation, so the operation sees a complete set.
 */
#include "win/prop_move.h"

#include "pages/page_cycle.h"
#include "win/resource.h"

namespace nahtstein::win {

namespace {

struct TextControl {
  int id;
  const char* label;
  std::string MoveFields::*field;
};
constexpr TextControl kTexts[] = {{IDC_MOVE_X, "X:", &MoveFields::x},
                                  {IDC_MOVE_Y, "Y:", &MoveFields::y},
                                  {IDC_MOVE_Z, "Z:", &MoveFields::z},
                                  {IDC_MOVE_ZSET, "Z-Wert setzen auf", &MoveFields::zSet}};

}  // namespace

CPropMove::CPropMove(const PageContext& context) : CPropPage(context, IDD_PROP_MOVE) {}

void CPropMove::OnInit() {
  SetChecked(IDC_MOVE_GLEISE, fields_.gleise);
  SetChecked(IDC_MOVE_IMMOS, fields_.immobilien);
  SetChecked(IDC_MOVE_KAMERAS, fields_.kameras);
  for (const TextControl& t : kTexts) SetText(t.id, fields_.*t.field);
}

bool CPropMove::UpdateFields() {
  // All texts must pass before fields_ is replaced: with X: accepted and Y: refused, the old X:
  // stays and the check boxes are not read.
  MoveFields f = fields_;
  for (const TextControl& t : kTexts) {
    std::optional<std::string> text = TypedText(t.id, t.label);
    if (!text) return false;
    f.*t.field = std::move(*text);
  }
  f.gleise = Checked(IDC_MOVE_GLEISE);
  f.immobilien = Checked(IDC_MOVE_IMMOS);
  f.kameras = Checked(IDC_MOVE_KAMERAS);
  fields_ = std::move(f);
  return true;
}

PageResult CPropMove::PageOperation() {
  return ApplyMovePage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

}  // namespace nahtstein::win
