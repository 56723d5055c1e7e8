// The "Marker definieren" dialog on the command line: --marker, --start, --ende, shared by
// the commands that work on a marked strand.
#pragma once

#include <CLI/CLI.hpp>

#include "pages/marker_dialog.h"

namespace nahtstein::cli {

// Adds the three options; they fill the dialog's controls.
void AddMarkerOptions(CLI::App& sub, MarkerDialogFields& fields);

}  // namespace nahtstein::cli
