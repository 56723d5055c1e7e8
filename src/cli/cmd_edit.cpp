// nahtstein bearbeiten: the "Bearbeiten" page.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/marker_options.h"
#include "pages/edit_page.h"
#include "support/host_dir.h"
#include "support/text.h"

namespace nahtstein::cli {

namespace {

struct EditOptions {
  WorkFields fields;
  MarkerDialogFields marker;
  std::string vonStil;
  bool listTargetStyles = false;
  bool listLayoutStyles = false;
};

// Takes lines in Windows-1252 and converts each through ShownName before printing. The flush
// pushes the list out at once instead of leaving it in the stdio buffer.
void PrintLines(const std::vector<std::string>& cp1252Lines) {
  for (const std::string& line : cp1252Lines) std::printf("%s\n", ShownName(line).c_str());
  std::fflush(stdout);
}

}  // namespace

void RegisterBearbeiten(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand(
      "bearbeiten", "Rampe, Parallelgleis, Umkehren, Gleisstil und Weichen auf dem markierten Gleisstrang");
  AddLayoutArgument(*sub, ctx);
  auto o = std::make_shared<EditOptions>();
  // A reference into the shared object: it serves the bindings below, while the lambdas capture o
  // itself, because this local name ends with the function.
  WorkFields& f = o->fields;
  sub->add_flag("--rampe", f.rampe, "\"Rampe\"");
  NumberOption(sub->add_option("--z1", f.z1, "\"Z1:\" Höhe am Anfang in Metern (1,5 oder 1.5)")->option_text("T"),
               NumberField::kMetres);
  NumberOption(sub->add_option("--z2", f.z2, "\"Z2:\" Höhe am Ende in Metern")->option_text("T"), NumberField::kMetres);
  NumberOption(sub->add_option("--steigung", f.steigung, "\"Steigung:\" in %")->option_text("T"),
               NumberField::kPercent);
  sub->add_flag("--parallelgleis", f.parallelgleis, "\"Parallelgleis\"");
  NumberOption(sub->add_option("--abstand", f.abstand,
                               "\"Abstand:\" in Metern, positiv links der Laufrichtung, nicht 0 (Vorgabe 0)")
                   ->option_text("T"),
               NumberField::kMetres);
  sub->add_flag("--umkehren", f.umkehren, "\"2.Gleis umkehren\"");
  sub->add_flag("--weichen-loeschen", f.weichenLoeschen, "\"Weichen löschen\" im 2. Gleis");
  sub->add_flag("--strang-umkehren", f.strangUmkehren, "\"markierten Gleisstrang umkehren\"");
  // The transformer swaps the typed word for its number before it is stored in the int field:
  // "ganze-anlage" arrives as kStyleWholeLayout. A word that is not in the map ends parsing with
  // an error.
  static const std::map<std::string, int> kModes = {
      {"nichts", kStyleNothing}, {"ganze-anlage", kStyleWholeLayout}, {"marker-benutzen", kStyleMarkedStrand}};
  sub->add_option("--stil", f.styleMode,
                  "Gleisstil Konverter: \"Nichts\" (Vorgabe), \"ganze Anlage\", \"Marker benutzen\"")
      ->transform(CLI::CheckedTransformer(kModes))
      ->option_text("nichts|ganze-anlage|marker-benutzen");
  // Paired with kStyleBoxes by index: entry 0 here sets styleBoxes[0] and takes its help from
  // kStyleBoxes[0]. The order must therefore match that table, and this array needs at least as
  // many names as the table has entries, since the loop runs to the table's size.
  const char* const kBoxOptions[] = {"--von-gleise", "--von-el-gleise", "--von-strassen", "--von-el-strassen",
                                     "--von-wasserwege"};
  for (size_t i = 0; i < kStyleBoxes.size(); ++i) {
    const std::string help = "Gleisstil Konverter \"" + std::string(kStyleBoxes[i].label) + "\"";
    // i is captured by value because the callback runs during parsing, long after the loop has
    // ended.
    sub->add_flag_callback(
        kBoxOptions[i], [o, i] { o->fields.styleBoxes[i] = true; }, help);
  }
  NumberOption(sub->add_option_function<std::string>(
                      "--von-stil",
                      [o](const std::string& text) {
                        // One option fills two fields: giving a value also ticks the custom style,
                        // so the text cannot be set with its box left off.
                        o->fields.customStyle = true;
                        o->fields.customStyleText = text;
                      },
                      "Gleisstil Konverter: weiterer Stil (das Feld ohne Text, siehe --stile-in-anlage)")
                   ->option_text("T"),
               NumberField::kWhole);
  sub->add_option("--nach", f.targetStyleText, "Gleisstil Konverter \"nach:\" (Stilnummer, siehe --gleisstile)")
      ->option_text("T");
  sub->add_flag("--nicht-benoetigte-weichen-loeschen", f.nichtBenoetigteWeichen,
                "\"nicht benötigte Weichen löschen\" (im Bereich von --stil)");
  // Works like kModes above: the field receives the mapped number, never the typed word.
  static const std::map<std::string, int> kActions = {
      {"beibehalten", kMarkerKeep}, {"loeschen", kMarkerDelete}, {"umwandeln", kMarkerConvert}};
  sub->add_option("--marker-aktion", f.markerAction, "\"Marker\": Startmarker beibehalten, löschen oder umwandeln")
      ->transform(CLI::CheckedTransformer(kActions))
      ->option_text("beibehalten|loeschen|umwandeln");
  AddMarkerOptions(*sub, o->marker);
  sub->add_flag("--gleisstile", o->listTargetStyles, "nur anzeigen: die Einträge von \"nach:\"");
  sub->add_flag("--stile-in-anlage", o->listLayoutStyles, "nur anzeigen: die Gleisstile der Anlage");

  sub->callback([&ctx, o] {
    ctx.run = [&ctx, o] {
      // Both lists may be asked for together; the target styles are printed first, so they are
      // already out if reading the layout's styles then fails.
      if (o->listTargetStyles || o->listLayoutStyles) {
        if (o->listTargetStyles) PrintLines(TargetStyleItems(BuildTrackStyleList(HostInstallDir(), &ctx.messages)));
        if (o->listLayoutStyles) {
          const auto styles = StylesInLayout(ctx.state.currentLayoutPath, ctx.messages);
          // A missing result means failure, while an empty list is a valid answer: it prints
          // nothing and exits with kExitOk.
          if (!styles) return kExitFailed;
          PrintLines(*styles);
        }
        return kExitOk;
      }
      // Must stay ahead of the next two steps: a refused field then ends as wrong usage with the
      // stored marker spec unchanged and no edit started.
      if (!ToWorkParams(o->fields, ctx.messages)) return kExitUsage;
      ctx.state.markerSpec = StoreMarkerDialog(o->marker);
      return ExitOfCycle(ctx, ApplyWorkPage(o->fields, ctx.state.markerSpec, ctx.state.currentLayoutPath, ctx.messages,
                                            ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
