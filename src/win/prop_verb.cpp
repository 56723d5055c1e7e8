#include "win/prop_verb.h"

#include "pages/page_cycle.h"
#include "support/paths.h"
#include "win/file_chooser.h"
#include "win/recent_list.h"
#include "win/resource.h"
#include "win/win_settings.h"

namespace nahtstein::win {

namespace {

FileRequest LayoutRequest(std::string initialPath) {
  // The length counts the inner nulls: 7 letters, a null, 5 characters and a null make 14.
  return FileRequest{std::move(initialPath), std::wstring(L"Anlagen\0*.anl\0", 14), L"anl"};
}

}  // namespace

CPropVerb::CPropVerb(const PageContext& context) : CPropPage(context, IDD_PROP_VERB) {
  fields_.anlage1 = context.state.currentLayoutPath;
}

void CPropVerb::OnInit() {
  ShowFields();
  recentOffered_ = OfferRecentLayouts(Control(IDC_VERB_ANLAGE1));
}

void CPropVerb::OpenLayout(const std::string& path) {
  if (hwnd()) UpdateFields();
  fields_.anlage1 = path;
  if (hwnd())
    ShowFields();
  else
    context().state.currentLayoutPath = path;
}

void CPropVerb::ShowFields() {
  // Setting the first edit can send EN_CHANGE at once. Without the flag, UpdateFields would then
  // read the second edit before it is set and overwrite fields_.anlage2 with its old text.
  showing_ = true;
  SetUtf8Text(IDC_VERB_ANLAGE1, fields_.anlage1);
  SetUtf8Text(IDC_VERB_ANLAGE2, fields_.anlage2);
  SetChecked(IDC_VERB_DIREKT, fields_.direkt);
  SetChecked(IDC_VERB_DOPPELTE, fields_.doppelteImmobilienLoeschen);
  showing_ = false;
  context().state.currentLayoutPath = fields_.anlage1;
}

bool CPropVerb::UpdateFields() {
  // A path pasted as Explorer copies it, in quotes, names the file inside them.
  fields_.anlage1 = UnquotedPath(Utf8Text(IDC_VERB_ANLAGE1));
  fields_.anlage2 = UnquotedPath(Utf8Text(IDC_VERB_ANLAGE2));
  fields_.direkt = Checked(IDC_VERB_DIREKT);
  fields_.doppelteImmobilienLoeschen = Checked(IDC_VERB_DOPPELTE);
  return true;
}

bool CPropVerb::OnCommand(int id, int code) {
  if (id == IDC_VERB_ANLAGE1 && code == EN_CHANGE) {
    // A typed path is at once the layout of every page.
    if (!showing_) {
      UpdateFields();
      context().state.currentLayoutPath = fields_.anlage1;
    }
    return true;
  }
  if ((id == IDC_VERB_BROWSE1 || id == IDC_VERB_BROWSE2) && code == BN_CLICKED) {
    Browse(id);
    return true;
  }
  return false;
}

// Both choosers first take over what the controls hold, so that refreshing the controls
// afterwards cannot undo a tick or a typed path.
void CPropVerb::Browse(int id) {
  UpdateFields();
  std::string& path = id == IDC_VERB_BROWSE1 ? fields_.anlage1 : fields_.anlage2;
  const std::string initial =
      id == IDC_VERB_BROWSE1 ? Anlage1BrowseStart(path) : Anlage2BrowseStart(path, fields_.anlage1);
  if (auto chosen = context().fileChooser.ChooseFileToOpen(hwnd(), LayoutRequest(initial)))
    if (!chosen->empty()) path = std::move(*chosen);
  if (id == IDC_VERB_BROWSE1) AddRecentLayout(fields_.anlage1);
  ShowFields();
}

PageResult CPropVerb::PageOperation() {
  return ApplyJoinPage(fields_, context().state.currentLayoutPath, context().messages, context().state.cycle);
}

}  // namespace nahtstein::win
