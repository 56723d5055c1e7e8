// The exact values of a vehicle type from its rolling-stock file in the host's
// "Rollmaterial" folder ("aus Rol-Datei" on the Rollmaterial page).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "format/rol_file.h"

namespace nahtstein {

// The page's value fields: wheelbase and overhangs in layout units, mass as stored, drive,
// brake force and friction as totals (per-mass coefficient x mass x 100, 10 and 10).
struct RolExactValues {
  int32_t wheelbase = 0, overhangFront = 0, overhangRear = 0, mass = 0, driveForce = 0, brakeForce = 0, friction = 0;
  friend bool operator==(const RolExactValues&, const RolExactValues&) = default;
};

// The rolling-stock file named by newRolFile, or by oldRolFile when newRolFile is empty
// (both Windows-1252 names relative to the host's "Rollmaterial" folder, any letter case):
// the file found, or, when there is none, the path the host would open (with both names
// empty the folder itself, which is no file), to be shown but never opened. None without a
// host installation.
std::optional<std::filesystem::path> RolFilePathFor(std::string_view newRolFile, std::string_view oldRolFile);

// The same file read: a name that the host folder's resolver refuses (not found, or leading
// out of the host folder) is a file that cannot be opened, shown at the path the host would
// open and never opened another way. None without a host installation.
std::optional<RolFile> ReadHostRolFile(std::string_view newRolFile, std::string_view oldRolFile,
                                       DiagnosticSink& diagnostics);

// The page's values from the data block of a rolling-stock file.
RolExactValues ExactValuesOf(const RolData& data);

}  // namespace nahtstein
