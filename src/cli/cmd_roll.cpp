// nahtstein rollmaterial: the "Rollmaterial" page.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/commands.h"
#include "pages/roll_page.h"
#include "support/text.h"

namespace nahtstein::cli {

namespace {

// What the command line gives, as typed (UTF-8).
struct RollArgs {
  // The option group takes at most one of these five, so no more than one is true after parsing;
  // with none set, ModeOf yields kNone.
  bool aendern = false, loeschen = false, alleAendern = false, alleLoeschen = false, drehen = false;
  bool ausAnlDatei = false, ausRolDatei = false, namen = false, rolDateien = false;
  // Options that stand for a text field: the option and its field.
  std::vector<std::pair<CLI::Option*, std::string RollFields::*>> texts;
  // CLI11 holds a reference to each element and writes the typed text there while parsing, so the
  // vector must have its final size before the first option is bound. A later resize could move
  // the strings and leave the options writing into freed memory.
  std::vector<std::string> values;  // one per entry of texts
};

// The order of the tests decides nothing, because the parser has already refused two operations
// together. kNone makes Run show filled values instead of changing the layout.
RollMode ModeOf(const RollArgs& a) {
  if (a.aendern) return RollMode::kChangeOne;
  if (a.loeschen) return RollMode::kDeleteOne;
  if (a.alleAendern) return RollMode::kChangeAll;
  if (a.alleLoeschen) return RollMode::kDeleteAll;
  if (a.drehen) return RollMode::kTurn;
  return RollMode::kNone;
}

// Puts the given options into the fields; options not given leave the fields alone, so
// that applying them after filling the values keeps what was typed.
void ApplyGiven(const RollArgs& a, RollFields& fields) {
  // Entry i of texts belongs to entry i of values. Asking count() rather than testing for an empty
  // text keeps "--masse=" (given, empty: the field is cleared) apart from a missing --masse (the
  // field stays). A text outside Windows-1252 throws UsageError out of Run, and main turns that
  // into exit status 2.
  for (size_t i = 0; i < a.texts.size(); ++i)
    if (a.texts[i].first->count() > 0)
      fields.*a.texts[i].second = ArgToCp1252(a.values[i], a.texts[i].first->get_name());
}

// Writes the bytes by length as they are, with no conversion and no flush; the callers flush once
// after their last line.
void Line(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}

// The fields to print come from the table kRollValueFields, whose entries pair a label with a
// member pointer. The Rol-Datei line is asked for when the values came from the layout; after
// filling from a Rol-Datei the user has named that file already.
void PrintValues(const RollFields& fields, bool withRolFile) {
  if (withRolFile) Line(fmt::format("Rol-Datei: {}", ShownName(fields.oldRolFile)));
  for (const RollValueField& v : kRollValueFields) Line(fmt::format("{} {}", v.label, fields.*v.text));
  std::fflush(stdout);
}

void PrintList(const std::vector<std::string>& items) {
  for (const std::string& item : items) Line(ShownName(item));
  std::fflush(stdout);
}

// Takes one of three ways: print a list, fill and show the values, or apply an operation.
// UsageError from ApplyGiven is not caught here.
int Run(const RollArgs& a, CliContext& ctx) {
  const std::string& path = ctx.state.currentLayoutPath;
  if (a.namen || a.rolDateien) {
    // A missing list is a failure, an empty one is not: it prints nothing and ends with status 0.
    const auto list = a.namen ? FillNameList(path, ctx.messages) : FillRolFileList(path, ctx.messages);
    if (!list) return kExitFailed;
    PrintList(*list);
    return kExitOk;
  }
  RollFields fields;
  fields.mode = ModeOf(a);
  // Must come before the filling, which takes the vehicle's name or the Rol-Datei from fields.
  ApplyGiven(a, fields);
  if (a.ausAnlDatei || a.ausRolDatei) {
    const bool filled =
        a.ausAnlDatei ? ExactValuesFromLayout(fields, path, ctx.messages) : FillFromRolFile(fields, ctx.messages);
    if (!filled) return kExitFailed;
    // Filling without an operation ends here, before ApplyRollPage, so the layout is not changed.
    if (fields.mode == RollMode::kNone) {
      PrintValues(fields, a.ausAnlDatei);
      return kExitOk;
    }
    // With "--aendern --aus-rol-datei --masse 20" the filling may put the file's mass over the
    // typed one; this second pass sets 20 again, while the fields without an option keep the
    // filled values.
    ApplyGiven(a, fields);
  }
  // A value that its field does not take is wrong usage: nothing is loaded.
  if (!ToRollParams(fields, ctx.messages)) return kExitUsage;
  // ApplyRollPage gets the fields again, not the converted parameters: the conversion above serves
  // here as a check that separates status 2 from status 1.
  return ExitOfCycle(ctx, ApplyRollPage(fields, path, ctx.messages, ctx.state.cycle));
}

}  // namespace

// The options write into a RollArgs on the heap, because parsing happens after this function has
// returned; the callback's copy of the shared_ptr keeps it alive until then.
void RegisterRollmaterial(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("rollmaterial", "Rollmaterial ändern, löschen oder drehen");
  AddLayoutArgument(*sub, ctx);
  auto args = std::make_shared<RollArgs>();
  auto* group = sub->add_option_group("Operation", "eine der fünf Operationen");
  group->add_flag("--aendern", args->aendern, "\"Rollmat. ändern\": das Fahrzeug --name ändern");
  group->add_flag("--loeschen", args->loeschen, "\"Rollmat. löschen\": das Fahrzeug --name löschen");
  group->add_flag("--alle-aendern", args->alleAendern, "\"Alle ändern\": alle Fahrzeuge mit --rol-datei ändern");
  group->add_flag("--alle-loeschen", args->alleLoeschen, "\"Alle löschen\": alle Fahrzeuge mit --rol-datei löschen");
  group->add_flag("--drehen", args->drehen, "\"Rollmat. drehen\": das Fahrzeug --name auf dem Gleis drehen");
  group->require_option(0, 1);

  const struct {
    const char* name;
    std::string RollFields::*field;
    const char* text;
    const char* help;
  } texts[] = {
      {"--name", &RollFields::oldName, "T", "\"alt\" Name: des Fahrzeugs"},
      {"--rol-datei", &RollFields::oldRolFile, "T", "\"alt\" Rol-Datei: der Fahrzeuge"},
      {"--neuer-name", &RollFields::newName, "T", "\"neu\": neuer Name (leer: bleibt)"},
      {"--neue-rol-datei", &RollFields::newRolFile, "T", "\"neu\": neue Rol-Datei (leer: bleibt)"},
      {"--radstand", &RollFields::wheelbase, "N", "\"Radstand:\" (ohne: unverändert)"},
      {"--ueberhang-vorne", &RollFields::overhangFront, "N", "\"Überh. vorne:\" (ohne: unverändert)"},
      {"--ueberhang-hinten", &RollFields::overhangRear, "N", "\"Überh. hinten:\" (ohne: unverändert)"},
      {"--masse", &RollFields::mass, "N", "\"Masse:\" (mindestens 1; ohne: unverändert)"},
      {"--antrieb", &RollFields::driveForce, "N", "\"Antrieb:\" (0 für Wagen; ohne: unverändert)"},
      {"--bremskraft", &RollFields::brakeForce, "N", "\"Bremskraft:\" (ohne: unverändert)"},
      {"--reibung", &RollFields::friction, "N", "\"Reibung:\" (ohne: unverändert)"},
  };
  // Has to precede the loop, which hands out references to the elements.
  args->values.resize(std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    CLI::Option* o = sub->add_option(texts[i].name, args->values[i], texts[i].help)->option_text(texts[i].text);
    // Appended in the order of the table, so that the index here matches the one in values.
    args->texts.emplace_back(o, texts[i].field);
  }

  auto* fill = sub->add_option_group("Exakte Werte", "die Wertefelder füllen");
  fill->add_flag("--aus-anl-datei", args->ausAnlDatei,
                 "\"aus Anl-Datei\": Werte des Fahrzeugs --name aus der Anlage; ohne Operation nur anzeigen");
  fill->add_flag("--aus-rol-datei", args->ausRolDatei,
                 "\"aus Rol-Datei\": Werte aus der Rol-Datei; ohne Operation nur anzeigen");
  fill->require_option(0, 1);
  auto* lists = sub->add_option_group("Listen", "eine Liste zeigen");
  lists->add_flag("--namen", args->namen, "die Liste \"Name:\" zeigen");
  lists->add_flag("--rol-dateien", args->rolDateien, "die Liste \"Rol-Datei:\" zeigen");
  lists->require_option(0, 1);
  // A list cannot be combined with an operation or with filling, which lets Run return right after
  // printing it.
  lists->excludes(group);
  lists->excludes(fill);

  // Parsing just stores the job. main calls ctx.run later, once the whole command line is accepted
  // and the UBEK folder is checked.
  sub->callback([&ctx, args] { ctx.run = [&ctx, args] { return Run(*args, ctx); }; });
}

}  // namespace nahtstein::cli
