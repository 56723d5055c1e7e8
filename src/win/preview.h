// "Vorschau" beside the sheet: the drawing of the current layout with what the open page
// would change, painted with GDI from the same preview model as the Qt window. A click shows
// the element's number, type and length; its context menu puts the number into "Start:" or
// "Ende:" of "Marker definieren". It reads the layout file again when it changes and never
// writes anything.
#pragma once

#include <cstdint>
#include <functional>

#include <windows.h>

#include "pages/preview_model.h"

namespace nahtstein {
struct AppState;
}  // namespace nahtstein

namespace nahtstein::win {

class CPreview {
 public:
  // Context menu commands.
  static constexpr int kToStart = 40101;
  static constexpr int kToEnd = 40102;

  explicit CPreview(AppState& state);
  ~CPreview();
  CPreview(const CPreview&) = delete;
  CPreview& operator=(const CPreview&) = delete;

  // Creates the child window; null when that failed.
  HWND Create(HWND parent);
  HWND hwnd() const { return hwnd_; }

  // Asked on every refresh for what to mark.
  void SetRequestSource(std::function<PreviewRequest()> source) { source_ = std::move(source); }
  // Where the context menu puts the clicked element's number (start: "Start:", else "Ende:").
  void SetMarkerTarget(std::function<void(bool start, uint16_t id)> target) { marker_ = std::move(target); }

  // Reads the layout again if its path or the file changed, and the request again if it
  // changed; runs on a short timer while the preview is shown.
  void Refresh();
  const PreviewModel& model() const { return model_; }
  // Selects what lies under the point (client pixels) as a click does.
  bool SelectAt(int x, int y);
  // The context menu's command for the selected element.
  void PutIntoMarker(bool start);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void ContextMenu(int screenX, int screenY);

  AppState& state_;
  std::function<PreviewRequest()> source_;
  std::function<void(bool, uint16_t)> marker_;
  PreviewModel model_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  bool captured_ = false;
};

}  // namespace nahtstein::win
