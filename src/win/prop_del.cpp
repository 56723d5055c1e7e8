/*
 * Fills the deletion page from its fields and copies the controls back before an operation. Two
 * tables pair each control with a DeleteFields member, so OnInit and UpdateFields walk the same
 * pairs in opposite directions. The choice between inside and outside goes another way: OnCommand
 * stores it at the click, and UpdateFields carries it along. PageOperation then hands the fields
 * to ApplyDeletePage together with the layout path and the marker from the shared state.
 */
#include "win/prop_del.h"

#include "pages/page_cycle.h"
#include "win/resource.h"

namespace nahtstein::win {

namespace {

struct TextControl {
  int id;
  const char* label;
  std::string DeleteFields::*field;
};
constexpr TextControl kTexts[] = {
    {IDC_DEL_XMIN, "Xmin", &DeleteFields::xmin}, {IDC_DEL_YMIN, "Ymin", &DeleteFields::ymin},
    {IDC_DEL_ZMIN, "Zmin", &DeleteFields::zmin}, {IDC_DEL_XMAX, "Xmax", &DeleteFields::xmax},
    {IDC_DEL_YMAX, "Ymax", &DeleteFields::ymax}, {IDC_DEL_ZMAX, "Zmax", &DeleteFields::zmax}};

struct BoxControl {
  int id;
  bool DeleteFields::*field;
};
constexpr BoxControl kBoxes[] = {{IDC_DEL_IMMOS, &DeleteFields::immobilien},
                                 {IDC_DEL_GLEISE, &DeleteFields::gleise},
                                 {IDC_DEL_ROLLS, &DeleteFields::rollmaterial},
                                 {IDC_DEL_STRAND, &DeleteFields::gleisstrang}};

}  // namespace

CPropDel::CPropDel(const PageContext& context) : CPropPage(context, IDD_PROP_DEL) {}

void CPropDel::OnInit() {
  for (const BoxControl& b : kBoxes) SetChecked(b.id, fields_.*b.field);
  for (const TextControl& t : kTexts) SetText(t.id, fields_.*t.field);
  // Neither mode shows as chosen at first, although the page deletes inside the box until
  // the other one is clicked.
}

bool CPropDel::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_DEL_INSIDE:
      fields_.inside = true;
      return true;
    case IDC_DEL_OUTSIDE:
      fields_.inside = false;
      return true;
    case IDC_MARKER_DEF:
      if (context().showMarkerDialog) context().showMarkerDialog();
      return true;
    default:
      return false;
  }
}

bool CPropDel::UpdateFields() {
  // Works on a copy so that a refused text changes nothing: if Zmin fails, the Xmin and Ymin
  // already read are dropped too. The copy also keeps inside, which no table row covers.
  DeleteFields f = fields_;
  for (const TextControl& t : kTexts) {
    std::optional<std::string> text = TypedText(t.id, t.label);
    if (!text) return false;
    f.*t.field = std::move(*text);
  }
  for (const BoxControl& b : kBoxes) f.*b.field = Checked(b.id);
  fields_ = std::move(f);
  return true;
}

PageResult CPropDel::PageOperation() {
  return ApplyDeletePage(fields_, context().state.markerSpec, context().state.currentLayoutPath, context().messages,
                         context().state.cycle);
}

}  // namespace nahtstein::win
