/*
 * Helpers that the commands share, used at different stages of a run. SplitEmptyOptionValues
 * prepares the raw arguments before parsing; the checks and transforms attached to the options act
 * while CLI11 parses; ArgToCp1252 and ExitOfCycle belong to the running command. A failed check
 * becomes a CLI11 error and a failed conversion a UsageError, and main ends with status 2 for
 * both.
 */
#include <fmt/format.h>

#include "cli/commands.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein::cli {

std::string ArgToCp1252(const std::string& utf8, const std::string& optionName) {
  auto converted = Utf8ToCp1252(utf8);
  if (!converted)
    throw UsageError{
        fmt::format("{}: \"{}\" enthält Zeichen, die eine UBEK-Anlage nicht speichern kann "
                    "(nur Windows-1252).",
                    optionName, utf8)};
  return *converted;
}

std::vector<std::string> SplitEmptyOptionValues(int argc, const char* const* argv) {
  std::vector<std::string> args;
  bool positionalOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") positionalOnly = true;
    // More than three characters means at least one between "--" and "=": "--a=" is split, "--="
    // is not. The first "=" must also be the last character, so "--name=a=" stays whole and keeps
    // its value "a=".
    if (!positionalOnly && arg.size() > 3 && arg.starts_with("--") && arg.find('=') == arg.size() - 1) {
      args.emplace_back(arg.substr(0, arg.size() - 1));
      args.emplace_back();
      continue;
    }
    args.emplace_back(arg);
  }
  return args;
}

namespace {

// Walks the tree of commands with a list of its own instead of recursion. Option groups are
// nameless subcommands in CLI11, so their options are reached too. Options added after this call
// are missed.
void RefuseOptionsAsValues(CLI::App& app, const CLI::Validator& notAnOption) {
  std::vector<CLI::App*> pending = {&app};
  while (!pending.empty()) {
    CLI::App* a = pending.back();
    pending.pop_back();
    // Flags have a type size of 0 and take no value to check.
    for (CLI::Option* option : a->get_options())
      if (option->get_type_size_max() > 0 && !option->get_positional()) option->check(notAnOption);
    for (CLI::App* sub : a->get_subcommands([](CLI::App*) { return true; })) pending.push_back(sub);
  }
}

}  // namespace

void RefuseOptionsAsValues(CLI::App& app) {
  // A value starting with "--" is an option that the user meant as such; negative numbers
  // ("-1.5") start with one dash only.
  const CLI::Validator notAnOption(
      [](std::string& value) -> std::string {
        if (value.starts_with("--"))
          return fmt::format("\"{}\" ist eine Option, kein Wert (ein leerer Wert: --name= oder --name \"\")", value);
        return {};
      },
      "", "kein Optionsname");
  RefuseOptionsAsValues(app, notAnOption);
}

int ExitOfCycle(CliContext& ctx, const PageResult& result) {
  if (!result) return kExitFailed;
  ctx.messages.Info(OperationDoneText(result));
  return kExitOk;
}

CLI::Option* NumberOption(CLI::Option* option, NumberField kind) {
  return option->check(CLI::Validator(
      [kind](std::string& value) -> std::string {
        // An option given as a value is told as such by the check that follows.
        if (value.empty() || value.starts_with("--")) return {};
        if (const std::optional<std::string> problem = NumberFieldProblem(value, kind))
          return fmt::format("„{}“ – {}", value, *problem);
        return {};
      },
      "", "Zahl"));
}

CLI::Option* PathOption(CLI::Option* option) {
  // A transform may change the value, whereas CLI11 discards changes made by a check. The empty
  // string returned means success.
  return option->transform(CLI::Validator(
      [](std::string& value) {
        value = UnquotedPath(value);
        return std::string();
      },
      ""));
}

// The commands bind the same string in ctx.state; as main allows exactly one command per run, only
// that one fills it.
void AddLayoutArgument(CLI::App& sub, CliContext& ctx) {
  PathOption(sub.add_option("ANLAGE", ctx.state.currentLayoutPath, "die Anlage (.anl), die bearbeitet wird"))
      ->required();
}

}  // namespace nahtstein::cli
