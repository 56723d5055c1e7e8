// The modeless "Marker definieren" dialog shared by the Löschen, Konvertieren and
// Bearbeiten pages. Every change of its controls is stored into the program's MarkerSpec
// at once; "Beenden" only hides it, and the next "Marker def." shows it again unchanged.
#pragma once

#include <cstdint>

#include <windows.h>

#include "operations/strand.h"

namespace nahtstein::win {

class CMarkerDlg {
 public:
  explicit CMarkerDlg(MarkerSpec& spec) : spec_(spec) {}
  ~CMarkerDlg();
  CMarkerDlg(const CMarkerDlg&) = delete;
  CMarkerDlg& operator=(const CMarkerDlg&) = delete;

  // Creates the dialog on first use (filled from the MarkerSpec) beside the owner's
  // window, then shows it in front.
  void Show(HWND owner);
  // Shows the dialog with id in "Start:" (start) or "Ende:", choosing "+ (vorwärts)" where
  // the mode takes no such number.
  void PutNumber(HWND owner, bool start, uint16_t id);
  HWND hwnd() const { return hwnd_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PlaceBeside(HWND owner) const;
  void ApplyEnableRules() const;
  void Store();
  void Reset();

  MarkerSpec& spec_;
  HWND hwnd_ = nullptr;
  bool filling_ = false;  // the dialog sets its own controls: nothing to store yet
};

}  // namespace nahtstein::win
