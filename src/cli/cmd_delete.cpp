// nahtstein loeschen: the "Löschen" page.
#include <memory>

#include "cli/commands.h"
#include "cli/marker_options.h"
#include "pages/delete_page.h"

namespace nahtstein::cli {

void RegisterLoeschen(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("loeschen", "Bereich oder markierten Gleisstrang löschen");
  AddLayoutArgument(*sub, ctx);
  auto fields = std::make_shared<DeleteFields>();
  auto marker = std::make_shared<MarkerDialogFields>();
  sub->add_flag("--immobilien", fields->immobilien, "\"Immobilien\" im Bereich löschen");
  sub->add_flag("--gleise", fields->gleise, "\"Gleise\" im Bereich löschen");
  sub->add_flag("--rollmaterial", fields->rollmaterial, "\"Rollmaterial\" im Bereich löschen");
  sub->add_option("--xmin", fields->xmin, "\"Xmin\" in Metern; leer: offen")->option_text("T");
  sub->add_option("--ymin", fields->ymin, "\"Ymin\" in Metern; leer: offen")->option_text("T");
  sub->add_option("--zmin", fields->zmin, "\"Zmin\" in Metern; leer: offen")->option_text("T");
  sub->add_option("--xmax", fields->xmax, "\"Xmax\" in Metern; leer: offen")->option_text("T");
  sub->add_option("--ymax", fields->ymax, "\"Ymax\" in Metern; leer: offen")->option_text("T");
  sub->add_option("--zmax", fields->zmax, "\"Zmax\" in Metern; leer: offen")->option_text("T");
  sub->add_flag_callback(
      "--rest-loeschen", [fields] { fields->inside = false; },
      "\"ausgewählten Bereich stehen lassen / Rest löschen\" (sonst wird der Bereich gelöscht)");
  sub->add_flag("--gleisstrang", fields->gleisstrang, "\"markierten Gleisstrang löschen\"");
  AddMarkerOptions(*sub, *marker);
  sub->callback([&ctx, fields, marker] {
    ctx.run = [&ctx, fields, marker] {
      ctx.state.markerSpec = StoreMarkerDialog(*marker);
      return ExitOfCycle(ctx, ApplyDeletePage(*fields, ctx.state.markerSpec, ctx.state.currentLayoutPath, ctx.messages,
                                              ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
