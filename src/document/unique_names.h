// Unique vehicle names.
#pragma once

namespace nahtstein {

class AnlageDoc;
class Messages;

// Renames vehicles whose name repeats an earlier one ("Lok", "lok" -> "lok_2"); false
// after "Name zu lang: %s!\n" or "Interner Fehler 2013!\n".
bool MakeRollNamesUnique(AnlageDoc& doc, Messages& messages);

}  // namespace nahtstein
