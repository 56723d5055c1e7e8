// The `nahtstein` commands. Each page of the main sheet is one command; each command
// lives in its own file and registers its subcommand here. A command fills the same page
// fields as the page's controls and calls the same page operation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "pages/field_text.h"
#include "pages/page_cycle.h"
#include "support/messages.h"

namespace nahtstein::cli {

// Exit status: 0 the operation succeeded, 1 it failed (messages printed, layout not
// written), 2 wrong usage (nothing loaded).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Thrown by a command's run function for a malformed value (exit 2).
struct UsageError {
  std::string text;
};

struct CliContext {
  Messages& messages;
  AppState& state;  // currentLayoutPath = the ANLAGE argument
  // Set by the chosen subcommand's callback; returns the exit status.
  std::function<int()> run;
};

// Command-line text as the page field would hold it: Windows-1252. Throws UsageError
// for text that Windows-1252 cannot hold.
std::string ArgToCp1252(const std::string& utf8, const std::string& optionName);

// The arguments as CLI11 should see them: "--name=" with nothing after the "=" becomes
// "--name" and an empty text, so that it never takes the next argument as its value.
// Arguments after a lone "--" are left as they are.
std::vector<std::string> SplitEmptyOptionValues(int argc, const char* const* argv);

// Makes every option of app and its commands that takes a value refuse a value that is
// an option itself ("--x --immobilien"): a usage error instead of a silently eaten option.
void RefuseOptionsAsValues(CLI::App& app);

// Makes option take only what its page field takes as a number of this kind, or the empty
// text (the field left empty); anything else is a usage error naming the option.
CLI::Option* NumberOption(CLI::Option* option, NumberField kind);

// Makes option take a path as typed or pasted: quotes around it are dropped (UnquotedPath).
CLI::Option* PathOption(CLI::Option* option);

// Adds the ANLAGE positional argument that every command takes.
void AddLayoutArgument(CLI::App& sub, CliContext& ctx);

void RegisterVerschieben(CLI::App& app, CliContext& ctx);
void RegisterLoeschen(CLI::App& app, CliContext& ctx);
void RegisterKonvertieren(CLI::App& app, CliContext& ctx);
void RegisterImmobilien(CLI::App& app, CliContext& ctx);
void RegisterVerbinden(CLI::App& app, CliContext& ctx);
void RegisterInfo(CLI::App& app, CliContext& ctx);
void RegisterRollmaterial(CLI::App& app, CliContext& ctx);
void RegisterBearbeiten(CLI::App& app, CliContext& ctx);
void RegisterBild(CLI::App& app, CliContext& ctx);
void RegisterRueckgaengig(CLI::App& app, CliContext& ctx);
void RegisterWiederherstellen(CLI::App& app, CliContext& ctx);
void RegisterVerlauf(CLI::App& app, CliContext& ctx);
// The options of a command that writes the layout: "--keine-sicherung" (no backup and no
// step in the history), "--verlauf-schritte N" and "--probelauf".
void AddWritingOptions(CLI::App& sub, CliContext& ctx);
// "--probelauf": the run does and prints everything, but writes nothing.
void AddDryRunFlag(CLI::App& sub, CliContext& ctx);

// The exit status of a page's apply cycle, after "Operation ausgeführt." and its report
// when it succeeded.
int ExitOfCycle(CliContext& ctx, const PageResult& result);

}  // namespace nahtstein::cli
