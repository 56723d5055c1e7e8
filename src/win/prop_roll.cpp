/*
 * Connects the dialog's controls with one RollFields value, through tables that pair control
 * numbers with members. ShowFields writes the value into the controls and UpdateFields reads it
 * back; the handlers for the lists, the file chooser and the exact values read first, so that
 * typed text is kept. The mode goes its own way: a click stores it in fields_ at once.
 * PageOperation reads no control itself and hands over fields_ as it stands.
 */
#include "win/prop_roll.h"

#include <array>

#include "pages/page_cycle.h"
#include "win/file_chooser.h"
#include "win/resource.h"

namespace nahtstein::win {

namespace {

// The value edits in the order of kRollValueFields.
constexpr std::array<int, 7> kValueIds = {IDC_ROLL_RADSTAND, IDC_ROLL_VORNE,      IDC_ROLL_HINTEN, IDC_ROLL_MASSE,
                                          IDC_ROLL_ANTRIEB,  IDC_ROLL_BREMSKRAFT, IDC_ROLL_REIBUNG};
// Both tables are walked with one index, so an entry added to only one of them stops the build.
// Only the lengths are compared, not the order.
static_assert(kValueIds.size() == kRollValueFields.size());

struct ModeControl {
  int id;
  RollMode mode;
};
constexpr ModeControl kModes[] = {{IDC_ROLL_AENDERN, RollMode::kChangeOne},
                                  {IDC_ROLL_ALLE_AENDERN, RollMode::kChangeAll},
                                  {IDC_ROLL_LOESCHEN, RollMode::kDeleteOne},
                                  {IDC_ROLL_ALLE_LOESCHEN, RollMode::kDeleteAll},
                                  {IDC_ROLL_DREHEN, RollMode::kTurn}};

struct NameControl {
  int id;
  std::string_view label;  // the field's name in a message
  std::string RollFields::*field;
};
constexpr NameControl kNames[] = {{IDC_ROLL_ALT_NAME, "Name", &RollFields::oldName},
                                  {IDC_ROLL_ALT_ROL, "Rol-Datei", &RollFields::oldRolFile},
                                  {IDC_ROLL_NEU_NAME, "neu (Name)", &RollFields::newName},
                                  {IDC_ROLL_NEU_ROL, "neu (Rol-Datei)", &RollFields::newRolFile}};

}  // namespace

CPropRoll::CPropRoll(const PageContext& context) : CPropPage(context, IDD_PROP_ROLL) {}

void CPropRoll::OnInit() { ShowFields(fields_); }

// No mode: none is shown as chosen.
void CPropRoll::ShowFields(const RollFields& fields) {
  // OnInit passes fields_ itself, the other callers a changed copy; the loops below read the
  // member, so both cases show the stored state.
  fields_ = fields;
  for (const NameControl& n : kNames) SetText(n.id, fields_.*n.field);
  for (size_t i = 0; i < kValueIds.size(); ++i) SetText(kValueIds[i], fields_.*kRollValueFields[i].text);
  for (const ModeControl& m : kModes) SetChecked(m.id, fields_.mode == m.mode);
  ApplyEnabling();
}

// The result depends on the mode alone, so this must run after each change of fields_.mode. The
// value edits are not touched.
void CPropRoll::ApplyEnabling() const {
  const RollEnabling e = RollControlsEnabled(fields_.mode);
  EnableWindow(Control(IDC_ROLL_ALT_NAME), e.oldName);
  EnableWindow(Control(IDC_ROLL_NEU_NAME), e.newName);
  EnableWindow(Control(IDC_ROLL_ALT_ROL), e.oldRolFile);
  EnableWindow(Control(IDC_ROLL_NEU_ROL), e.newRolFile);
  EnableWindow(Control(IDC_ROLL_NEU_ROL_BROWSE), e.browse);
}

// Reads into a copy and stores it only at the end: if TypedText yields nothing for one control,
// fields_ keeps its old state, including the texts read before that one. Starting from fields_
// carries the mode over, which is not read from the radio buttons here.
bool CPropRoll::UpdateFields() {
  RollFields f = fields_;
  for (const NameControl& n : kNames) {
    std::optional<std::string> text = TypedText(n.id, n.label);
    if (!text) return false;
    f.*n.field = std::move(*text);
  }
  for (size_t i = 0; i < kValueIds.size(); ++i) {
    std::string_view label = kRollValueFields[i].label;
    // A label "X:" is handed on as "X"; one without a colon stays as it is.
    if (label.ends_with(':')) label.remove_suffix(1);
    std::optional<std::string> text = TypedText(kValueIds[i], label);
    if (!text) return false;
    f.*kRollValueFields[i].text = std::move(*text);
  }
  fields_ = std::move(f);
  return true;
}

bool CPropRoll::OnCommand(int id, int code) {
  if ((id == IDC_ROLL_ALT_NAME || id == IDC_ROLL_ALT_ROL) && code == CBN_DROPDOWN) {
    FillList(id);
    return true;
  }
  if (code != BN_CLICKED) return false;
  for (const ModeControl& m : kModes)
    if (id == m.id) {
      fields_.mode = m.mode;
      ApplyEnabling();
      return true;
    }
  switch (id) {
    case IDC_ROLL_NEU_ROL_BROWSE:
      Browse();
      return true;
    case IDC_ROLL_AUS_ANL:
    case IDC_ROLL_AUS_ROL: {
      // The command counts as handled even if the fields could not be read; false would mean that
      // it is not one of this page's.
      if (!UpdateFields()) return true;
      // The lookup works on a copy, so a failed one changes neither fields_ nor the controls.
      RollFields f = fields_;
      bool ok = false;
      {
        // The inner block ends the life of the wait cursor before the controls are filled again.
        WaitCursor wait;
        ok = id == IDC_ROLL_AUS_ANL ? ExactValuesFromLayout(f, context().state.currentLayoutPath, context().messages)
                                    : FillFromRolFile(f, context().messages);
      }
      if (ok) ShowFields(f);
      return true;
    }
    default:
      return false;
  }
}

PageResult CPropRoll::PageOperation() {
  return ApplyRollPage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

// The names or model files of the current layout, read afresh each time the list opens;
// what is typed stays.
void CPropRoll::FillList(int id) {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> items;
  {
    WaitCursor wait;
    items = id == IDC_ROLL_ALT_NAME ? FillNameList(context().state.currentLayoutPath, context().messages)
                                    : FillRolFileList(context().state.currentLayoutPath, context().messages);
  }
  // No result leaves the old list in place, while an empty result still replaces it.
  if (!items) return;
  // Taken before the items are replaced and written back afterwards, so that refilling the list
  // cannot cost the user the text.
  const std::string typed = Utf8Text(id);
  SetComboItems(id, *items);
  SetUtf8Text(id, typed);
}

void CPropRoll::Browse() {
  if (!UpdateFields()) return;
  const std::optional<std::string> start = RolFileBrowseStart(fields_, context().messages);
  if (!start) return;
  // The filter holds embedded nulls, so its length is given: 12 letters, a null, the 5 characters
  // of "*.rol" and a null make 19. Without the count the string would end after "Rollmaterial".
  const std::optional<std::string> chosen = context().fileChooser.ChooseFileToOpen(
      hwnd(), FileRequest{*start, std::wstring(L"Rollmaterial\0*.rol\0", 19), L"rol"});
  if (!chosen) return;
  RollFields f = fields_;
  if (TakeChosenRolFile(f, *chosen, context().messages)) ShowFields(f);
}

}  // namespace nahtstein::win
