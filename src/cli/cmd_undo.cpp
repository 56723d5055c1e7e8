// nahtstein rueckgaengig: "Rückgängig", the layout's backup put back in its place.
#include "cli/commands.h"
#include "pages/undo_page.h"

namespace nahtstein::cli {

void RegisterRueckgaengig(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("rueckgaengig",
                                 "holt die vorige Fassung der Anlage aus ihrer Sicherung (ANLAGE.bak) zurück; "
                                 "die ersetzte Fassung wird die neue Sicherung");
  AddLayoutArgument(*sub, ctx);
  sub->callback([&ctx] {
    ctx.run = [&ctx] {
      if (!UndoLastChange(ctx.state.currentLayoutPath, ctx.messages, ctx.state.cycle)) return kExitFailed;
      ctx.messages.Info(UndoDoneText());
      return kExitOk;
    };
  });
}

void AddNoBackupFlag(CLI::App& sub, CliContext& ctx) {
  sub.add_flag_callback(
      "--keine-sicherung", [&ctx] { ctx.state.cycle.keepBackup = false; },
      "keine Sicherung der vorigen Fassung (ANLAGE.bak) anlegen");
}

}  // namespace nahtstein::cli
