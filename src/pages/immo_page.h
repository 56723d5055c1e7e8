// Fields of the "Immobilien" page and its operations: change, insert and delete placed
// models, fetch a model's exact values, list the names in use, and export and import
// the Immobilien list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "operations/immo_edit.h"
#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;

// What the page's controls hold; texts are Windows-1252.
struct ImmoFields {
  std::string immobilie;            // "Immobilie:" (the combo box's text): the models to act on
  std::string neu;                  // "Neu:"
  ImmoMode mode = ImmoMode::kNone;  // "Ändern", "Löschen", "Einfügen"; set only by clicks
  bool doppelteLoeschen = false;    // "doppelte Löschen"
  std::string x, y, z, winkel;      // metres and degrees as typed
  std::string laenge, breite, nr;   // shown by "Exakte Werte" only, never read
};

// The page's number rules (support/numbers.h): X, Y and Z are metres, to layout units
// rounded to the nearest unit, z then 100 lower; Winkel is degrees, to radians. X and Y
// count as given when both texts are not empty (an empty one is 0 for the nearest model);
// an empty Z or Winkel is not given: a change keeps the model's height or heading, an
// insert stands at 0 m facing along x. Refuses, with a warning naming the field, a text
// that is no number and a value the layout's 32-bit fields cannot hold, and, for a change
// or an insert, a new name longer than 255 bytes.
std::optional<ImmoParams> ToImmoParams(const ImmoFields& fields, Messages& messages);

// "Übernehmen": without a mode and without "doppelte Löschen" the choice box asks for an
// operation; change and delete need a name under "Immobilie:", insert one under "Neu:".
// Then the apply cycle with EditImmos. Nothing is written on any failure.
PageResult ApplyImmoPage(const ImmoFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings = {});

// "Exakte Werte": reads X and Y as ToImmoParams does, loads the layout and fills Nr., X, Y, Z, Winkel, Länge and Breite
// from the model nearest to X/Y of the name under "Immobilie:" (any model when it is empty; then its name is filled in
// too). The fields stay as they were when no model matches or after a warning.
enum class ExactImmoResult { kFilled, kNoMatch, kFailed };
ExactImmoResult FetchExactImmoPage(ImmoFields& fields, const std::string& layoutPath, Messages& messages);

// The list of "Immobilie:": each name once (ignoring ASCII case, the first spelling in the
// layout), sorted ignoring ASCII case; none after a warning when the layout does not load.
std::optional<std::vector<std::string>> ListImmoNames(const std::string& layoutPath, Messages& messages);

// "Auswählen": the pattern the model chooser starts from ("<host>/Modelle/*.mod"); none
// after "UBEK nicht richtig installiert!" when the host folder is not known.
std::optional<std::string> ModelChooserStart(Messages& messages);
// The name "Neu:" takes from a chosen model file: its file name without extension.
std::string ModelNameFromFile(const std::string& nativePath);
// "Auswählen" after the chooser: "Neu:" takes the chosen file's name without extension.
// A name that Windows-1252 cannot hold is refused with a warning naming it; "Neu:" stays.
bool TakeChosenModelFile(ImmoFields& fields, const std::string& chosenPath, Messages& messages);

// The file dialog of the list buttons: given the proposed file name, the chosen path or
// none when cancelled.
using ListFileChoice = std::function<std::optional<std::string>(const std::string& proposed)>;

// The question before a list without rows deletes the layout's count placed models.
std::string DeleteAllImmosQuestion(size_t count);

// The file name both list dialogs propose: the layout's path with ".txt" for its
// extension.
std::string ProposedListPath(const std::string& layoutPath);

// "Speichern" of "Immobilienliste": loads the layout, asks for the file and writes the
// list completely or not at all; "Immobilienliste wurde erstellt." on success. A layout
// (by its extension or its contents, the current one included) is refused as the list's
// file: the list never replaces a layout. settings give the system calls of the writing.
bool ExportImmoListPage(const std::string& layoutPath, const ListFileChoice& choose, Messages& messages,
                        const CycleSettings& settings = {});

// "Laden": loads the layout, asks for the file, replaces every placed model by the list's
// rows and saves the layout; "Immobilienliste wurde eingelesen." (with the number of rows
// that got a new Nr.) on success. The layout is unchanged on any fault. A list that ends
// inside its header line changes nothing, without a message; a list of only its header
// deletes every placed model after messages.Ask(DeleteAllImmosQuestion(count)) said yes.
bool ImportImmoListPage(const std::string& layoutPath, const ListFileChoice& choose, Messages& messages,
                        const CycleSettings& settings = {});

}  // namespace nahtstein
