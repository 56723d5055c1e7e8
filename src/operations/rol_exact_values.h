// The exact values of a vehicle type from its rolling-stock file in the host's
// "Rollmaterial" folder ("aus Rol-Datei" on the Rollmaterial page).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nahtstein {

class Messages;

// The page's value fields: wheelbase and overhangs in layout units, mass as stored, drive,
// brake force and friction as totals (per-mass coefficient x mass x 100, 10 and 10).
struct RolExactValues {
  int32_t wheelbase = 0, overhangFront = 0, overhangRear = 0, mass = 0, driveForce = 0, brakeForce = 0, friction = 0;
  friend bool operator==(const RolExactValues&, const RolExactValues&) = default;
};

// Reads the file named by newRolFile, or by oldRolFile when newRolFile is empty (both
// Windows-1252 names relative to the "Rollmaterial" folder, any letter case). None after
// a message: no host installation, a file that cannot be opened (also when both names are
// empty and the path names the folder itself) or an inconsistent file.
std::optional<RolExactValues> ExactValuesFromRolFile(std::string_view newRolFile, std::string_view oldRolFile,
                                                     Messages& messages);

}  // namespace nahtstein
