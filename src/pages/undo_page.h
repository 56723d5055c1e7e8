// "Rückgängig": puts a layout's backup back in its place; the version it replaces
// becomes the backup, so that undoing can itself be undone.
#pragma once

#include <string>
#include <string_view>

#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;

// The line after "Operation ausgeführt." once it has succeeded.
inline constexpr std::string_view kUndoDone = "Vorige Fassung zurückgeholt; die ersetzte ist jetzt die Sicherung.";
// "Operation ausgeführt." and kUndoDone on a line of its own.
std::string UndoDoneText();

// Refused (a message, nothing written) when there is no backup or when it no longer
// belongs to the layout: the layout or the backup was changed since the backup was made.
// A save of another program while the undo runs is found before the rename and kept. Undo
// is a layout transaction like every save (support/layout_transaction.h); settings give its
// system calls (the backup it keeps of the replaced version is not optional).
bool UndoLastChange(const std::string& layoutPath, Messages& messages, const CycleSettings& settings = {});

}  // namespace nahtstein
