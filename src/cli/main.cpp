// nahtstein BEFEHL ANLAGE [OPTIONEN]: runs one page operation of the main sheet on a layout.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/german_texts.h"
#include "cli/platform.h"
#include "cli/print_messages.h"
#include "support/host_dir.h"
#include "support/paths.h"

// Only running out of memory or a fault in setting up the options can escape.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  using namespace nahtstein;
  using namespace nahtstein::cli;

  CLI::App app{
      "Nahtstein: bearbeitet Anlagen (.anl) des UBEK-Simulators.\n"
      "Jeder Befehl führt die Operation einer Seite des Hauptfensters einmal aus.",
      "nahtstein"};
  UseGermanTexts(app);
  // The same options on every system: on Windows CLI11 would also take "/x" as an option,
  // and a path such as /tmp/a.anl (Wine) would be lost.
  app.allow_windows_style_options(false);
  app.require_subcommand(1, 1);
  app.fallthrough();
  app.set_version_flag("--version", std::string("nahtstein ") + NAHTSTEIN_VERSION, "zeigt die Version und endet");
  std::optional<std::string> ubekDir;
  PathOption(
      app.add_option("--ubek-dir", ubekDir, "UBEK-Installationsverzeichnis (sonst UBEK_DIR, sonst die Registrierung)"))
      ->option_text("DIR");

  PrintMessages messages;
  AppState state;
  CliContext ctx{messages, state, {}};
  RegisterVerbinden(app, ctx);
  RegisterRollmaterial(app, ctx);
  RegisterVerschieben(app, ctx);
  RegisterLoeschen(app, ctx);
  RegisterKonvertieren(app, ctx);
  RegisterImmobilien(app, ctx);
  RegisterInfo(app, ctx);
  RegisterBearbeiten(app, ctx);
  RegisterBild(app, ctx);
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    if (sub->get_name() == "info") continue;
    if (sub->get_name() == "bild") {
      // Writes only its picture: no backup to keep (the option is taken, as it always was).
      sub->add_flag_callback(
          "--keine-sicherung", [] {}, "ohne Wirkung: das Bild ist keine Anlage");
      AddDryRunFlag(*sub, ctx);
      continue;
    }
    AddWritingOptions(*sub, ctx);
  }
  RegisterRueckgaengig(app, ctx);
  RegisterWiederherstellen(app, ctx);
  RegisterVerlauf(app, ctx);

  RefuseOptionsAsValues(app);
  UseUtf8Console();
  const std::vector<std::string> utf8Args = Utf8Arguments(argc, argv);
  std::vector<const char*> argPointers;
  argPointers.reserve(utf8Args.size());
  for (const std::string& a : utf8Args) argPointers.push_back(a.c_str());
  try {
    std::vector<std::string> args = SplitEmptyOptionValues(static_cast<int>(argPointers.size()), argPointers.data());
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments from the back
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  if (ubekDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(PathFromUtf8(*ubekDir), ec)) {
      std::fprintf(stderr, "--ubek-dir: \"%s\" ist kein Verzeichnis.\n", ubekDir->c_str());
      return kExitUsage;
    }
    SetHostInstallDirOption(*ubekDir);
  } else if (const std::string envError = HostDirEnvironmentError(); !envError.empty()) {
    // Without the option UBEK_DIR gives the folder; it must name one as the option must.
    std::fprintf(stderr, "%s\n", envError.c_str());
    return kExitUsage;
  }
  try {
    return ctx.run ? ctx.run() : kExitUsage;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s\n", e.text.c_str());
    return kExitUsage;
  }
}
