// nahtstein rueckgaengig, wiederherstellen, verlauf: back and forward through the layout's
// history of versions, and its list; and the options every writing command shares.
#include <charconv>
#include <memory>

#include <fmt/format.h>

#include "cli/commands.h"
#include "pages/undo_page.h"

namespace nahtstein::cli {

namespace {

// A whole number from..to, written in digits only.
CLI::Validator WholeNumber(unsigned from, unsigned to) {
  // An empty result means the value is accepted, any other text is the error that CLI11 reports.
  return CLI::Validator(
      [from, to](std::string& value) -> std::string {
        unsigned n = 0;
        // from_chars takes no leading blank, no "+" and, for an unsigned number, no "-". It stops
        // at the first character that is not a digit, so "12x" leaves ptr before the "x" and is
        // refused by the comparison with the end. A number too large for unsigned sets ec.
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || n < from || n > to)
          return fmt::format("\"{}\" ist keine ganze Zahl von {} bis {}", value, from, to);
        return {};
      },
      "", "ganze Zahl");
}

// steps is bound by reference and must live until parsing is done; the callers hold it in a
// shared_ptr. Zero steps are refused, and without the option the caller's starting value stays.
void AddStepsOption(CLI::App& sub, unsigned& steps, const char* what) {
  sub.add_option("--schritte", steps, what)->option_text("N")->check(WholeNumber(1, kMaxHistorySteps));
}

// Writes straight into the shared cycle settings, so no command has to pass the number on. Unlike
// --schritte it accepts 0, and without the option the value already in the settings stays.
void AddHistoryStepsOption(CLI::App& sub, CliContext& ctx) {
  sub.add_option("--verlauf-schritte", ctx.state.cycle.historySteps,
                 fmt::format("so viele Schritte behält der Verlauf nach einer Änderung (Vorgabe {}, die ältesten "
                             "fallen zuerst weg); 0: kein Verlauf, nur die Sicherung",
                             kDefaultHistorySteps))
      ->option_text("N")
      ->check(WholeNumber(0, kMaxHistorySteps));
}

}  // namespace

// main registers this command after its loop over AddWritingOptions. Inside that loop
// --verlauf-schritte and --probelauf would be added a second time, which CLI11 answers with an
// exception; --keine-sicherung is not offered here.
void RegisterRueckgaengig(CLI::App& app, CliContext& ctx) {
  auto steps = std::make_shared<unsigned>(1);
  auto* sub = app.add_subcommand("rueckgaengig",
                                 "geht im Verlauf der Anlage Schritte zurück (ohne Verlauf: holt die Fassung aus der "
                                 "Sicherung ANLAGE.bak zurück, und die ersetzte wird die neue Sicherung)");
  AddLayoutArgument(*sub, ctx);
  AddStepsOption(*sub, *steps, "so viele Schritte zurück (Vorgabe 1)");
  AddHistoryStepsOption(*sub, ctx);
  AddDryRunFlag(*sub, ctx);
  // The inner function holds its own copy of steps, which keeps the number alive until main calls
  // ctx.run; *steps is read at that moment, after parsing.
  sub->callback([&ctx, steps] {
    ctx.run = [&ctx, steps] {
      return ExitOfCycle(ctx, UndoPage(ctx.state.currentLayoutPath, *steps, ctx.messages, ctx.state.cycle));
    };
  });
}

// The counterpart of rueckgaengig, with the same options and the same lifetime of steps; it
// differs in calling RedoPage. It too has to stay outside main's loop over AddWritingOptions.
void RegisterWiederherstellen(CLI::App& app, CliContext& ctx) {
  auto steps = std::make_shared<unsigned>(1);
  auto* sub =
      app.add_subcommand("wiederherstellen", "geht im Verlauf der Anlage rückgängig gemachte Schritte wieder vor");
  AddLayoutArgument(*sub, ctx);
  AddStepsOption(*sub, *steps, "so viele Schritte vor (Vorgabe 1)");
  AddHistoryStepsOption(*sub, ctx);
  AddDryRunFlag(*sub, ctx);
  sub->callback([&ctx, steps] {
    ctx.run = [&ctx, steps] {
      return ExitOfCycle(ctx, RedoPage(ctx.state.currentLayoutPath, *steps, ctx.messages, ctx.state.cycle));
    };
  });
}

// Reads and prints without an apply cycle, so it takes none of the writing options and does not go
// through ExitOfCycle.
void RegisterVerlauf(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand(
      "verlauf",
      "zeigt die behaltenen Fassungen der Anlage, die neueste zuerst: Nummer des Schritts, Zeit, was er geändert hat");
  AddLayoutArgument(*sub, ctx);
  sub->callback([&ctx] {
    ctx.run = [&ctx] {
      const auto overview = ReadHistoryPage(ctx.state.currentLayoutPath, ctx.messages, ctx.state.cycle);
      if (!overview) return kExitFailed;
      // No history yet is an answer and not a failure: status 0 with a message. Status 1 is kept
      // for a history that could not be read.
      if (!overview->exists) {
        ctx.messages.Info(fmt::format("Die Anlage {} hat noch keinen Verlauf.", ctx.state.currentLayoutPath));
        return kExitOk;
      }
      // One line a version; the box's text ends without a newline of its own, as every other.
      std::string text;
      for (const HistoryLine& line : overview->lines) text += (text.empty() ? "" : "\n") + FormatHistoryLine(line);
      ctx.messages.Info(text);
      return kExitOk;
    };
  });
}

// The options change the shared cycle settings while the command line is parsed, so the values are
// in place before ctx.run starts. Call it once per command, since CLI11 refuses a second option of
// the same name.
void AddWritingOptions(CLI::App& sub, CliContext& ctx) {
  sub.add_flag_callback(
      "--keine-sicherung", [&ctx] { ctx.state.cycle.keepBackup = false; },
      "weder eine Sicherung der vorigen Fassung (ANLAGE.bak) noch einen Schritt im Verlauf anlegen");
  AddHistoryStepsOption(sub, ctx);
  AddDryRunFlag(sub, ctx);
}

// Separate from AddWritingOptions for commands that need the dry run without the backup option,
// such as the two history commands.
void AddDryRunFlag(CLI::App& sub, CliContext& ctx) {
  sub.add_flag_callback(
      "--probelauf", [&ctx] { ctx.state.cycle.dryRun = true; },
      "alles ausführen und ausgeben wie sonst, aber nichts schreiben (keine Anlage, keine Sicherung, kein "
      "Verlauf, keine Liste)");
}

}  // namespace nahtstein::cli
