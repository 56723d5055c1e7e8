// nahtstein verschieben: the "Verschieben" page.
#include <memory>

#include "cli/commands.h"
#include "pages/move_page.h"

namespace nahtstein::cli {

void RegisterVerschieben(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("verschieben", "Gleise, Immobilien und Kameras verschieben oder ihre Höhe setzen");
  AddLayoutArgument(*sub, ctx);
  auto fields = std::make_shared<MoveFields>();
  sub->add_flag("--gleise", fields->gleise, "\"Gleise\" verschieben");
  sub->add_flag("--immobilien", fields->immobilien, "\"Immobilien\" verschieben");
  sub->add_flag("--kameras", fields->kameras, "\"Kameras\" verschieben");
  sub->add_option("--x", fields->x, "\"Verschieben um\" X: in Metern")->option_text("T");
  sub->add_option("--y", fields->y, "\"Verschieben um\" Y: in Metern")->option_text("T");
  sub->add_option("--z", fields->z, "\"Verschieben um\" Z: in Metern")->option_text("T");
  sub->add_option("--z-setzen", fields->zSet, "\"Z-Wert setzen auf\" Z: in Metern")->option_text("T");
  sub->callback([&ctx, fields] {
    ctx.run = [&ctx, fields] {
      return ExitOfCycle(ctx, ApplyMovePage(*fields, ctx.state.currentLayoutPath, ctx.messages, ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
