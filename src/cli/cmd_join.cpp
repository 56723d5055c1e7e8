// nahtstein verbinden: the "Verbinden" page.
#include <memory>

#include "cli/commands.h"
#include "pages/join_page.h"

namespace nahtstein::cli {

// Binds the second layout and the two switches to shared JoinFields, and stores a closure in
// ctx.run that starts JoinLayoutFiles and maps its outcome to an exit code.
void RegisterVerbinden(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("verbinden", "eine zweite Anlage an die Anlage anfügen");
  AddLayoutArgument(*sub, ctx);
  auto fields = std::make_shared<JoinFields>();
  PathOption(sub->add_option("--anlage2", fields->anlage2, "\"Anlage2:\", die anzufügende Anlage"))
      ->option_text("DATEI");
  sub->add_flag("--direkt", fields->direkt, "\"Direkt\": ohne Nahtsteine an den gespeicherten Koordinaten anfügen");
  sub->add_flag("--doppelte-immobilien-loeschen", fields->doppelteImmobilienLoeschen,
                "\"Doppelte Immobilien löschen\"");
  sub->callback([&ctx, fields] {
    ctx.run = [&ctx, fields] {
      // The first layout comes from the shared state, so it is filled in at run time and not at
      // registration.
      fields->anlage1 = ctx.state.currentLayoutPath;
      return ExitOfCycle(ctx, JoinLayoutFiles(*fields, ctx.messages, ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
