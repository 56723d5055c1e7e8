// Vehicle record ("Rollmaterial") with its couplings, its extra data block and its
// separate placement entry, plus the data-sheet rule that sizes the extra block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "format/record_failure.h"
#include "support/shared_text.h"

namespace nahtstein {

class ByteReader;
class DiagnosticSink;
class Messages;
class ByteWriter;

// The file stores some of a vehicle's values converted (per unit of mass, a total length,
// flag bytes). Converting back on writing does not always give the stored bits again, so
// the reader keeps the stored bits together with the values it derived from them, and the
// writer writes the stored bits of every value that is still what was derived.
struct RollFileBits {
  bool present = false;  // set by ReadRoll
  // As stored in the file.
  float totalLength = 0, frictionPerMass = 0, drivePerMass = 0, brakePerMass = 0, massScaled = 0, auxAPerMass = 0,
        auxBPerMass = 0;
  uint8_t stateFlag = 0, coupled = 0;
  // The record's values when they were read.
  float stateValue = 0, wheelbase = 0, overhangFront = 0, overhangRear = 0, friction = 0, driveForce = 0,
        brakeForce = 0, auxValueA = 0, auxValueB = 0;
  int32_t mass = 0;
  uint16_t frontId = 0, rearId = 0;
};

struct RollRec {
  uint16_t id = 0;     // 0 marks a deleted record
  SharedText rolFile;  // model file (".rol"; a ".dll" model has a data sheet)
  std::string name;    // unique within a layout
  float stateValue = 0.0f;
  float wheelbase = 0.0f;      // "Radstand"
  float overhangFront = 0.0f;  // "Überh. vorne"
  float overhangRear = 0.0f;   // "Überh. hinten"
  float friction = 0.0f;       // "Reibung"
  float driveForce = 0.0f;     // "Antrieb"
  float brakeForce = 0.0f;     // "Bremskraft"
  int32_t mass = 0;            // "Masse"
  float auxValueA = 0.0f;
  float auxValueB = 0.0f;
  int16_t extraLength = 0;         // from the data sheet; 0 for most vehicles
  std::vector<uint8_t> extraData;  // extraLength opaque bytes when extraLength > 0
  uint16_t frontId = 0;            // vehicle coupled at side 1; 0 = none
  uint8_t frontSide = 0;           // which side of it touches: 1 its side 1, else its side 2
  uint16_t rearId = 0;             // the same for side 2
  uint8_t rearSide = 0;
  // Placement entry
  float trackPos = 0.0f;
  uint8_t placeFlag = 0;
  uint16_t trackId = 0;
  // What the file held for the converted values; not a value of its own.
  RollFileBits fileBits;
};

// Where ReadRoll learns the extra block's size of a vehicle.
class RollDataSheets {
 public:
  virtual ~RollDataSheets() = default;
  // extraLength for a vehicle with this model file: the data sheet's "ZusLen" in section
  // "[Ubek]" for a ".dll" model (low 16 bits, signed), 0 when there is none.
  virtual int16_t ExtraLengthFor(const std::string& rolFile) = 0;
};

// Reads "%sRollmaterial/Datenblätter/%s.txt" below HostInstallDir(); caches per model
// name for the life of this object (one load). A sheet too large to be one
// (kMaxHostTextFileSize) counts as missing and is a diagnostic line of the load when
// diagnostics are given.
class HostRollDataSheets final : public RollDataSheets {
 public:
  explicit HostRollDataSheets(DiagnosticSink* diagnostics = nullptr) : diagnostics_(diagnostics) {}
  int16_t ExtraLengthFor(const std::string& rolFile) override;

 private:
  DiagnosticSink* diagnostics_;
  std::unordered_map<std::string, int16_t> cache_;
};

// True when the extension of rolFile's file-name part is "dll", ignoring case.
bool HasDllModel(std::string_view rolFile);
// The data-sheet rule: sets extraLength and a zeroed extraData block of that size.
void LoadRollDataSheet(RollRec& r, RollDataSheets& sheets);

// Fails on any of its four checks; the record keeps what was read (its id, its model file).
RecordRead ReadRoll(RollRec& r, ByteReader& in, RollDataSheets& sheets);
// Nothing for id 0. A mass of 0 or less is raised to 1 first (this changes the record).
void WriteRoll(RollRec& r, ByteWriter& w);
void ReadRollPlacement(RollRec& r, ByteReader& in);
void WriteRollPlacement(const RollRec& r, ByteWriter& w);
inline void CopyRoll(RollRec& dst, const RollRec& src) { dst = src; }

}  // namespace nahtstein
