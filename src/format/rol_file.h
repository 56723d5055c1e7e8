// Reader of the host's rolling-stock files (.rol).
//
// A rolling-stock file holds three 3-D models of one vehicle type and, after them, the
// vehicle's data block (wheelbase, overhangs, mass, drive, brake and friction). The models
// have no length prefix, so the data block is reached only by parsing every model in full.
//
// The models are an object stream in the tag scheme of MFC's CArchive: classes and objects
// share one running number per file; a class is declared once by a new-class record
// (0xFFFF, schema 0, u16 name length, name) and referred to afterwards by 0x8000 + its
// number. The four classes are CObArray (1), CObPunkt (3), CObIndex and CObFormat. Every
// model up to and including the first one with parts declares them; the ones after it
// refer to them. The reader expects each tag at its fixed place and compares it with what
// the numbering predicts:
//
//   indexTag  = 0x8004 + sum over the declaring model's parts of (point count + 1)
//   formatTag = indexTag + 1 + sum over its parts of (index entry count + 1)
//
// both in 16-bit arithmetic, and reused unchanged by the referencing models.
//
// Model: u16 P, u16 0, 24 bytes headerA, 12 bytes headerB, u16 P (count of the point
// list); with P = 0 two more u16 0 and the model ends. Otherwise the point list, u16 P,
// the index list, u16 P, the format list; each list is one array object per part.
//
// Data block: i32 wheelbase, i32 overhangFront, i32 overhangRear, u8 L, L bytes name,
// 4 bytes, f32 driveCoef, 4 bytes, f32 brakeCoef, f32 frictionCoef, i32 mass; the file
// ends right after it.
//
// A file is untrusted input: every count is checked against what is left of the file as
// it is read, memory grows only with records actually read, and nothing past the end of
// the file is used. The reader stops a model at its first failed check and keeps that
// failure in the result; only the diagnostic lines of its expect-readers are written as
// they are read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/byte_stream.h"
#include "format/face_list.h"
#include "support/expected.h"
#include "support/file_io.h"

namespace nahtstein {

// A point record, 48 bytes: the position in model units and fields kept as read.
struct CObPunkt {
  int32_t x = 0, y = 0, z = 0;
  std::array<uint32_t, 5> valuesA{};
  std::array<uint8_t, 3> bytes{};
  uint8_t byte = 0;
  std::array<uint32_t, 3> valuesB{};
  friend bool operator==(const CObPunkt&, const CObPunkt&) = default;
};

// A format record, 48 bytes, kept as read.
struct CObFormat {
  std::array<uint32_t, 3> valuesA{};
  std::array<uint64_t, 3> valuesB{};
  std::array<uint32_t, 3> valuesC{};
  friend bool operator==(const CObFormat&, const CObFormat&) = default;
};

inline constexpr size_t kCObPunktSize = 48;
inline constexpr size_t kCObIndexSize = 8;
inline constexpr size_t kCObFormatSize = 48;
inline constexpr uint32_t kMaxPointsPerPart = 32767;

struct MeshPart {
  std::vector<CObPunkt> points;  // at most 32767
  FaceList faces;                // at most 32767
  std::vector<CObFormat> formats;
};

struct ModelMesh {
  std::string name;  // the file's base name (UTF-8), used in messages
  std::array<uint64_t, 3> headerA{};
  std::array<uint32_t, 3> headerB{};
  std::vector<MeshPart> parts;  // at most 65535
  bool loaded = false;
};

struct RolData {
  int32_t wheelbase = 0;      // "Radstand", layout units
  int32_t overhangFront = 0;  // "Überh. vorne"
  int32_t overhangRear = 0;   // "Überh. hinten"
  std::string name;           // as stored (Windows-1252)
  uint32_t unusedA = 0;
  float driveCoef = 0;  // drive per unit mass
  uint32_t unusedB = 0;
  float brakeCoef = 0;     // brake force per unit mass
  float frictionCoef = 0;  // friction per unit mass
  int32_t mass = 0;        // "Masse"
};

// Why a rolling-stock file does not give its values: the first failed check.
struct RolFailure {
  enum class Kind : uint8_t {
    kCantOpen,         // the file cannot be opened
    kReadFailed,       // reading it failed before its end
    kFormat,           // a tag or count of a model is not what the grammar predicts: code
    kPointSeparator,   // the tag between two points differs
    kIndexSeparator,   // the tag between two index entries differs: number = the tag expected
    kFormatSeparator,  // a separator between two format records is wrong: number = the tag expected
    kPartTag,          // the tag before a part's format records differs: number = the part just read
    kTooManyPoints,    // a part claims more points than a model may have: number = its count
    kFaces,            // a part's face list does not decode: face
    kModelCutShort,    // the file ends inside a model
    kDataCutShort,     // the file ends inside the data block
  };
  RolFailure() = default;
  explicit RolFailure(Kind k, uint32_t n = 0) : kind(k), number(n) {}

  Kind kind = Kind::kFormat;
  std::string_view code;  // kFormat: the check's code ("1", "9a", "17a", ...)
  uint32_t number = 0;
  FaceFailure face;
  OpenFailure open;  // kCantOpen: why
  friend bool operator==(const RolFailure&, const RolFailure&) = default;
};
using RolStep = Expected<void, RolFailure>;

struct RolFile {
  std::array<ModelMesh, 3> models;
  RolData data;
  std::string name;  // the file's base name (UTF-8), as the models have it
  std::string path;  // the file's path (UTF-8)
  // The first failure; none when all three models were read without error and the data
  // block was read in full.
  std::optional<RolFailure> failure;
  // Bytes follow the data block; a file that is complete otherwise still gives its values.
  bool trailingBytes = false;

  bool complete() const { return !failure; }
};

// Wide class references (0x7FFF and a 32-bit number) in front of format records: off
// until a separator starts with 0x7FFF (entered), on once such a separator was accepted.
enum class WideMode : uint8_t { kOff, kEntered, kOn };

// The tags of one read of one file.
struct StreamTags {
  uint16_t indexTag = 0;
  uint16_t formatTag = 0;
  WideMode wide = WideMode::kOff;
};

// Reads the file at path; the diagnostic lines of the expect-readers go to diagnostics.
RolFile ReadRolFile(const std::filesystem::path& path, DiagnosticSink& diagnostics);
// The same for the bytes of a file; name is its base name, pathText its path.
RolFile ReadRolBytes(std::span<const uint8_t> bytes, std::string_view name, std::string_view pathText,
                     DiagnosticSink& diagnostics);

// The steps of ReadRolBytes. Each returns its first failed check (a check that failed for
// want of bytes as kModelCutShort); the model then stops.
//
// REQUIRES: model.name set. A declaring model computes tags; a referencing one uses them.
RolStep ReadModel(ByteReader& in, ModelMesh& model, bool declaring, StreamTags& tags);
// Reads the header and sets headerA and headerB; partCount receives P.
RolStep ReadModelHeader(ByteReader& in, ModelMesh& model, uint16_t& partCount);
// Reads the parts' points, creating the parts; the count of part 0 has been read.
RolStep ReadPointList(ByteReader& in, ModelMesh& model, uint16_t partCount, uint16_t firstCount, bool declaring,
                      StreamTags& tags);
// Reads and decodes the parts' face lists; the count of part 0 has been read.
RolStep ReadIndexList(ByteReader& in, ModelMesh& model, uint16_t firstCount, bool declaring, StreamTags& tags);
// Reads the parts' format records; the count of part 0 has been read.
RolStep ReadFormatList(ByteReader& in, ModelMesh& model, uint16_t firstCount, StreamTags& tags);
// Reads the separator between two format records of a part.
RolStep ReadFormatSeparator(ByteReader& in, StreamTags& tags);
// True when the data block was read in full.
bool ReadRolData(ByteReader& in, RolData& data);

}  // namespace nahtstein
