// nahtstein BEFEHL ANLAGE [OPTIONEN]: runs one page operation of the main sheet on a layout.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/print_messages.h"
#include "support/host_dir.h"

// Only running out of memory or a fault in setting up the options can escape.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  using namespace nahtstein;
  using namespace nahtstein::cli;

  CLI::App app{
      "Nahtstein: bearbeitet Anlagen (.anl) des UBEK-Simulators.\n"
      "Jeder Befehl führt die Operation einer Seite des Hauptfensters einmal aus.",
      "nahtstein"};
  app.require_subcommand(1, 1);
  app.fallthrough();
  app.set_version_flag("--version", std::string("nahtstein ") + NAHTSTEIN_VERSION);
  std::optional<std::string> ubekDir;
  app.add_option("--ubek-dir", ubekDir, "UBEK-Installationsverzeichnis (sonst UBEK_DIR)")->option_text("DIR");

  PrintMessages messages;
  AppState state;
  CliContext ctx{messages, state, {}};
  RegisterVerbinden(app, ctx);
  RegisterVerschieben(app, ctx);
  RegisterLoeschen(app, ctx);
  RegisterInfo(app, ctx);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  if (ubekDir) SetHostInstallDirOption(*ubekDir);
  try {
    return ctx.run ? ctx.run() : kExitUsage;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s\n", e.text.c_str());
    return kExitUsage;
  }
}
