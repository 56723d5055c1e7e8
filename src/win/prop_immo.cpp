/*
 * Moves the values of placed models between the controls and ImmoFields, and starts the operations
 * on the layout. Entered texts travel both ways through kTexts, while kShown only goes from the
 * fields to the controls. The name list, the model chooser and the exact values each call
 * UpdateFields first and stop if it refuses a text; the last two may change fields_ and then call
 * ShowFields. Saving and loading the list are given the layout path, not the fields.
 */
#include "win/prop_immo.h"

#include "pages/page_cycle.h"
#include "win/file_chooser.h"
#include "win/resource.h"

namespace nahtstein::win {

namespace {

struct TextControl {
  int id;
  const char* label;
  std::string ImmoFields::*field;
};
// The texts the page reads; Länge, Breite and Nr. are only shown.
constexpr TextControl kTexts[] = {{IDC_IMMO_NAME, "Immobilie:", &ImmoFields::immobilie},
                                  {IDC_IMMO_NEU, "Neu:", &ImmoFields::neu},
                                  {IDC_IMMO_X, "X:", &ImmoFields::x},
                                  {IDC_IMMO_Y, "Y:", &ImmoFields::y},
                                  {IDC_IMMO_Z, "Z:", &ImmoFields::z},
                                  {IDC_IMMO_WINKEL, "Winkel:", &ImmoFields::winkel}};
constexpr TextControl kShown[] = {{IDC_IMMO_LAENGE, "Länge:", &ImmoFields::laenge},
                                  {IDC_IMMO_BREITE, "Breite:", &ImmoFields::breite},
                                  {IDC_IMMO_NR, "Nr.", &ImmoFields::nr}};

struct ModeControl {
  int id;
  ImmoMode mode;
};
constexpr ModeControl kModes[] = {{IDC_IMMO_AENDERN, ImmoMode::kChange},
                                  {IDC_IMMO_EINFUEGEN, ImmoMode::kInsert},
                                  {IDC_IMMO_LOESCHEN, ImmoMode::kDelete}};

FileRequest ListRequest(const std::string& proposed) {
  // The length is given because a wstring built from the pointer alone would end at the first
  // null. It counts 24+1+5+1 for the text entry and 30+1+5+1 for the CSV entry, 68 in all; the
  // string's own terminator then supplies the second null that ends a Windows filter list.
  return FileRequest{
      proposed, std::wstring(L"Textdatei (TAB getrennt)\0*.txt\0CSV-Datei (Semikolon getrennt)\0*.csv\0", 68), L"txt"};
}

}  // namespace

CPropImmo::CPropImmo(const PageContext& context) : CPropPage(context, IDD_PROP_IMMO) {}

void CPropImmo::OnInit() { ShowFields(); }

// None of the three modes is shown as chosen until one is clicked.
void CPropImmo::ShowFields() {
  for (const TextControl& t : kTexts) SetText(t.id, fields_.*t.field);
  for (const TextControl& t : kShown) SetText(t.id, fields_.*t.field);
  // CheckRadioButton clears every button whose id lies from IDC_IMMO_AENDERN to IDC_IMMO_LOESCHEN
  // before it checks one, so the ids of the modes must lie in that range and no other button's
  // may.
  for (const ModeControl& m : kModes)
    if (fields_.mode == m.mode) CheckRadioButton(hwnd(), IDC_IMMO_AENDERN, IDC_IMMO_LOESCHEN, m.id);
  SetChecked(IDC_IMMO_DOPPELTE, fields_.doppelteLoeschen);
}

bool CPropImmo::UpdateFields() {
  // Starting from the present fields keeps the mode set by OnCommand and the values of Länge,
  // Breite and Nr., which are not read back here.
  ImmoFields f = fields_;
  for (const TextControl& t : kTexts) {
    std::optional<std::string> text = TypedText(t.id, t.label);
    if (!text) return false;
    f.*t.field = std::move(*text);
  }
  f.doppelteLoeschen = Checked(IDC_IMMO_DOPPELTE);
  fields_ = std::move(f);
  return true;
}

bool CPropImmo::OnCommand(int id, int code) {
  if (id == IDC_IMMO_NAME && code == CBN_DROPDOWN) {
    FillNameList();
    return true;
  }
  if (code != BN_CLICKED) return false;
  for (const ModeControl& m : kModes)
    if (id == m.id) {
      fields_.mode = m.mode;
      return true;
    }
  const std::string& layout = context().state.currentLayoutPath;
  switch (id) {
    case IDC_IMMO_AUSWAEHLEN:
      ChooseModel();
      return true;
    case IDC_IMMO_EXAKT:
      FetchExactValues();
      return true;
    case IDC_IMMO_SPEICHERN:
      ExportImmoListPage(
          layout,
          [this](const std::string& proposed) {
            return context().fileChooser.ChooseFileToSave(hwnd(), ListRequest(proposed));
          },
          context().messages, context().state.cycle);
      return true;
    case IDC_IMMO_LADEN:
      ImportImmoListPage(
          layout,
          [this](const std::string& proposed) {
            return context().fileChooser.ChooseFileToOpen(hwnd(), ListRequest(proposed));
          },
          context().messages, context().state.cycle);
      return true;
    default:
      return false;
  }
}

PageResult CPropImmo::PageOperation() {
  return ApplyImmoPage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

// The names of the current layout, read afresh each time the list opens; what is typed
// stays.
void CPropImmo::FillNameList() {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> names;
  {
    WaitCursor wait;
    names = ListImmoNames(context().state.currentLayoutPath, context().messages);
  }
  if (!names) return;
  // Emptying the list in SetComboItems also clears the combo's edit field, so the text is kept as
  // it stands and put back afterwards.
  const std::string typed = Utf8Text(IDC_IMMO_NAME);
  SetComboItems(IDC_IMMO_NAME, *names);
  SetUtf8Text(IDC_IMMO_NAME, typed);
}

// Takes over what the controls hold first, so that refreshing them afterwards cannot undo
// anything typed since.
void CPropImmo::ChooseModel() {
  if (!UpdateFields()) return;
  const auto start = ModelChooserStart(context().messages);
  if (!start) return;
  const auto chosen = context().fileChooser.ChooseFileToOpen(
      hwnd(), FileRequest{*start, std::wstring(L"Modelldatei\0*.mod\0", 18), L"mod"});
  if (chosen) TakeChosenModelFile(fields_, *chosen, context().messages);
  // Runs after a cancelled choice too; the fields then still hold what UpdateFields read, so the
  // same texts are shown again.
  ShowFields();
}

void CPropImmo::FetchExactValues() {
  if (!UpdateFields()) return;
  ExactImmoResult result = ExactImmoResult::kFailed;
  {
    WaitCursor wait;
    result = FetchExactImmoPage(fields_, context().state.currentLayoutPath, context().messages);
  }
  if (result == ExactImmoResult::kFilled) ShowFields();
}

}  // namespace nahtstein::win
