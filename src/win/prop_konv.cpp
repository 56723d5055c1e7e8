/*
 * Reads the conversion settings into KonvParams for ApplyKonvPage and looks up single values for
 * display. The buffer-stop list can come late, so OnInit, each UpdateFields and a change of the
 * host folder call FillBufferStops, which does its work until it has succeeded once. The model
 * list is read from the layout whenever its combo opens. ShowTrackValues stands apart: it reads
 * the Nr. field itself, leaves params_ alone and writes its answer straight into the controls.
 */
#include "win/prop_konv.h"

#include <span>

#include "pages/page_cycle.h"
#include "win/resource.h"

namespace nahtstein::win {

namespace {

std::vector<std::string> Utf8Items(std::span<const std::string_view> items) { return {items.begin(), items.end()}; }

}  // namespace

CPropKonv::CPropKonv(const PageContext& context) : CPropPage(context, IDD_PROP_KONV) {}

void CPropKonv::OnInit() {
  SetComboUtf8Items(IDC_KONV_CONVERSION, Utf8Items(std::span(kKonvConversionItems).first(3)));
  SetComboUtf8Items(IDC_KONV_KIND, Utf8Items(kKonvKindItems));
  FillBufferStops();
}

// The buffer-stop list once the host is known; until then every copy of the fields looks
// again.
void CPropKonv::FillBufferStops() {
  if (bufferStopsShown_) return;
  // No value leaves the control as it is, an empty list disables it, and both let a later call try
  // again. A filled list enables it and sets the flag, which also keeps the extra conversion from
  // being added twice.
  const std::optional<std::vector<std::string>> items = BufferStopComboItems(bufferStops_);
  if (!items) return;
  EnableWindow(Control(IDC_KONV_BUFFER_STOP), !items->empty());
  if (items->empty()) return;
  bufferStopsShown_ = true;
  const std::string typed = Utf8Text(IDC_KONV_BUFFER_STOP);
  const std::string_view prellbock = kKonvConversionItems[kKonvBufferStopModels];
  // Added behind the three entries from OnInit, so in an unsorted list it gets index 3, the number
  // ComboIndex later returns as the conversion. Widening char by char is right only while this
  // item is plain ASCII.
  SendMessageW(Control(IDC_KONV_CONVERSION), CB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(std::wstring(prellbock.begin(), prellbock.end()).c_str()));
  SetComboItems(IDC_KONV_BUFFER_STOP, *items);
  SetUtf8Text(IDC_KONV_BUFFER_STOP, typed);
}

bool CPropKonv::OnCommand(int id, int code) {
  if (id == IDC_KONV_MODEL && code == CBN_DROPDOWN) {
    FillModelList();
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == IDC_KONV_VALUES) {
    ShowTrackValues();
    return true;
  }
  if (id == IDC_MARKER_DEF) {
    if (context().showMarkerDialog) context().showMarkerDialog();
    return true;
  }
  return false;
}

bool CPropKonv::UpdateFields() {
  FillBufferStops();
  KonvParams p;
  std::optional<std::string> modelName = TypedText(IDC_KONV_MODEL, "GBO");
  if (!modelName) return false;
  std::optional<std::string> title = TypedText(IDC_KONV_BUFFER_STOP, "Prellbock");
  if (!title) return false;
  // With nothing chosen this is -1, and it is passed on as such to ApplyKonvPage.
  p.conversion = ComboIndex(IDC_KONV_CONVERSION);
  p.useMarker = Checked(IDC_KONV_MARKER);
  p.modelName = std::move(*modelName);
  p.bufferStopTitle = std::move(*title);
  params_ = std::move(p);
  return true;
}

PageResult CPropKonv::PageOperation() {
  return ApplyKonvPage(params_, bufferStops_, context().state.markerSpec, context().state.currentLayoutPath,
                       context().messages, context().state.cycle);
}

// The models of the current layout, read afresh each time the list opens; what is typed
// stays.
void CPropKonv::FillModelList() {
  if (!UpdateFields()) return;
  std::optional<std::vector<std::string>> titles;
  {
    WaitCursor wait;
    titles = LayoutModelTitles(context().state.currentLayoutPath, context().messages);
  }
  if (!titles) return;
  const std::string typed = Utf8Text(IDC_KONV_MODEL);
  SetComboItems(IDC_KONV_MODEL, *titles);
  SetUtf8Text(IDC_KONV_MODEL, typed);
}

void CPropKonv::ShowTrackValues() {
  const std::optional<std::string> nr = TypedText(IDC_KONV_NR, "Nr.");
  if (!nr) return;
  KonvTrackLookup lookup;
  {
    WaitCursor wait;
    lookup = TrackValuesFromLayout(context().state.currentLayoutPath, *nr, context().messages);
  }
  if (!lookup.values) return;  // no such element: the group keeps what it shows
  SetUtf8Text(IDC_KONV_LENGTH, lookup.values->lengthText);
  SetComboIndex(IDC_KONV_KIND, lookup.values->kindIndex);
}

}  // namespace nahtstein::win
