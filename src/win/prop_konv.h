// The "Konvertieren" page: model elements into track and placed models, buffer stops, and
// the values of one element.
#pragma once

#include "pages/convert_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropKonv final : public CPropPage {
 public:
  explicit CPropKonv(const PageContext& context);
  const KonvParams& params() const { return params_; }
  void HostDirChanged() override {
    if (hwnd()) FillBufferStops();
  }

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool OnCommand(int id, int code) override;

 private:
  void FillBufferStops();
  void FillModelList();
  void ShowTrackValues();

  KonvParams params_;
  BufferStopCatalog bufferStops_;
  bool bufferStopsShown_ = false;
};

}  // namespace nahtstein::win
