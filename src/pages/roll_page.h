// Fields of the "Rollmaterial" page: what its controls hold, their conversion by the
// page's number rules, the page operation, the two "Exakte Werte" buttons, the file
// chooser's start and result, and the lists of the two "alt" combo boxes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/roll_edit.h"
#include "pages/page_cycle.h"

namespace nahtstein {

class Messages;

struct RollFields {
  RollMode mode = RollMode::kNone;  // the radio buttons
  // Windows-1252 texts: group "alt" ("Name:", "Rol-Datei:") and group "neu" (two edits).
  std::string oldName, oldRolFile, newName, newRolFile;
  // The seven value fields as typed (ASCII digits, optional sign); empty keeps each
  // changed vehicle's own value. A fresh page shows them empty.
  std::string wheelbase;      // "Radstand:", 0..4294967295
  std::string overhangFront;  // "Überh. vorne:", -2147483648..2147483647
  std::string overhangRear;   // "Überh. hinten:", -2147483648..2147483647
  std::string mass;           // "Masse:", 0..2147483647 (the record stores a signed mass)
  std::string driveForce;     // "Antrieb:", 0..4294967295; 0 for wagons
  std::string brakeForce;     // "Bremskraft:", 0..4294967295
  std::string friction;       // "Reibung:", 0..4294967295
  friend bool operator==(const RollFields&, const RollFields&) = default;
};

enum class RollNumberKind : uint8_t { kUnsigned, kSigned, kMass };

struct RollValueField {
  std::string_view label;  // as the page shows it, with its colon
  std::string RollFields::*text;
  RollNumberKind kind;
};

// The value fields in the page's order (controls 1083 to 1089).
inline constexpr std::array<RollValueField, 7> kRollValueFields = {{
    {"Radstand:", &RollFields::wheelbase, RollNumberKind::kUnsigned},
    {"Überh. vorne:", &RollFields::overhangFront, RollNumberKind::kSigned},
    {"Überh. hinten:", &RollFields::overhangRear, RollNumberKind::kSigned},
    {"Masse:", &RollFields::mass, RollNumberKind::kMass},
    {"Antrieb:", &RollFields::driveForce, RollNumberKind::kUnsigned},
    {"Bremskraft:", &RollFields::brakeForce, RollNumberKind::kUnsigned},
    {"Reibung:", &RollFields::friction, RollNumberKind::kUnsigned},
}};

// The page's number rules: each value text is a whole number of its field's range, with
// blanks around it allowed and a sign only where the field takes one; an empty field is
// not given, and a change keeps each vehicle's own value for it. Anything else (letters,
// a minus sign in an unsigned field, a number beyond 32 bits) is refused with a warning
// naming the field, in the page's order. None after that.
std::optional<RollParams> ToRollParams(const RollFields& fields, Messages& messages);

// The page operation: converts the fields, makes the checks that come before the load,
// then loads the layout, performs the mode and saves. Nothing is written on any failure.
PageResult ApplyRollPage(const RollFields& fields, const std::string& layoutPath, Messages& messages,
                         const CycleSettings& settings = {});

// "aus Anl-Datei": fills the seven value texts (the f32 values rounded half away from
// zero, the mass as stored) and both model-file texts from the first vehicle named
// oldName. A negative value shows as the negative number, also in an unsigned field.
// Nothing is written; the fields stay unchanged after a failure.
bool ExactValuesFromLayout(RollFields& fields, const std::string& layoutPath, Messages& messages);

// "aus Rol-Datei": fills the seven value texts from the model file newRolFile (or
// oldRolFile when that is empty) in the host's "Rollmaterial" folder; the name and file
// texts stay. Each value is written as a decimal text into its field of RollFields
// (fmt::format("{}", v)): wheelbase, overhangFront, overhangRear and mass as the file's
// data block holds them, brakeForce = RoundHalfAway(mass x brakeCoef x 10), driveForce =
// RoundHalfAway(mass x driveCoef x 100), friction = RoundHalfAway(mass x frictionCoef x
// 10). False, with the fields unchanged, after a message.
bool FillFromRolFile(RollFields& fields, Messages& messages);

// Which controls a mode enables: the old name, the new name, the old model file, the new
// model file and "Durchsuchen". Before a mode is chosen, all are enabled.
struct RollEnabling {
  bool oldName = true, newName = true, oldRolFile = true, newRolFile = true, browse = true;
  friend bool operator==(const RollEnabling&, const RollEnabling&) = default;
};
RollEnabling RollControlsEnabled(RollMode mode);

// Where "Durchsuchen" starts: the file oldRolFile (or "*.rol") in the host's
// "Rollmaterial" folder, as a UTF-8 path with the system's separators. None after "UBEK nicht richtig installiert!".
std::optional<std::string> RolFileBrowseStart(const RollFields& fields, Messages& messages);
// Takes the chosen file's name, without its folder, into newRolFile: model files are
// always looked for in the "Rollmaterial" folder. False, with the field unchanged, after
// a warning for a name that Windows-1252 cannot hold or that is empty.
bool TakeChosenRolFile(RollFields& fields, const std::string& utf8Path, Messages& messages);

// The lists of "Name:" (every vehicle's name, equal names repeated) and "Rol-Datei:"
// (each model file once, ignoring case, spelled as at its first use), sorted as the combo
// boxes show them. None after "Anlage %s nicht OK!"; the list then keeps its items.
std::optional<std::vector<std::string>> FillNameList(const std::string& layoutPath, Messages& messages);
std::optional<std::vector<std::string>> FillRolFileList(const std::string& layoutPath, Messages& messages);

inline constexpr std::string_view kHostNotInstalled = "UBEK nicht richtig installiert!";

}  // namespace nahtstein
