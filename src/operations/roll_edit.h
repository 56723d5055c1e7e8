// The operations of the "Rollmaterial" page on a loaded layout: change one vehicle or
// all vehicles of one model file, delete one or all of them, turn one.
//
// Vehicles and model files are looked up ignoring the case of the ASCII letters; the two
// places that ask whether a new text differs from the old one compare byte by byte, so
// that a change of letter case counts as a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

class AnlageDoc;
class Messages;
class RollDataSheets;
struct RollRec;

enum class RollMode : uint8_t {
  kNone = 0,       // no radio button chosen yet
  kChangeOne = 1,  // "Rollmat. ändern"
  kDeleteOne = 2,  // "Rollmat. löschen"
  kChangeAll = 3,  // "Alle ändern"
  kDeleteAll = 4,  // "Alle löschen"
  kTurn = 5,       // "Rollmat. drehen"
};

// The page's values after conversion. Texts are Windows-1252 bytes.
struct RollParams {
  RollMode mode = RollMode::kNone;
  std::string oldName;     // vehicle to change, delete or turn
  std::string oldRolFile;  // model file that selects the vehicles for the "all" modes
  std::string newName;     // change one: new name; empty keeps it
  std::string newRolFile;  // change one and change all: new model file; empty keeps it
  // The physical values; one not given keeps each changed vehicle's own value.
  std::optional<uint32_t> wheelbase;
  std::optional<int32_t> overhangFront;
  std::optional<int32_t> overhangRear;
  std::optional<int32_t> mass;  // at least 1 where given for the change modes
  std::optional<uint32_t> driveForce;
  std::optional<uint32_t> brakeForce;
  std::optional<uint32_t> friction;
};

inline constexpr std::string_view kChooseOperation = "Bitte Operation auswählen!";
inline constexpr std::string_view kInvalidMass = "Ungültige Angabe: Masse!";
inline constexpr std::string_view kInvalidRolName = "Ungültige Angabe: Rol-Name!";
inline constexpr std::string_view kInvalidRolFile = "Ungültige Angabe: Rol-Datei!";

// The checks before anything is loaded, in order: a mode chosen (the choice box), a mass
// of at least 1 where one is given for the change modes, a name for change one and delete one, a model file for the
// "all" modes, and new texts that a layout can store. False after the message.
bool CheckRollParams(const RollParams& params, Messages& messages);

// Performs params.mode on a loaded document, looking at the vehicles in array order.
// False after "Rollmaterial %s schon vorhanden!" (change one to a name another vehicle
// has, ignoring case) or "Rollmaterial %s nicht gefunden!" (change one, delete one, turn:
// no vehicle of that name, or none that could be turned). The "all" modes accept a file
// that no vehicle uses.
bool ApplyRollOperation(AnlageDoc& doc, const RollParams& params, RollDataSheets& sheets, Messages& messages);

// Copies the page's given values into a vehicle; the others stay. A new model file (not empty, byte-wise
// different) also sizes the extra block anew from the data sheets, all zero; the name
// changes only in change one, and only to a non-empty new name.
void ApplyRollValues(const RollParams& params, RollRec& r, RollDataSheets& sheets);

std::string RollAlreadyThereMessage(std::string_view name);
std::string RollNotFoundMessage(std::string_view name);

}  // namespace nahtstein
