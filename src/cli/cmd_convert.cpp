// nahtstein konvertieren: the "Konvertieren" page.
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/marker_options.h"
#include "operations/strand.h"
#include "pages/convert_page.h"
#include "support/host_dir.h"
#include "support/text.h"

namespace nahtstein::cli {

namespace {

// Raw option values as parsed. An optional that stays unset means the option was not given, which
// differs from one given with empty text: --nach "" sets nach to kKonvEmptyItem.
struct KonvOptions {
  std::optional<int> nach;  // index in "konvertieren nach"
  std::string modell, prellbock;
  bool markerBenutzen = false;
  MarkerDialogFields marker;
  std::optional<std::string> werteAusAnlage;
  bool modelle = false, prellboecke = false;
};

// Writes by length, so the text needs no terminator, and flushes so that each line has left the
// stdio buffer before the caller goes on.
void Line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The showing-only options: the page's lists and the group "Gleis". Nothing is written.
int Show(const KonvOptions& o, const BufferStopCatalog& stops, CliContext& ctx) {
  // The three sections are independent and run in this fixed order, so one call may print several
  // lists. The first one that fails ends the call, and lines already printed stay printed.
  const std::string& path = ctx.state.currentLayoutPath;
  if (o.modelle) {
    std::optional<std::vector<std::string>> titles = LayoutModelTitles(path, ctx.messages);
    if (!titles) return kExitFailed;
    for (const std::string& t : *titles) Line(ShownName(t));
  }
  if (o.prellboecke) {
    // An empty catalogue alone is no failure: only when HostBufferStopTitles() yields nothing
    // either does the command warn and fail. Otherwise the list is simply empty and the exit code
    // is kExitOk.
    if (stops.Empty() && !HostBufferStopTitles()) {
      ctx.messages.Warn(WithHostDirHint("UBEK-Verzeichnis nicht gefunden!\n"));
      return kExitFailed;
    }
    // Sorted in a copy, since the catalogue is const here.
    std::vector<std::string> titles = stops.titles;
    SortComboItems(titles);
    for (const std::string& t : titles) Line(ShownName(t));
  }
  if (o.werteAusAnlage) {
    if (o.werteAusAnlage->empty()) throw UsageError{"--werte-aus-anlage braucht eine Gleisnummer."};
    const std::string nr = ArgToCp1252(*o.werteAusAnlage, "--werte-aus-anlage");
    const KonvTrackLookup r = TrackValuesFromLayout(path, nr, ctx.messages);
    if (!r.values) return kExitFailed;
    Line("Länge: " + r.values->lengthText);
    // A negative index means no entry applies; the label is then printed with nothing after it,
    // and the item table is not indexed.
    const int kind = r.values->kindIndex;
    Line("Ändern in: " + (kind >= 0 ? std::string(kKonvKindItems[static_cast<size_t>(kind)]) : std::string()));
  }
  return kExitOk;
}

}  // namespace

void RegisterKonvertieren(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("konvertieren",
                                 "Brücken in Gleise und Immobilien umwandeln, Prellböcke an Abstellgleise setzen");
  AddLayoutArgument(*sub, ctx);
  // The options write into this object while parsing, and the callbacks read it after this
  // function has returned. They hold the shared pointer by value for that reason; ctx is held by
  // reference and must outlive them.
  auto o = std::make_shared<KonvOptions>();
  auto* nach = sub->add_option("--nach", o->nach,
                               "\"konvertieren nach\": \"Immobilie\", \"Gleis\" oder \"Prellbock\" (nur wenn "
                               "UBEK Prellbock-Modelle hat); leer: keine Umwandlung")
                   ->transform(CLI::Validator(
                       [](std::string& value) -> std::string {
                         // The transform replaces the word with the decimal text of its index
                         // before CLI11 converts it to int. "Gleis" is lowered to "gleis", found
                         // here, and becomes the number of kKonvToTrack; keys must therefore be
                         // lower case.
                         static const std::map<std::string, int> kNach = {{"", kKonvEmptyItem},
                                                                          {"immobilie", kKonvToImmo},
                                                                          {"gleis", kKonvToTrack},
                                                                          {"prellbock", kKonvBufferStopModels}};
                         const auto it = kNach.find(AsciiLowerCopy(value));
                         if (it == kNach.end())
                           return "\"" + value +
                                  "\" steht in \"konvertieren nach\" nicht zur Wahl (immobilie, gleis, "
                                  "prellbock)";
                         value = std::to_string(it->second);
                         return {};
                       },
                       ""))
                   ->option_text("immobilie|gleis|prellbock");
  auto* modell =
      sub->add_option("--modell", o->modell, "Gruppe \"GBO\": Modell (Titel ohne .mod); leer: alle")->option_text("T");
  auto* prellbock =
      sub->add_option("--prellbock", o->prellbock, "Gruppe \"Prellbock\": Modell T an Abstellgleisen verwenden")
          ->option_text("T");
  auto* benutzen =
      sub->add_flag("--marker-benutzen", o->markerBenutzen, "\"Marker benutzen\": nur der markierte Gleisstrang");
  AddMarkerOptions(*sub, o->marker);
  auto* werte = sub->add_option("--werte-aus-anlage", o->werteAusAnlage,
                                "\"Werte aus Anlage\": zeigt \"Länge:\" und \"Ändern in:\" des Gleises NR")
                    ->option_text("NR");
  NumberOption(werte, NumberField::kWhole);
  auto* modelle = sub->add_flag("--modelle", o->modelle, "zeigt die Modelle der Anlage (Liste der Gruppe \"GBO\")");
  auto* prellboecke = sub->add_flag("--prellboecke", o->prellboecke, "zeigt die Prellbock-Modelle von UBEK");
  // Showing cannot be combined with these four conversion options, but the showing options do not
  // exclude one another.
  for (CLI::Option* show : {werte, modelle, prellboecke})
    for (CLI::Option* op : {nach, modell, prellbock, benutzen}) show->excludes(op);

  // Parsing only stores the work in ctx.run; nothing is read or converted until that is called.
  sub->callback([&ctx, o] {
    ctx.run = [&ctx, o] {
      // As when the page opens: the host's buffer-stop models, which also decide whether
      // "Prellbock" is offered.
      BufferStopCatalog stops;
      FillBufferStopCatalog(stops);
      if (o->werteAusAnlage || o->modelle || o->prellboecke) return Show(*o, stops, ctx);
      KonvParams p;
      if (o->nach) {
        // Parsing accepts "prellbock" regardless, because the catalogue that decides whether it is
        // allowed is filled only when the command runs.
        if (*o->nach == kKonvBufferStopModels && stops.Empty())
          throw UsageError{
              "--nach prellbock: \"Prellbock\" steht nur zur Wahl, wenn der Ordner Prellbock von UBEK "
              "Modelle (*.mod) enthält (--ubek-dir)."};
        p.conversion = *o->nach;
      }
      p.modelName = ArgToCp1252(o->modell, "--modell");
      p.bufferStopTitle = ArgToCp1252(o->prellbock, "--prellbock");
      p.useMarker = o->markerBenutzen;
      // Stored before the call below, which reads the marker from ctx.state. This happens even
      // without --marker-benutzen, but not for the showing options, which have returned by now.
      ctx.state.markerSpec = StoreMarkerDialog(o->marker);
      return ExitOfCycle(ctx, ApplyKonvPage(p, stops, ctx.state.markerSpec, ctx.state.currentLayoutPath, ctx.messages,
                                            ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
