/*
 * Moves a layout back and forward through its kept versions and reads those versions for lists and
 * menus. Undo and redo, from a page or from the bar, meet in GoThroughHistory: it begins a
 * LayoutTransaction, stamps the layout, hands that stamp to the transaction, asks it for the
 * history view, and commits the bytes of the target version once they match their stamp. Where
 * there is no history to go through, a single undo step uses the backup instead. ReadHistory takes
 * the same route under the lock but commits nothing, while UndoRedoStateOf judges from the files
 * alone without a transaction.
 */
#include "pages/undo_page.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "pages/failure_text.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/layout_transaction.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

enum class Direction { kBack, kForward };

// Step 0 is the version the history started from, so it gets a name of its own instead of "nach
// Schritt 0".
std::string VersionName(uint64_t step) {
  return step == 0 ? std::string("die Ausgangsfassung des Verlaufs") : fmt::format("die Fassung nach Schritt {}", step);
}

// "1 Schritt", "3 Schritte".
std::string StepsText(size_t n) { return n == 1 ? std::string("1 Schritt") : fmt::format("{} Schritte", n); }

// MovedText puts this in brackets and LineOf shows it in lists, so an entry with an empty report
// still needs words.
std::string ShownReport(const HistoryEntry& e) {
  if (!e.report.empty()) return e.report;
  return e.step == 0 ? "Ausgangsfassung" : "ohne Bericht";
}

// Without a history: the backup put back, the version it replaces the new backup.
PageResult UndoFromBackup(LayoutTransaction& transaction, const ContentStamp& current, const std::string& layoutPath,
                          Messages& messages) {
  const std::string backupText = ShownPath(Utf8FromPath(transaction.BackupPath()));
  // The backup is read once: its bytes are what is put back.
  std::vector<uint8_t> previous;
  // The backup file is read only when there is a record for it; a missing record and an unreadable
  // backup end in the same message.
  if (!transaction.Record() ||
      ReadWholeFile(transaction.BackupSource(), previous, nullptr, transaction.Calls()) != FileError::kNone) {
    messages.Warn(fmt::format("Für die Anlage {} gibt es keine Sicherung ({}). Nichts wurde verändert.\n",
                              ShownPath(layoutPath), backupText));
    return {};
  }
  // First half of the check: the record must know the layout's present content. Without a pair the
  // layout has changed since the backup, and putting the backup back would lose that change.
  const std::optional<BackupPair> pair = transaction.PairFor(current);
  if (!pair) {
    messages.Warn(
        fmt::format("Die Sicherung {} gehört nicht mehr zur Anlage {}: die Anlage wurde seit der Sicherung verändert "
                    "(zum Beispiel in UBEK gespeichert). Nichts wurde verändert.\n",
                    backupText, ShownPath(layoutPath)));
    return {};
  }
  // Second half: the bytes already in memory must match the stamp recorded for the backup.
  // Comparing these bytes, not the file again, means that what was checked is what gets written.
  if (pair->backup != StampOfBytes(previous)) {
    messages.Warn(
        fmt::format("Die Sicherung {} gehört nicht mehr zur Anlage {}: sie wurde seit der Sicherung verändert. "
                    "Nichts wurde verändert.\n",
                    backupText, ShownPath(layoutPath)));
    return {};
  }
  // The version that is replaced becomes the new backup, taken aside first, so that a
  // failure leaves both files as they are; and the layout is replaced only while it is still
  // the version read.
  const auto result =
      transaction.Commit([&previous](ByteSink& sink) { return sink.Put(previous.data(), previous.size()); },
                         LayoutTransaction::Keep::kBackup);
  // Refusals and failures alike return an empty PageResult; the text for the user has gone to
  // messages by then.
  if (!TellCommit(result, transaction, layoutPath, /*undo=*/true, messages)) return {};
  return {true, std::string(kUndoDone)};
}

// What an undo or redo of n steps from entries[from] to entries[to] says it did.
std::string MovedText(const LayoutTransaction::HistoryView& view, size_t from, size_t to) {
  // from and to are positions in view.entries, not step numbers. The two differ once the oldest
  // kept entry is no longer step 0, so each number shown is taken from an entry's step.
  std::string text;
  // The version saved outside was given a step number in the view, and this sentence tells the
  // user under which number it can be fetched again.
  if (view.takenIn)
    text = fmt::format(
        "Die außerhalb des Verlaufs gespeicherte Fassung ist jetzt Schritt {} im Verlauf; „Wiederherstellen“ holt sie "
        "zurück.\n",
        view.entries[from].step);
  const HistoryEntry& target = view.entries[to];
  if (to < from) {
    const HistoryEntry& undone = view.entries[from];
    if (from - to == 1)
      return text + fmt::format("Schritt {} rückgängig gemacht ({}); die Anlage ist jetzt {}.", undone.step,
                                ShownReport(undone), VersionName(target.step));
    // The steps undone are those after the target up to the starting one. With entries for steps
    // 4, 5, 6, 7, going from position 3 to 1 reads "Schritte 6 bis 7 rückgängig gemacht", and the
    // layout is the version after step 5.
    return text + fmt::format("Schritte {} bis {} rückgängig gemacht; die Anlage ist jetzt {}.",
                              view.entries[to + 1].step, undone.step, VersionName(target.step));
  }
  if (to - from == 1) return text + fmt::format("Schritt {} wiederhergestellt ({}).", target.step, ShownReport(target));
  // The mirror case: from position 1 to 3 of the same entries, steps 6 to 7 are restored and the
  // layout is the version after step 7.
  return text + fmt::format("Schritte {} bis {} wiederhergestellt; die Anlage ist jetzt {}.",
                            view.entries[from + 1].step, target.step, VersionName(target.step));
}

// Every refusal comes before the Commit, so a return before it leaves the layout as it was. steps
// must be at least 1, which the callers ensure with std::max; 0 would commit the version the
// layout already has.
PageResult GoThroughHistory(const std::string& layoutPath, Direction direction, unsigned steps, Messages& messages,
                            const CycleSettings& settings) {
  const SystemCalls& calls = settings.calls ? *settings.calls : RealSystemCalls();
  // A save cycle of its own: no other cycle may write the layout meanwhile.
  LayoutTransaction transaction(calls, settings.dryRun ? DryRun::kYes : DryRun::kNo);
  if (!BeginLayoutTransaction(transaction, layoutPath, messages)) return {};
  FileStamp identity;
  OpenFailure why;
  const std::optional<ContentStamp> current = StampOfFile(PathFromUtf8(layoutPath), &identity, calls, &why);
  if (!current) {
    messages.Warn(CantOpenText(layoutPath, why));
    return {};
  }
  // The transaction learns here which file and content this cycle has read. View() is given no
  // stamp of its own, so this has to come before it.
  transaction.Loaded(identity, *current);
  const std::string folder = ShownPath(Utf8FromPath(transaction.HistoryPaths().folder));
  const bool troubled = transaction.Trouble() != LayoutTransaction::HistoryTrouble::kNone;
  // A history in trouble counts as kept. Otherwise a damaged one would look like none, and undo
  // would quietly put the backup back instead of reporting the damage.
  const bool kept = troubled || (transaction.History() && !transaction.History()->entries.empty());
  // With the history switched off even a troubled one is passed over, and undo works from the
  // backup alone.
  if (settings.historySteps == 0 || !kept) {
    // The backup holds the version before, not one that was undone, so redo has nothing to work
    // with here. The two texts tell a switched-off history from one that does not exist.
    if (direction == Direction::kForward) {
      messages.Warn(settings.historySteps == 0
                        ? fmt::format("Der Verlauf ist ausgeschaltet (0 Schritte); ohne ihn gibt es für die Anlage {} "
                                      "nichts wiederherzustellen. Nichts wurde verändert.\n",
                                      ShownPath(layoutPath))
                        : fmt::format("Für die Anlage {} gibt es keinen Verlauf ({}). Nichts wurde verändert.\n",
                                      ShownPath(layoutPath), folder));
      return {};
    }
    // There is one backup, so it can serve one step; a request for three is refused as a whole
    // rather than done in part.
    if (steps > 1) {
      messages.Warn(fmt::format(
          "Für die Anlage {} gibt es keinen Verlauf ({}); ohne ihn kann nur ein Schritt rückgängig gemacht werden "
          "(aus der Sicherung {}). Nichts wurde verändert.\n",
          ShownPath(layoutPath), settings.historySteps == 0 ? std::string("ausgeschaltet") : folder,
          ShownPath(Utf8FromPath(transaction.BackupPath()))));
      return {};
    }
    return UndoFromBackup(transaction, *current, layoutPath, messages);
  }
  if (troubled) {
    messages.Warn(HistoryFailedText(transaction, FileError::kCantOpen, "Nichts wurde verändert."));
    return {};
  }

  const LayoutTransaction::HistoryView view = transaction.View();
  size_t to = 0;
  if (direction == Direction::kBack) {
    // view.current is the position of the layout's version in view.entries; position 0 is the
    // oldest one kept, with nothing before it.
    if (view.current == 0) {
      messages.Warn(fmt::format(
          "Im Verlauf der Anlage {} gibt es keinen früheren Schritt mehr: die Anlage ist {}, die älteste behaltene. "
          "Nichts wurde verändert.\n",
          ShownPath(layoutPath), VersionName(view.entries[0].step)));
      return {};
    }
    // A request that goes too far is refused, not shortened: at position 2, five steps back yields
    // the message that only 2 can be undone. It also keeps the unsigned subtraction below from
    // wrapping.
    if (view.current < steps) {
      messages.Warn(
          fmt::format("Im Verlauf der Anlage {} können nur {} rückgängig gemacht werden, nicht {}. Nichts "
                      "wurde verändert.\n",
                      ShownPath(layoutPath), StepsText(view.current), steps));
      return {};
    }
    to = view.current - steps;
  } else {
    const size_t redoable = view.Redoable();
    if (redoable == 0) {
      // The index may still hold undone steps after its current one although the view offers none:
      // a save outside the history has ended them. That case gets its own text, so the user learns
      // why the steps are gone.
      messages.Warn(
          view.takenIn && transaction.History()->current + 1 < transaction.History()->entries.size()
              ? fmt::format("Die Anlage {} wurde nach dem Rückgängigmachen außerhalb des Verlaufs gespeichert; damit "
                            "gibt es nichts mehr wiederherzustellen. Nichts wurde verändert.\n",
                            ShownPath(layoutPath))
              : fmt::format("Für die Anlage {} gibt es keinen rückgängig gemachten Schritt, der wiederhergestellt "
                            "werden kann. Nichts wurde verändert.\n",
                            ShownPath(layoutPath)));
      return {};
    }
    if (redoable < steps) {
      messages.Warn(
          fmt::format("Für die Anlage {} können nur {} wiederhergestellt werden, nicht {}. Nichts wurde verändert.\n",
                      ShownPath(layoutPath), StepsText(redoable), steps));
      return {};
    }
    to = view.current + steps;
  }

  // The kept version is read once, and must still be the one the history names.
  const HistoryEntry& target = view.entries[to];
  const std::filesystem::path file = transaction.HistoryPaths().Version(target.file);
  std::vector<uint8_t> bytes;
  // The order matters: the entry must be a regular file, then readable, and only then are its
  // bytes compared with the stamp in the history. A version that fails one of these is not written
  // over the layout.
  if (KindOf(file, calls) != EntryKind::kFile || ReadWholeFile(file, bytes, nullptr, calls) != FileError::kNone ||
      StampOfBytes(bytes) != target.stamp) {
    messages.Warn(
        fmt::format("Die Fassung nach Schritt {} fehlt im Verlauf oder wurde verändert ({}). Nichts wurde verändert.\n",
                    target.step, ShownPath(Utf8FromPath(file))));
    return {};
  }
  // Tells the commit where the history stands afterwards. The target is named by its step number,
  // not by its position in the view, and limit passes on the number of steps to keep.
  HistoryStep step;
  step.limit = settings.historySteps;
  step.target = target.step;
  const auto result = transaction.Commit([&bytes](ByteSink& sink) { return sink.Put(bytes.data(), bytes.size()); },
                                         LayoutTransaction::Keep::kHistory, step);
  if (!TellCommit(result, transaction, layoutPath, /*undo=*/true, messages)) return {};
  // view was taken before the commit, so view.current is still the position the move started from.
  return {true, MovedText(view, view.current, to)};
}

// An entry does not know its state, since that depends on where the layout stands; the caller
// works it out and passes it in.
HistoryLine LineOf(const HistoryEntry& e, HistoryLine::State state) {
  HistoryLine line;
  line.step = e.step;
  line.time = e.time;
  line.report = ShownReport(e);
  line.state = state;
  return line;
}

}  // namespace

// Zero steps count as one, as GoThroughHistory needs at least 1.
PageResult UndoPage(const std::string& layoutPath, unsigned steps, Messages& messages, const CycleSettings& settings) {
  return GoThroughHistory(layoutPath, Direction::kBack, std::max(steps, 1u), messages, settings);
}

// Zero steps count as one here too.
PageResult RedoPage(const std::string& layoutPath, unsigned steps, Messages& messages, const CycleSettings& settings) {
  return GoThroughHistory(layoutPath, Direction::kForward, std::max(steps, 1u), messages, settings);
}

namespace {

// The history under the layout's lock; with wait, that long at most for another cycle, and
// none without a message when it still holds the lock.
std::optional<HistoryOverview> ReadHistory(const std::string& layoutPath, Messages& messages,
                                           const CycleSettings& settings,
                                           std::optional<std::chrono::milliseconds> wait) {
  const SystemCalls& calls = settings.calls ? *settings.calls : RealSystemCalls();
  LayoutTransaction transaction(calls, settings.dryRun ? DryRun::kYes : DryRun::kNo);
  // With a wait, a lock that cannot be had in time ends without a message. Without one,
  // BeginLayoutTransaction is given messages to report to.
  if (wait) {
    if (transaction.Begin(PathFromUtf8(layoutPath), *wait) != FileError::kNone) return std::nullopt;
  } else if (!BeginLayoutTransaction(transaction, layoutPath, messages)) {
    return std::nullopt;
  }
  FileStamp identity;
  OpenFailure why;
  const std::optional<ContentStamp> current = StampOfFile(PathFromUtf8(layoutPath), &identity, calls, &why);
  if (!current) {
    messages.Warn(CantOpenText(layoutPath, why));
    return std::nullopt;
  }
  // A damaged history is a failure and returns nullopt, unlike a missing one, which returns an
  // overview with exists still false.
  if (transaction.Trouble() != LayoutTransaction::HistoryTrouble::kNone) {
    messages.Warn(HistoryFailedText(transaction, FileError::kCantOpen, "Nichts wurde verändert."));
    return std::nullopt;
  }
  transaction.Loaded(identity, *current);
  HistoryOverview overview;
  const std::optional<HistoryIndex>& index = transaction.History();
  if (!index || index->entries.empty()) return overview;
  overview.exists = true;
  const LayoutTransaction::HistoryView view = transaction.View();
  // The view has the outside version as its current entry, already numbered, but the index on disk
  // does not hold it yet. The list therefore shows it first and without a step number.
  if (view.takenIn) {
    HistoryLine outside = LineOf(view.entries[view.current], HistoryLine::State::kOutside);
    outside.step.reset();
    overview.lines.push_back(outside);
  }
  // Counts down without letting size_t wrap: with 3 entries the body sees 2, 1, 0.
  for (size_t i = index->entries.size(); i-- > 0;) {
    using State = HistoryLine::State;
    // With four entries and the index at 2, entry 3 is undone, 2 is current, 1 and 0 are kept.
    // After a save outside the history entry 2 is only kept, because the outside line above
    // already stands for the layout.
    const State state = i > index->current                     ? State::kUndone
                        : i == index->current && !view.takenIn ? State::kCurrent
                                                               : State::kKept;
    overview.lines.push_back(LineOf(index->entries[i], state));
  }
  // With 0 steps the old versions are still listed, but undo and redo stay empty, matching
  // GoThroughHistory, which then does not use the history.
  if (settings.historySteps == 0) return overview;
  // Each line is a step that can be undone, so the loop stops before entry 0, which has nothing to
  // go back to. At position 2 it yields entries 2 and 1: the first line undoes one step, the
  // second two.
  for (size_t i = view.current; i > 0; --i) {
    HistoryLine line = LineOf(view.entries[i], HistoryLine::State::kKept);
    // Here the outside version keeps its step number, so its menu item reads "Schritt" with that
    // number.
    if (view.takenIn && i == view.current) line.state = HistoryLine::State::kOutside;
    overview.undo.push_back(line);
  }
  // Nearest first, so that the k-th line from 0 stands for k + 1 steps forward, as in the undo
  // list.
  for (size_t i = view.current + 1; i < view.entries.size(); ++i)
    overview.redo.push_back(LineOf(view.entries[i], HistoryLine::State::kUndone));
  return overview;
}

}  // namespace

// Waits as BeginLayoutTransaction does and lets it report, since here the user asked for the list.
std::optional<HistoryOverview> ReadHistoryPage(const std::string& layoutPath, Messages& messages,
                                               const CycleSettings& settings) {
  return ReadHistory(layoutPath, messages, settings, std::nullopt);
}

HistoryMenus HistoryMenusOf(const AppState& state) {
  HistoryMenus menus;
  if (state.currentLayoutPath.empty()) return menus;
  // Messages from the read are dropped, so that opening a menu brings up no warning; empty menus
  // are the only sign of a failure.
  SilentMessages quiet;
  // A menu opens at once: while another cycle holds the layout (a save of another window or
  // command), it shows no steps rather than keep the window waiting.
  const auto overview = ReadHistory(state.currentLayoutPath, quiet, state.cycle, std::chrono::milliseconds(300));
  if (!overview) return menus;
  for (const HistoryLine& line : overview->undo) menus.undo.push_back(HistoryMenuText(line));
  for (const HistoryLine& line : overview->redo) menus.redo.push_back(HistoryMenuText(line));
  return menus;
}

namespace {

// Reports only success itself: after a refusal the reason has already gone to messages from
// GoThroughHistory.
bool FromBar(const AppState& state, Direction direction, unsigned steps, Messages& messages) {
  if (state.currentLayoutPath.empty()) {
    messages.Warn("Bitte zuerst eine Anlage wählen (Verbinden, „Anlage1“).\n");
    return false;
  }
  const PageResult result =
      GoThroughHistory(state.currentLayoutPath, direction, std::max(steps, 1u), messages, state.cycle);
  if (result) messages.Info(OperationDoneText(result));
  return result.ok;
}

}  // namespace

bool UndoFromBar(const AppState& state, unsigned steps, Messages& messages) {
  return FromBar(state, Direction::kBack, steps, messages);
}

bool RedoFromBar(const AppState& state, unsigned steps, Messages& messages) {
  return FromBar(state, Direction::kForward, steps, messages);
}

std::string HistoryStepsChoiceText(unsigned steps) {
  if (steps == 0) return "kein Verlauf, nur die Sicherung";
  return steps == 1 ? std::string("1 Schritt") : fmt::format("{} Schritte", steps);
}

std::string FormatLocalTime(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  // The two platform functions take their arguments in opposite order and signal failure
  // differently: localtime_s by a nonzero result, localtime_r by a null pointer. A time that
  // cannot be converted is shown as "?".
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &t) != 0) return "?";
#else
  if (!localtime_r(&t, &local)) return "?";
#endif
  // tm_mon counts from 0 and tm_year from 1900, so 2 and 125 become 03 and 2025.
  return fmt::format("{:02}.{:02}.{:04} {:02}:{:02}:{:02}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

std::string FormatHistoryLine(const HistoryLine& line) {
  using State = HistoryLine::State;
  // Both forms fill four columns, so the times line up: step 26 gives two spaces and the number, a
  // line without a step three spaces and a dash.
  const std::string number = line.step ? fmt::format("{:>4}", *line.step) : std::string("   –");
  std::string text = fmt::format("{}  {}  {}", number, FormatLocalTime(line.time), line.report);
  switch (line.state) {
    case State::kCurrent:
      text += " (jetziger Stand)";
      break;
    case State::kUndone:
      text += " (rückgängig gemacht)";
      break;
    case State::kOutside:
      text += " (jetziger Stand, noch nicht im Verlauf)";
      break;
    case State::kKept:
      break;
  }
  return text;
}

// A line without a step has no number to show, so its report stands alone.
std::string HistoryMenuText(const HistoryLine& line) {
  if (!line.step) return line.report;
  return fmt::format("Schritt {}: {}", *line.step, line.report);
}

bool HasBackupToUndo(const std::string& layoutPath) {
  if (layoutPath.empty()) return false;
  const std::filesystem::path layout = PathFromUtf8(layoutPath);
  std::error_code ec;
  // Both are needed, as UndoFromBackup refuses when either is missing. The error code keeps a
  // failed lookup from throwing; it counts as no backup.
  return ReadBackupRecord(layout).has_value() && std::filesystem::is_regular_file(BackupPathFor(layout), ec);
}

UndoRedoState UndoRedoStateOf(const std::string& layoutPath, const CycleSettings& settings) {
  if (layoutPath.empty()) return {};
  const SystemCalls& calls = settings.calls ? *settings.calls : RealSystemCalls();
  // The history files are looked for beside the file a link leads to, not beside the link.
  const std::filesystem::path layout = ResolveLink(PathFromUtf8(layoutPath), calls);
  const HistoryFiles files = HistoryFilesBeside(layout);
  const bool folder = KindOf(files.folder, calls) == EntryKind::kFolder;
  // The same choice as in GoThroughHistory: without a usable history only the backup can serve
  // undo, and redo is off.
  if (settings.historySteps == 0 || !folder) return {HasBackupToUndo(layoutPath), false};
  std::vector<uint8_t> bytes;
  if (KindOf(files.index, calls) != EntryKind::kFile) {
    // A run killed before its first index was named leaves only the next one, which the
    // step finishes; a folder without either holds no history.
    if (KindOf(files.pending, calls) == EntryKind::kFile) return {true, false};
    return {HasBackupToUndo(layoutPath), false};
  }
  if (ReadWholeFile(files.index, bytes, nullptr, calls) != FileError::kNone) return {true, false};
  const std::optional<HistoryIndex> index =
      ParseHistoryIndex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!index) return {true, false};
  if (index->entries.empty()) return {HasBackupToUndo(layoutPath), false};
  // The stamp of the version the history believes the layout holds; a different layout was saved
  // outside the history.
  const ContentStamp& left = index->entries[index->current].stamp;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(layout, ec);
  // Without a size the layout cannot be judged, so both buttons are off.
  if (ec) return {};
  // A version saved outside the history (of another size, or of another hash) is taken in
  // and undone, and nothing can be redone after it.
  if (size != left.size) return {true, false};
  const std::optional<ContentStamp> now = StampOfFile(layout, nullptr, calls);
  if (!now || *now != left) return {true, false};
  // With four entries, position 3 allows only undo, position 0 only redo, and 1 or 2 both.
  return {index->current > 0, index->current + 1 < index->entries.size()};
}

}  // namespace nahtstein
