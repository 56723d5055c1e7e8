// What nahtstein-gui.exe keeps between runs, under HKEY_CURRENT_USER\Software\Nahtstein:
// the recent layouts ("Anlagen", newest first), the window's place and size ("FensterX",
// "FensterY", "FensterBreite", "FensterHoehe", "FensterMaximiert"), the UBEK folder chosen
// in the window ("UBEK-Verzeichnis"), "Sicherung anlegen" ("Sicherung") and whether the
// preview is shown ("Vorschau").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nahtstein::win {

inline constexpr wchar_t kSettingsKey[] = L"Software\\Nahtstein";

// As UTF-8 paths; at most kRecentLayoutLimit.
std::vector<std::string> RecentLayouts();
// Puts an existing layout file (made absolute) at the top of the list; other names are
// left out.
void AddRecentLayout(const std::string& path);

std::optional<std::string> StoredUbekDir();
void StoreUbekDir(const std::string& dir);

// "Sicherung", "Vorschau": none when never stored.
std::optional<bool> StoredSwitch(const wchar_t* name);
void StoreSwitch(const wchar_t* name, bool on);

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;  // the restored window, in screen pixels
  bool maximized = false;
};
std::optional<WindowPlace> StoredWindowPlace();
void StoreWindowPlace(const WindowPlace& place);

}  // namespace nahtstein::win
