// nahtstein immobilien: the "Immobilien" page with its list buttons.
#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "cli/commands.h"
#include "pages/immo_page.h"
#include "support/messages.h"
#include "support/text.h"

namespace nahtstein::cli {

namespace {

// Offers one subcommand for several separate actions: showing exact values, listing names, saving
// or loading a list, and changing the placed models. Exclusions set up at registration keep these
// actions apart at parsing, so the closure in ctx.run can test them one after another and return
// at the first match. What remains goes through the field check and ApplyImmoPage. Typed names are
// converted from UTF-8 to Windows-1252 before use and back through ShownName for output.
struct ImmoOptions {
  ImmoFields fields;
  std::string immobilie, neu;  // as typed (UTF-8)
  bool exakteWerte = false;
  bool namen = false;
  std::string listeSpeichern, listeLaden;
  bool alleLoeschen = false;
};

// The command line never asks: the question before a list without rows deletes every
// placed model is answered by --alle-loeschen, and without it the command says how.
class AnsweredByOption final : public Messages {
 public:
  // Holds the wrapped object by reference, so that object must outlive this one; here both last
  // for the whole list action.
  AnsweredByOption(Messages& inner, bool yes) : inner_(inner), yes_(yes) {}
  void Warn(std::string_view text) override { inner_.Warn(text); }
  void Info(std::string_view text) override { inner_.Info(text); }
  void Choice(std::string_view text) override { inner_.Choice(text); }
  void Diagnostic(std::string_view line) override { inner_.Diagnostic(line); }
  // The question is not lost on a no: it is sent on as a warning, followed by a line naming the
  // option that would agree. With yes_ set nothing is printed.
  bool Ask(std::string_view question) override {
    if (yes_) return true;
    inner_.Warn(std::string(question) + "\nDie Anlage wurde nicht verändert; mit --alle-loeschen werden sie gelöscht.");
    return false;
  }

 private:
  Messages& inner_;
  bool yes_;
};

void PrintLine(const std::string& line) { std::fputs((line + "\n").c_str(), stdout); }

// f is both input and output: the typed name and position go in, and on kFilled the fields hold
// the values to print. The caller passes its own copy, so the stored options stay as typed.
int ShowExactValues(CliContext& ctx, ImmoFields& f) {
  switch (FetchExactImmoPage(f, ctx.state.currentLayoutPath, ctx.messages)) {
    case ExactImmoResult::kFailed:
      return kExitFailed;
    case ExactImmoResult::kNoMatch:
      // An empty name means no particular model was asked for, so finding nothing is reported as a
      // layout without models instead of an unknown name.
      ctx.messages.Warn(f.immobilie.empty()
                            ? std::string("Die Anlage hat keine Immobilien.")
                            : fmt::format("Keine Immobilie mit dem Namen \"{}\" gefunden.", ShownName(f.immobilie)));
      return kExitFailed;
    case ExactImmoResult::kFilled:
      break;
  }
  // Holds pointers, not copies, and is built after the fetch, so the loop prints what was filled
  // in.
  const std::pair<const char*, const std::string*> shown[] = {
      {"Nr.", &f.nr}, {"Immobilie", &f.immobilie}, {"X", &f.x},          {"Y", &f.y},
      {"Z", &f.z},    {"Winkel", &f.winkel},       {"Länge", &f.laenge}, {"Breite", &f.breite}};
  for (const auto& [label, value] : shown) PrintLine(fmt::format("{}: {}", label, ShownName(*value)));
  return kExitOk;
}

}  // namespace

void RegisterImmobilien(CLI::App& app, CliContext& ctx) {
  auto* sub =
      app.add_subcommand("immobilien", "Immobilien ändern, einfügen, löschen; Immobilienliste speichern, laden");
  AddLayoutArgument(*sub, ctx);
  auto o = std::make_shared<ImmoOptions>();
  // The three mode flags write to the same field. Without exclusions the last callback would win
  // silently.
  auto* aendern = sub->add_flag_callback(
      "--aendern", [o] { o->fields.mode = ImmoMode::kChange; },
      "\"Ändern\": die nächstgelegene Immobilie des Namens verschieben, ohne X/Y alle umbenennen");
  auto* einfuegen = sub->add_flag_callback(
      "--einfuegen", [o] { o->fields.mode = ImmoMode::kInsert; }, "\"Einfügen\": eine Immobilie \"Neu:\" einfügen");
  auto* loeschen = sub->add_flag_callback(
      "--loeschen", [o] { o->fields.mode = ImmoMode::kDelete; },
      "\"Löschen\": die nächstgelegene Immobilie des Namens löschen, ohne X/Y alle");
  // Exclusion works in both directions, so these two lines cover the three pairs: change with
  // insert, change with delete, and insert with delete.
  aendern->excludes(einfuegen, loeschen);
  einfuegen->excludes(loeschen);
  sub->add_option("--immobilie", o->immobilie, "\"Immobilie:\", der Name der Immobilien")->option_text("T");
  sub->add_option("--neu", o->neu, "\"Neu:\", der neue Name")->option_text("T");
  NumberOption(sub->add_option("--x", o->fields.x, "\"X:\" in Metern (1,5 oder 1.5)")->option_text("T"),
               NumberField::kMetres);
  NumberOption(sub->add_option("--y", o->fields.y, "\"Y:\" in Metern")->option_text("T"), NumberField::kMetres);
  NumberOption(
      sub->add_option("--z", o->fields.z, "\"Z:\" (Höhe) in Metern; leer: beim Ändern unverändert, beim Einfügen 0")
          ->option_text("T"),
      NumberField::kMetres);
  NumberOption(sub->add_option("--winkel", o->fields.winkel,
                               "\"Winkel:\" in Grad; leer: beim Ändern unverändert, beim Einfügen 0")
                   ->option_text("T"),
               NumberField::kDegrees);
  auto* doppelte = sub->add_flag("--doppelte-loeschen", o->fields.doppelteLoeschen, "\"doppelte Löschen\"");
  auto* exakt = sub->add_flag("--exakte-werte", o->exakteWerte,
                              "\"Exakte Werte\": Werte der nächstgelegenen Immobilie des Namens zeigen");
  auto* namen = sub->add_flag("--namen", o->namen, "die Namen der Immobilien in der Anlage zeigen");
  auto* speichern =
      sub->add_option(
             "--liste-speichern", o->listeSpeichern,
             "\"Immobilienliste\" \"Speichern\": alle Immobilien in DATEI schreiben (.csv: Semikolon, sonst Tab)")
          ->option_text("DATEI");
  PathOption(speichern);
  auto* laden = sub->add_option("--liste-laden", o->listeLaden,
                                "\"Immobilienliste\" \"Laden\": alle Immobilien durch die aus DATEI ersetzen")
                    ->option_text("DATEI");
  PathOption(laden);
  // needs() makes the flag a parse error without --liste-laden, so this consent cannot be given to
  // an action that does not ask for it.
  sub->add_flag("--alle-loeschen", o->alleLoeschen,
                "mit --liste-laden: eine Liste ohne Immobilien löscht alle Immobilien der Anlage")
      ->needs(laden);
  // Showing and the list buttons are actions of their own, beside "Übernehmen".
  CLI::Option* actions[] = {exakt, namen, speichern, laden};
  // Each action is barred from the other actions and from the change modes, including
  // --doppelte-loeschen. The test against itself is needed because CLI11 refuses an option that
  // excludes itself.
  for (CLI::Option* a : actions) {
    for (CLI::Option* other : actions)
      if (other != a) a->excludes(other);
    for (CLI::Option* mode : {aendern, einfuegen, loeschen, doppelte}) a->excludes(mode);
  }
  // --exakte-werte is left out on purpose of this loop, since its lookup is given the typed name
  // and position. get_option throws for an unknown name, so the loop has to come after these
  // options are added.
  for (CLI::Option* a : {namen, speichern, laden})
    for (const char* input : {"--immobilie", "--neu", "--x", "--y", "--z", "--winkel"})
      a->excludes(sub->get_option(input));

  sub->callback([&ctx, o] {
    ctx.run = [&ctx, o] {
      // Works on a copy, because the names are replaced by their converted form and
      // ShowExactValues may overwrite the rest.
      ImmoFields f = o->fields;
      f.immobilie = ArgToCp1252(o->immobilie, "--immobilie");
      f.neu = ArgToCp1252(o->neu, "--neu");
      const std::string& layout = ctx.state.currentLayoutPath;
      if (o->exakteWerte) return ShowExactValues(ctx, f);
      if (o->namen) {
        const auto names = ListImmoNames(layout, ctx.messages);
        if (!names) return kExitFailed;
        for (const std::string& n : *names) PrintLine(ShownName(n));
        return kExitOk;
      }
      // The exclusions let at most one of the two names be set, so the empty one tells which
      // action is meant.
      if (!o->listeSpeichern.empty() || !o->listeLaden.empty()) {
        const std::string file = o->listeSpeichern.empty() ? o->listeLaden : o->listeSpeichern;
        // Stands in for a file dialog: it ignores its argument and returns the file from the
        // command line.
        const ListFileChoice choose = [file](const std::string&) { return std::optional<std::string>(file); };
        AnsweredByOption answered(ctx.messages, o->alleLoeschen);
        // Import alone gets the answering wrapper; export reports straight to ctx.messages. Both
        // return a bool, so the exit code is chosen here and not by ExitOfCycle.
        const bool ok = o->listeSpeichern.empty() ? ImportImmoListPage(layout, choose, answered, ctx.state.cycle)
                                                  : ExportImmoListPage(layout, choose, ctx.messages, ctx.state.cycle);
        return ok ? kExitOk : kExitFailed;
      }
      // A field the page refuses is wrong usage: nothing is loaded.
      if ((f.mode != ImmoMode::kNone || f.doppelteLoeschen) && !ToImmoParams(f, ctx.messages)) return kExitUsage;
      // When neither a mode nor --doppelte-loeschen was given, the check above is skipped and the
      // call is still made with mode kNone.
      return ExitOfCycle(ctx, ApplyImmoPage(f, layout, ctx.messages, ctx.state.cycle));
    };
  });
}

}  // namespace nahtstein::cli
