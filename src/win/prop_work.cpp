/*
 * Ties the editing dialog's controls to one WorkFields value through tables of control numbers and
 * members. OnInit fills the lists and then shows the value; UpdateFields reads texts, ticks and
 * the marker action back, while the mode is stored as soon as its radio button is clicked. The
 * target styles are built from the host folder and the custom styles from the current layout, and
 * refilling either list puts the typed text back. PageOperation combines the stored fields with
 * the marker and layout held in the shared page state.
 */
#include "win/prop_work.h"

#include "pages/page_cycle.h"
#include "support/host_dir.h"
#include "win/resource.h"
#include "win/win_text.h"

namespace nahtstein::win {

namespace {

struct TextControl {
  int id;
  const char* label;
  std::string WorkFields::*field;
};
constexpr TextControl kTexts[] = {{IDC_WORK_Z1, "Z1", &WorkFields::z1},
                                  {IDC_WORK_Z2, "Z2", &WorkFields::z2},
                                  {IDC_WORK_STEIGUNG, "Steigung", &WorkFields::steigung},
                                  {IDC_WORK_ABSTAND, "Abstand", &WorkFields::abstand},
                                  {IDC_WORK_STYLE_COMBO, "Gleisstil", &WorkFields::customStyleText},
                                  {IDC_WORK_TARGET, "nach", &WorkFields::targetStyleText}};

struct BoxControl {
  int id;
  bool WorkFields::*field;
};
constexpr BoxControl kBoxes[] = {{IDC_WORK_RAMPE, &WorkFields::rampe},
                                 {IDC_WORK_PARALLEL, &WorkFields::parallelgleis},
                                 {IDC_WORK_UMKEHREN, &WorkFields::umkehren},
                                 {IDC_WORK_WEICHEN, &WorkFields::weichenLoeschen},
                                 {IDC_WORK_STRANG, &WorkFields::strangUmkehren},
                                 {IDC_WORK_STYLE_CUSTOM, &WorkFields::customStyle},
                                 {IDC_WORK_UNNEEDED, &WorkFields::nichtBenoetigteWeichen}};

// The style boxes in the order of kStyleBoxes.
constexpr int kStyleBoxIds[] = {IDC_WORK_STYLE_GLEISE, IDC_WORK_STYLE_ELGLEISE, IDC_WORK_STYLE_STRASSEN,
                                IDC_WORK_STYLE_ELSTRASSEN, IDC_WORK_STYLE_WASSER};
// One index serves both arrays and fields_.styleBoxes, so differing lengths must not compile; the
// order has to be kept by hand.
static_assert(std::size(kStyleBoxIds) == kStyleBoxes.size());

// The radio buttons by mode number.
constexpr int kModeIds[] = {IDC_WORK_MODE_NOTHING, IDC_WORK_MODE_WHOLE, IDC_WORK_MODE_MARKERS};

}  // namespace

CPropWork::CPropWork(const PageContext& context) : CPropPage(context, IDD_PROP_WORK) {}

void CPropWork::OnInit() {
  // The list is filled before the loop over kTexts, because that loop writes the target text into
  // this same control.
  SetComboItems(IDC_WORK_TARGET, TargetStyleItems(BuildTrackStyleList(HostInstallDir(), &context().messages)));
  // The items must be in the box before SetComboIndex below can select one of them.
  SetComboUtf8Items(IDC_WORK_MARKER_ACTION, {kMarkerActionItems.begin(), kMarkerActionItems.end()});
  for (const TextControl& t : kTexts) SetText(t.id, fields_.*t.field);
  for (const BoxControl& b : kBoxes) SetChecked(b.id, fields_.*b.field);
  for (size_t i = 0; i < kStyleBoxes.size(); ++i) SetChecked(kStyleBoxIds[i], fields_.styleBoxes[i]);
  SetComboIndex(IDC_WORK_MARKER_ACTION, fields_.markerAction);
  // None of the three modes shows as chosen at first; the mode is "Nichts" until one is
  // clicked.
}

bool CPropWork::OnCommand(int id, int code) {
  if (id == IDC_WORK_STYLE_COMBO && code == CBN_DROPDOWN) {
    FillCustomStyles();
    return true;
  }
  if (code != BN_CLICKED) return false;
  // The position in kModeIds is the stored mode number: a click on IDC_WORK_MODE_MARKERS gives 2.
  // Reordering the array would change what styleMode means to its readers.
  for (int mode = 0; mode < 3; ++mode)
    if (id == kModeIds[mode]) {
      fields_.styleMode = mode;
      return true;
    }
  if (id == IDC_MARKER_DEF) {
    // The callback may be unset; the click then does nothing but still counts as handled.
    if (context().showMarkerDialog) context().showMarkerDialog();
    return true;
  }
  return false;
}

// The target styles come from the UBEK folder; what is typed stays.
void CPropWork::HostDirChanged() {
  // Without a window there is no list to refresh; OnInit asks for the host folder itself when it
  // fills the controls.
  if (!hwnd()) return;
  const std::string typed = Utf8Text(IDC_WORK_TARGET);
  SetComboItems(IDC_WORK_TARGET, TargetStyleItems(BuildTrackStyleList(HostInstallDir())));
  SetUtf8Text(IDC_WORK_TARGET, typed);
}

// The styles of the current layout, read afresh each time the list opens; what is typed
// stays.
void CPropWork::FillCustomStyles() {
  // Read directly and not through UpdateFields, so opening the list neither depends on the other
  // controls nor changes fields_.
  const std::string text = Utf8Text(IDC_WORK_STYLE_COMBO);
  std::optional<std::vector<std::string>> styles;
  {
    WaitCursor wait;
    styles = StylesInLayout(context().state.currentLayoutPath, context().messages);
  }
  // If the styles could not be had, the list and the text stay as they were.
  if (!styles) return;
  SetComboItems(IDC_WORK_STYLE_COMBO, *styles);
  SetUtf8Text(IDC_WORK_STYLE_COMBO, text);
}

// All or nothing: the controls are read into a copy, and a missing text returns before fields_ is
// replaced. The copy starts from fields_ so that styleMode, set by the clicks, survives.
bool CPropWork::UpdateFields() {
  WorkFields f = fields_;
  for (const TextControl& t : kTexts) {
    std::optional<std::string> text = TypedText(t.id, t.label);
    if (!text) return false;
    f.*t.field = std::move(*text);
  }
  for (const BoxControl& b : kBoxes) f.*b.field = Checked(b.id);
  for (size_t i = 0; i < kStyleBoxes.size(); ++i) f.styleBoxes[i] = Checked(kStyleBoxIds[i]);
  f.markerAction = ComboIndex(IDC_WORK_MARKER_ACTION);
  fields_ = std::move(f);
  return true;
}

PageResult CPropWork::PageOperation() {
  return ApplyWorkPage(fields_, context().state.markerSpec, context().state.currentLayoutPath, context().messages,
                       context().state.cycle);
}

}  // namespace nahtstein::win
