#include "format/roll_rec.h"

#include <bit>

#include "format/archive.h"
#include "support/host_dir.h"
#include "support/ini_file.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

bool HasDllModel(std::string_view rolFile) { return EqualsIgnoreAsciiCase(ExtensionOf(rolFile), "dll"); }

int16_t HostRollDataSheets::ExtraLengthFor(const std::string& rolFile) {
  if (!HasDllModel(rolFile)) return 0;
  const std::string base = BaseName(rolFile);
  if (auto it = cache_.find(base); it != cache_.end()) return it->second;
  int16_t length = 0;
  if (const auto host = HostInstallDir()) {
    // The model name is Windows-1252 from the layout; the host's file names are UTF-8 here.
    const auto sheet = ResolveHostFile(*host, "Rollmaterial/Datenblätter/" + Cp1252ToUtf8(base) + ".txt");
    if (sheet) {
      IniReadOptions options;
      options.startLine = "[Ubek]";
      options.diagnostics = diagnostics_;
      const std::optional<std::string> zusLen = ReadIniValue(*sheet, "Ubek", "ZusLen", options);
      length = static_cast<int16_t>(static_cast<uint16_t>(zusLen ? ParseCInt(*zusLen) : 0));
    }
  }
  cache_.emplace(base, length);
  return length;
}

void LoadRollDataSheet(RollRec& r, RollDataSheets& sheets) {
  r.extraData.clear();
  r.extraLength = sheets.ExtraLengthFor(r.rolFile.str());
  if (r.extraLength > 0) r.extraData.assign(static_cast<size_t>(r.extraLength), 0);
}

namespace {

// Writer factors and reader factors are single-precision constants; quotients and
// products are formed in double and stored as f32.
constexpr float k01 = 0.1f, k001 = 0.01f, k00001 = 0.0001f, k10 = 10.0f, k100 = 100.0f;

float PerMass(float v, int32_t mass, float factor) {
  return static_cast<float>(static_cast<double>(v) / mass * factor);
}
float FromPerMass(float v, int32_t mass, float factor) {
  return static_cast<float>(static_cast<double>(mass) * v * factor);
}

// Equal to the last bit, so that a NaN or a -0 counts as unchanged only when it is the same.
bool Unchanged(float now, float then) { return std::bit_cast<uint32_t>(now) == std::bit_cast<uint32_t>(then); }

// The record once for both directions. The file stores the per-mass values, the total
// length and two flag bytes; the writer derives them from the record (or writes the stored
// bits back where the record's values are those read), the reader derives the record's
// values from them.
template <class Ar>
bool Transfer(Ar& ar, RollRec& r, RollDataSheets* sheets) {
  constexpr bool kReading = Ar::kReading;
  RollFileBits& bits = r.fileBits;
  const bool keep = !kReading && bits.present;
  const bool sameMass = keep && r.mass == bits.mass;
  ar.U16(r.id);
  ar.Str8(r.rolFile);
  if constexpr (kReading) LoadRollDataSheet(r, *sheets);
  if (!r.extraData.empty()) ar.Bytes(r.extraData.data(), r.extraData.size());
  if (!ar.ExpectU16(r.id)) return false;
  ar.Str8(r.name);
  ar.F32(r.stateValue);
  ar.F32(r.wheelbase);
  ar.F32(r.overhangFront);
  float total = r.wheelbase + r.overhangFront + r.overhangRear;
  if (keep && Unchanged(r.wheelbase, bits.wheelbase) && Unchanged(r.overhangFront, bits.overhangFront) &&
      Unchanged(r.overhangRear, bits.overhangRear))
    total = bits.totalLength;
  ar.F32(total);
  if constexpr (kReading) r.overhangRear = total - r.wheelbase - r.overhangFront;

  float a = 0, b = 0, c = 0, massScaled = 0, e = 0, f = 0;
  if constexpr (!kReading) {
    // A per-mass value is stored again as read when neither the value nor the mass changed.
    auto perMass = [&](float v, float then, float stored, float factor) {
      return sameMass && Unchanged(v, then) ? stored : PerMass(v, r.mass, factor);
    };
    a = perMass(r.friction, bits.friction, bits.frictionPerMass, k01);
    b = perMass(r.driveForce, bits.driveForce, bits.drivePerMass, k001);
    c = perMass(r.brakeForce, bits.brakeForce, bits.brakePerMass, k01);
    massScaled = sameMass ? bits.massScaled : static_cast<float>(static_cast<double>(r.mass) * k00001);
    e = perMass(r.auxValueA, bits.auxValueA, bits.auxAPerMass, k001);
    f = perMass(r.auxValueB, bits.auxValueB, bits.auxBPerMass, k01);
  }
  ar.F32(a);
  ar.F32(b);
  ar.F32(c);
  ar.I32(r.mass);
  ar.F32(massScaled);  // ignored when read
  ar.F32(e);
  ar.F32(f);
  if constexpr (kReading) {
    r.friction = FromPerMass(a, r.mass, k10);
    r.driveForce = FromPerMass(b, r.mass, k100);
    r.brakeForce = FromPerMass(c, r.mass, k10);
    r.auxValueA = FromPerMass(e, r.mass, k100);
    r.auxValueB = FromPerMass(f, r.mass, k10);
  }

  uint8_t stateFlag = r.stateValue != 0.0f ? 1 : 0;  // ignored when read
  uint8_t coupled = (r.frontId != 0 || r.rearId != 0) ? 1 : 0;
  if (keep && Unchanged(r.stateValue, bits.stateValue)) stateFlag = bits.stateFlag;
  if (keep && r.frontId == bits.frontId && r.rearId == bits.rearId) coupled = bits.coupled;
  ar.U8(stateFlag);
  ar.U8(coupled);
  if (!ar.ExpectU8(0) || !ar.ExpectStr8(r.rolFile) || !ar.ExpectU8(coupled)) return false;
  ar.U16(r.frontId);
  ar.U8(r.frontSide);
  ar.U16(r.rearId);
  ar.U8(r.rearSide);
  if constexpr (kReading) {
    bits = {true,
            total,
            a,
            b,
            c,
            massScaled,
            e,
            f,
            stateFlag,
            coupled,
            r.stateValue,
            r.wheelbase,
            r.overhangFront,
            r.overhangRear,
            r.friction,
            r.driveForce,
            r.brakeForce,
            r.auxValueA,
            r.auxValueB,
            r.mass,
            r.frontId,
            r.rearId};
  }
  return true;
}

}  // namespace

RecordRead ReadRoll(RollRec& r, ByteReader& in, RollDataSheets& sheets) {
  ReadArchive ar(in);
  if (!Transfer(ar, r, &sheets)) return RecordCheckFailed();
  return {};
}

void WriteRoll(RollRec& r, ByteWriter& w) {
  if (r.id == 0) return;
  if (r.mass <= 0) r.mass = 1;
  WriteArchive ar(w);
  Transfer(ar, r, nullptr);
}

void ReadRollPlacement(RollRec& r, ByteReader& in) {
  r.trackPos = in.F32();
  r.placeFlag = in.U8();
  r.trackId = in.U16();
}

void WriteRollPlacement(const RollRec& r, ByteWriter& w) {
  w.F32(r.trackPos);
  w.U8(r.placeFlag);
  w.U16(r.trackId);
}

}  // namespace nahtstein
