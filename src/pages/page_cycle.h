// The apply cycle shared by every page: load the current layout afresh, let the page's
// operation change it, write it back. A page's "Übernehmen" runs it and reports
// "Operation ausgeführt.", its "OK" runs it and ends the program on success.
#pragma once

#include <functional>
#include <string>

#include "operations/strand.h"

namespace nahtstein {

class AnlageDoc;
class LayoutLock;
class Messages;

// The layout every page operation loads and saves. Set at start-up from the first
// argument, later only by the Verbinden page.
struct AppState {
  std::string currentLayoutPath;
  MarkerSpec markerSpec;  // written by the marker dialog, read by the strand operations
};

// The page's change to a loaded document; false after it has shown its own message.
using PageChange = std::function<bool(AnlageDoc&)>;

// Loads path (UTF-8) into a fresh document; on failure shows "Anlage %s nicht OK!" after the
// load's own message. Then runs change and saves. True only when everything, saving
// included, succeeded; nothing is written on any failure. The whole cycle holds the
// layout's lock, so that a second cycle on the same layout (another window, another
// command) waits for this one; and the file is replaced only while it is still the one
// that was loaded. Before a change is saved, the layout's previous version becomes its
// backup (support/backup.h) unless that is switched off; a run that changed nothing keeps
// the backup there is.
bool RunPageOperation(const std::string& path, Messages& messages, const PageChange& change);

// Loads the layout at path (UTF-8) into doc for a page that only reads it (lists, shown
// values, an export); false after the load's own messages and "Anlage %s nicht OK!".
bool LoadPageLayout(AnlageDoc& doc, const std::string& path, Messages& messages);

// Takes the lock of the layout at path (UTF-8) for a save cycle; false after a message when
// another cycle holds it too long.
bool LockLayout(LayoutLock& lock, const std::string& path, Messages& messages);

// How the apply cycle runs, for the whole program run.
struct CycleSettings {
  bool keepBackup = true;  // off: --keine-sicherung, the window's "Sicherung" box
};
CycleSettings& PageCycleSettings();

// "Operation ausgeführt." and, on a line of its own, what the last successful
// RunPageOperation changed (pages/change_report.h); each report is told once.
std::string OperationDoneText();

// Builds the "Anlage %s nicht OK!" text for a layout path.
std::string LayoutNotOkMessage(const std::string& path);

}  // namespace nahtstein
