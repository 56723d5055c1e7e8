// "Rückgängig" and "Wiederherstellen": back and forward through the layout's history of
// versions (support/history.h), and the list of its steps. Without a history (none kept yet,
// or switched off with 0 steps) undo puts the backup back and the version it replaces
// becomes the backup, so that a second undo redoes the change.
//
// Both are layout transactions like every save (support/layout_transaction.h): under the
// layout's lock, the layout replaced only while it is still the version read, the version
// replaced kept as the backup. A version saved outside the history since its last step (by
// UBEK, or without the history) is taken into it as a step of its own before going back,
// and it ends the steps that could be redone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;

// The line after "Operation ausgeführt." when the backup was put back.
inline constexpr std::string_view kUndoDone = "Vorige Fassung zurückgeholt; die ersetzte ist jetzt die Sicherung.";

// Goes back `steps` steps (at least 1). Refused (a message, nothing written) when there are
// not that many, when the version to put back is missing or was changed, and (without a
// history) when there is no backup or it no longer belongs to the layout. A save of another
// program while the undo runs is found before the rename and kept. The report says what
// was undone.
PageResult UndoPage(const std::string& layoutPath, unsigned steps, Messages& messages,
                    const CycleSettings& settings = {});
// Goes forward again `steps` undone steps; refused when there are not that many (a change,
// or a version saved outside the history, since the undo ends them).
PageResult RedoPage(const std::string& layoutPath, unsigned steps, Messages& messages,
                    const CycleSettings& settings = {});
// One step back, true when it was done.
inline bool UndoLastChange(const std::string& layoutPath, Messages& messages, const CycleSettings& settings = {}) {
  return UndoPage(layoutPath, 1, messages, settings).ok;
}

// One version of the history as it is shown.
struct HistoryLine {
  enum class State {
    kKept,     // an earlier version
    kCurrent,  // the version the layout holds
    kUndone,   // undone: "Wiederherstellen" brings it back
    kOutside,  // the layout as saved outside the history; taken in at the next step
  };
  std::optional<uint64_t> step;  // none for kOutside
  int64_t time = 0;              // seconds since 1970
  std::string report;            // what the step changed (UTF-8)
  State state = State::kKept;
};

struct HistoryOverview {
  bool exists = false;  // the layout has a history
  // Every kept version, the newest first, as `verlauf` lists them; with kOutside first when
  // the layout was saved outside the history since.
  std::vector<HistoryLine> lines;
  // What "Rückgängig" can undo, the last step first (an outside version first among them),
  // and what "Wiederherstellen" can redo, the next one first; empty while the history is
  // switched off.
  std::vector<HistoryLine> undo, redo;
};
// Reads the history of the layout at path (under its lock, finishing what a killed run
// left); none after a message when the layout cannot be read or the history is damaged.
std::optional<HistoryOverview> ReadHistoryPage(const std::string& layoutPath, Messages& messages,
                                               const CycleSettings& settings = {});

// The bar beside the tabs, in both windows: "Rückgängig" and "Wiederherstellen" on the current
// layout, each with the list of its steps in its menu, and the settings of the backup and
// the history.
//
// The items of the two menus (HistoryMenuText): the k-th (from 0) undoes or redoes k + 1
// steps. Empty without a layout or a history; read without any message.
struct HistoryMenus {
  std::vector<std::string> undo, redo;
};
HistoryMenus HistoryMenusOf(const AppState& state);
// A click on the button (steps 1) or on a menu item: asks for a layout first when none is
// chosen; on success "Operation ausgeführt." and what was done in an information box.
bool UndoFromBar(const AppState& state, unsigned steps, Messages& messages);
bool RedoFromBar(const AppState& state, unsigned steps, Messages& messages);
// The choices of "Schritte im Verlauf" and their texts ("20 Schritte", 0: "kein Verlauf,
// nur die Sicherung").
inline constexpr unsigned kHistoryStepChoices[] = {0, 5, 10, 20, 50, 100};
std::string HistoryStepsChoiceText(unsigned steps);

// "  26  12.03.2025 14:02:11  3 Gleise gelöscht (jetziger Stand)": number, local time,
// report, state.
std::string FormatHistoryLine(const HistoryLine& line);
// A step as a menu shows it: "Schritt 26: 3 Gleise gelöscht".
std::string HistoryMenuText(const HistoryLine& line);
// "12.03.2025 14:02:11" in local time.
std::string FormatLocalTime(int64_t seconds);

// Whether the layout has a backup with its record, so that "Rückgängig" has something to
// put back without a history. Reads neither the layout nor the backup: UndoLastChange checks
// that they still belong together.
bool HasBackupToUndo(const std::string& layoutPath);

// What "Rückgängig" and "Wiederherstellen" can do on the layout now, so that a window enables
// them: undo when the history has a step to go back (or a version saved outside it to take
// in) or, without a history, when there is a backup; redo when an undone step follows. The
// windows ask it often, so it takes no lock and reads only the index and the layout's hash
// (not when its size already tells that it was saved outside the history). A damaged history
// leaves undo enabled, so that its message is seen; the step itself checks everything.
struct UndoRedoState {
  bool undo = false;
  bool redo = false;
  friend bool operator==(const UndoRedoState&, const UndoRedoState&) = default;
};
UndoRedoState UndoRedoStateOf(const std::string& layoutPath, const CycleSettings& settings = {});

}  // namespace nahtstein
