// nahtstein loeschen: the "Löschen" page.
#include <memory>

#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/marker_options.h"
#include "pages/delete_page.h"
#include "support/text.h"

namespace nahtstein::cli {

// Binds the options to two shared field structs, and once this subcommand has been parsed its
// callback stores a closure in ctx.run, so parsing itself deletes nothing. When run, the closure
// checks the typed fields first, then puts the marker spec into the shared state, then passes both
// to ApplyDeletePage. ExitOfCycle turns that outcome into the exit code.
void RegisterLoeschen(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("loeschen", "Bereich oder markierten Gleisstrang löschen");
  AddLayoutArgument(*sub, ctx);
  // Both structs are shared because the options write into them through references after this
  // function has returned; the copies of the pointers in the callback keep them alive.
  auto fields = std::make_shared<DeleteFields>();
  auto marker = std::make_shared<MarkerDialogFields>();
  sub->add_flag("--immobilien", fields->immobilien, "\"Immobilien\" im Bereich löschen");
  sub->add_flag("--gleise", fields->gleise, "\"Gleise\" im Bereich löschen");
  sub->add_flag("--rollmaterial", fields->rollmaterial, "\"Rollmaterial\" im Bereich löschen");
  const std::pair<const char*, std::string DeleteFields::*> bounds[] = {
      {"Xmin", &DeleteFields::xmin}, {"Ymin", &DeleteFields::ymin}, {"Zmin", &DeleteFields::zmin},
      {"Xmax", &DeleteFields::xmax}, {"Ymax", &DeleteFields::ymax}, {"Zmax", &DeleteFields::zmax}};
  // The lowered label gives the option name, so "Xmin" becomes --xmin, while the help text keeps
  // the label as it stands.
  for (const auto& [label, member] : bounds)
    NumberOption(sub->add_option("--" + AsciiLowerCopy(label), (*fields).*member,
                                 fmt::format("\"{}\" in Metern; leer: offen", label))
                     ->option_text("T"),
                 NumberField::kMetres);
  sub->add_flag_callback(
      "--rest-loeschen", [fields] { fields->inside = false; },
      "\"ausgewählten Bereich stehen lassen / Rest löschen\" (sonst wird der Bereich gelöscht)");
  sub->add_flag("--gleisstrang", fields->gleisstrang, "\"markierten Gleisstrang löschen\"");
  AddMarkerOptions(*sub, *marker);
  sub->callback([&ctx, fields, marker] {
    ctx.run = [&ctx, fields, marker] {
      // The converted value is just tested here; a refused field ends the run before markerSpec
      // changes.
      if (!ToDeleteParams(*fields, ctx.messages)) return kExitUsage;
      ctx.state.markerSpec = StoreMarkerDialog(*marker);
      return ExitOfCycle(ctx, ApplyDeletePage(*fields, ctx.state.markerSpec, ctx.state.currentLayoutPath, ctx.messages,
                                              ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
