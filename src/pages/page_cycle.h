// The apply cycle shared by every page: load the current layout afresh, let the page's
// operation change it, write it back. A page's "Übernehmen" runs it and reports
// "Operation ausgeführt.", its "OK" runs it and ends the program on success.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "operations/strand.h"
#include "support/history.h"
#include "support/layout_transaction.h"

namespace nahtstein {

class AnlageDoc;
class Messages;
struct SaveFailure;
struct SystemCalls;
enum class FileError;

// How the apply cycle runs: set for the whole program run by the front end (from
// --keine-sicherung, --verlauf-schritte, --probelauf, the window's "Sicherung anlegen" and
// "Verlauf") and handed to every cycle.
struct CycleSettings {
  // The backup and the step in the history: off, a run keeps neither.
  bool keepBackup = true;
  // The file-system calls the cycle makes (support/system_calls.h); the system's own when
  // none. Tests hand in a table that fails calls or plays another program.
  const SystemCalls* calls = nullptr;
  // The most steps the history keeps after a change, the oldest dropped first
  // (support/history.h); 0: no history, the backup only (a history kept before stays as it
  // is, and undo puts the backup back).
  unsigned historySteps = kDefaultHistorySteps;
  // Everything a real run does and prints, but no file is changed: the layout, its backup,
  // its history and a list stay as they are.
  bool dryRun = false;
};

// The layout every page operation loads and saves. Set at start-up from the first
// argument, later only by the Verbinden page.
struct AppState {
  std::string currentLayoutPath;
  MarkerSpec markerSpec;  // written by the marker dialog, read by the strand operations
  CycleSettings cycle;
};

// What one run of the cycle gives back.
struct PageResult {
  bool ok = false;
  // What the run changed, one line (pages/change_report.h); empty when it is not known.
  std::string report;
  explicit operator bool() const { return ok; }
};

// The page's change to a loaded document; false after it has shown its own message.
using PageChange = std::function<bool(AnlageDoc&)>;

// Loads path (UTF-8) into a fresh document; on failure shows "Anlage %s nicht OK!" after the
// load's own message. Then runs change and saves. Succeeds only when everything, saving
// included, succeeded; nothing is written on any failure. The whole cycle is one layout
// transaction (support/layout_transaction.h): it holds the layout's lock, so that a second
// cycle on the same layout (another window, another command) waits for this one; the file is
// replaced only while it is still the one that was loaded; and before a change is saved,
// the layout's previous version becomes its backup (support/backup.h) and the change a step
// of its history (support/history.h) unless that is switched off. A run that changed
// nothing keeps the backup and the history as they are.
PageResult RunPageOperation(const std::string& path, Messages& messages, const PageChange& change,
                            const CycleSettings& settings = {});

// Loads the layout at path (UTF-8) into doc for a page that only reads it (lists, shown
// values, an export); false after the load's own messages and "Anlage %s nicht OK!".
bool LoadPageLayout(AnlageDoc& doc, const std::string& path, Messages& messages);

// Begins the layout transaction of a save cycle on the layout at path (UTF-8); false after a
// message when another cycle holds its lock too long or the lock cannot be taken.
bool BeginLayoutTransaction(LayoutTransaction& transaction, const std::string& path, Messages& messages);

// Says why a commit that keeps the history did not: the folder, its index, no room.
// unchanged ends the text ("Die Anlage wurde nicht verändert.").
std::string HistoryFailedText(const LayoutTransaction& transaction, FileError error, std::string_view unchanged);
// The layout is in place, its step in the history left for the next run to enter.
std::string HistoryNotNamedText(const LayoutTransaction& transaction);
// What a commit of the transaction on the layout at path (UTF-8) that did not end in place
// failed to do; none when it did, and for the steps of the history, which TellCommit tells
// from the transaction.
std::optional<SaveFailure> CommitFailure(const LayoutTransaction::Result& result, const LayoutTransaction& transaction,
                                         const std::string& path);
// Tells that (for the save of a change, or of an undo); true when the run still counts as
// done (the layout is saved, only its backup waits for the next run).
bool TellCommit(const LayoutTransaction::Result& result, const LayoutTransaction& transaction, const std::string& path,
                bool undo, Messages& messages);

// "Operation ausgeführt." and, on a line of its own, what the run changed.
std::string OperationDoneText(const PageResult& result);

// Whether the file at path (UTF-8) is a layout: by its extension ".anl" (any case), or by its
// contents, which load as one (a backup NAME.anl.bak, a layout renamed). Files the program
// writes that are not the layout itself (a list, a picture) must never replace one.
bool IsLayoutFile(const std::string& path);

}  // namespace nahtstein
