// What nahtstein-gui keeps between runs, in the toolkit's settings store of the
// organisation "Nahtstein" and the application "nahtstein-gui": the window's place and
// size, the recent layouts and the UBEK folder chosen in the window.
#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QStringList>

#include "pages/recent_layouts.h"

namespace nahtstein {

// Names the settings store; called by the program before anything else of this file.
void SetSettingsNames();

// The recent layouts, newest first, as native paths; at most kRecentLayoutLimit
// (pages/recent_layouts.h).
QStringList RecentLayouts();
// Puts an existing layout file (made absolute) at the top of the list; other names are
// left out.
void AddRecentLayout(const std::string& nativePath);

// The UBEK folder chosen in the window; none when none was chosen.
std::optional<std::string> StoredUbekDir();
void StoreUbekDir(const std::string& nativeDir);

QByteArray StoredWindowGeometry();
void StoreWindowGeometry(const QByteArray& geometry);

}  // namespace nahtstein
