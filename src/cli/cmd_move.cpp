// nahtstein verschieben: the "Verschieben" page.
#include <memory>

#include "cli/commands.h"
#include "pages/move_page.h"

namespace nahtstein::cli {

// Binds the switches and the four number texts to shared MoveFields and leaves the work to a
// closure in ctx.run. That closure checks the fields with ToMoveParams and then hands the same
// unconverted fields to ApplyMovePage, with ExitOfCycle giving the exit code.
void RegisterVerschieben(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("verschieben", "Gleise, Immobilien und Kameras verschieben oder ihre Höhe setzen");
  AddLayoutArgument(*sub, ctx);
  auto fields = std::make_shared<MoveFields>();
  sub->add_flag("--gleise", fields->gleise, "\"Gleise\" verschieben");
  sub->add_flag("--immobilien", fields->immobilien, "\"Immobilien\" verschieben");
  sub->add_flag("--kameras", fields->kameras, "\"Kameras\" verschieben");
  // The table is local, but its pointers lead into the shared struct, so the bound options stay
  // valid after this function returns.
  const struct {
    const char* name;
    std::string* field;
    const char* help;
  } numbers[] = {{"--x", &fields->x, "\"Verschieben um\" X: in Metern (1,5 oder 1.5)"},
                 {"--y", &fields->y, "\"Verschieben um\" Y: in Metern"},
                 {"--z", &fields->z, "\"Verschieben um\" Z: in Metern"},
                 {"--z-setzen", &fields->zSet, "\"Z-Wert setzen auf\" Z: in Metern"}};
  for (const auto& n : numbers)
    NumberOption(sub->add_option(n.name, *n.field, n.help)->option_text("T"), NumberField::kMetres);
  sub->callback([&ctx, fields] {
    ctx.run = [&ctx, fields] {
      // A field the page refuses is wrong usage: nothing is loaded.
      if (!ToMoveParams(*fields, ctx.messages)) return kExitUsage;
      // Receives the text fields again, as the parameters converted for the check are not kept.
      return ExitOfCycle(ctx, ApplyMovePage(*fields, ctx.state.currentLayoutPath, ctx.messages, ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
