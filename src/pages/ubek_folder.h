// The check of a folder chosen as the UBEK folder in either window.
#pragma once

#include <string>

namespace nahtstein {

// Empty when dir (UTF-8) is a UBEK installation: a folder holding at least one of the
// folders "Rollmaterial", "Modelle", "Gleise" and "Prellbock" (any letter case); else
// the message that refuses it.
std::string UbekFolderError(const std::string& dir);

}  // namespace nahtstein
