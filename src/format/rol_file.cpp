/*
 * Parses a rolling-stock file in one forward pass. ReadRolFile loads the bytes, and ReadRolBytes
 * runs ReadModel on three models in turn and then reads the data block from wherever the stream
 * stands. Within a model the order is header, points, faces, formats; the point list creates the
 * parts that the later lists fill. One StreamTags carries the class tags from the declaring model
 * to those after it, so the models must be read in file order. Plain field reads report nothing
 * themselves: a file that runs out is noticed at the next tag check or eof test.
 */
#include "format/rol_file.h"

#include <algorithm>

#include "support/file_io.h"
#include "support/paths.h"

namespace nahtstein {

namespace {

constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kArrayTag = 0x8001;  // CObArray, class 1
constexpr uint16_t kPointTag = 0x8003;  // CObPunkt, class 3
constexpr uint16_t kWideTag = 0x7FFF;
constexpr uint16_t kWideLowHalf = 0xDD7D;

// A failed check; when the file has ended, the check failed for want of bytes, and the
// failure says so instead.
Unexpected<RolFailure> Fail(const ByteReader& in, RolFailure failure) {
  if (in.eof()) failure = RolFailure(RolFailure::Kind::kModelCutShort);
  return Unexpected(failure);
}

// The failure keeps only a view of code, so the text must outlive the result; the callers pass
// string literals.
Unexpected<RolFailure> FormatError(const ByteReader& in, std::string_view code) {
  RolFailure f(RolFailure::Kind::kFormat);
  f.code = code;
  return Fail(in, f);
}

Unexpected<RolFailure> TagError(const ByteReader& in, RolFailure::Kind kind, uint32_t number) {
  return Fail(in, RolFailure(kind, number));
}

RolStep ExpectNewClass(ByteReader& in, std::string_view className, std::string_view tagError,
                       std::string_view nameError) {
  if (!in.ExpectU16(kNewClassTag) || !in.ExpectU16(0)) return FormatError(in, tagError);
  if (!in.ExpectStr16(className)) return FormatError(in, nameError);
  return {};
}

// The low half comes first in the file. The two reads stand in separate statements because the
// operands of a single | expression could be evaluated in either order.
uint64_t U64(ByteReader& in) {
  const uint64_t low = in.U32();
  return low | (uint64_t{in.U32()} << 32);
}

// Consumes 12 + 20 + 3 + 1 + 12 = 48 bytes, which must stay equal to kCObPunktSize, the size
// ReserveFor divides by.
void ReadPunkt(ByteReader& in, CObPunkt& p) {
  p.x = in.I32();
  p.y = in.I32();
  p.z = in.I32();
  for (auto& v : p.valuesA) v = in.U32();
  for (auto& b : p.bytes) b = in.U8();
  p.byte = in.U8();
  for (auto& v : p.valuesB) v = in.U32();
}

// Consumes 12 + 24 + 12 = 48 bytes, matching kCObFormatSize.
void ReadFormat(ByteReader& in, CObFormat& f) {
  for (auto& v : f.valuesA) v = in.U32();
  for (auto& v : f.valuesB) v = U64(in);
  for (auto& v : f.valuesC) v = in.U32();
}

// Room for count records of recordSize bytes, but never more than the rest of the file
// can hold: a count is only a claim until its records have been read.
template <typename T>
void ReserveFor(std::vector<T>& v, uint32_t count, const ByteReader& in, size_t recordSize) {
  // With a count of 60000 and 480 bytes left, 48-byte records get room for 480 / 48 + 1 = 11. This
  // is only a reservation; the vector still grows if more are appended.
  v.reserve(std::min<size_t>(count, in.remaining() / recordSize + 1));
}

}  // namespace

RolStep ReadModelHeader(ByteReader& in, ModelMesh& model, uint16_t& partCount) {
  partCount = in.U16();
  if (!in.ExpectU16(0)) return FormatError(in, "1");
  for (auto& v : model.headerA) v = U64(in);
  for (auto& v : model.headerB) v = in.U32();
  if (!in.ExpectU16(partCount)) return FormatError(in, "3");
  if (partCount == 0 && (!in.ExpectU16(0) || !in.ExpectU16(0))) return FormatError(in, "3");
  return {};
}

RolStep ReadPointList(ByteReader& in, ModelMesh& model, uint16_t partCount, uint16_t firstCount, bool declaring,
                      StreamTags& tags) {
  model.parts.clear();
  uint16_t count = firstCount;
  uint16_t sum = 0;
  for (uint32_t i = 0; i < partCount; ++i) {
    // Tested before anything is reserved or read for the part. The limit also keeps the point
    // count within the int32_t that ReadIndexList passes to DecodeFaceList.
    if (count > kMaxPointsPerPart) return Unexpected(RolFailure(RolFailure::Kind::kTooManyPoints, count));
    // Parts are created as they are read, so that a claimed part count costs nothing.
    MeshPart& part = model.parts.emplace_back();
    ReserveFor(part.points, count, in, kCObPunktSize);
    for (uint32_t j = 0; j < count; ++j) {
      // The tag of a part's first point was already consumed, by ReadModel for part 0 and by the
      // "9b" check for later parts.
      if (j > 0 && !in.ExpectU16(kPointTag)) return Fail(in, RolFailure(RolFailure::Kind::kPointSeparator));
      ReadPunkt(in, part.points.emplace_back());
    }
    // Each part uses up one object number per point and one for an array.
    sum = static_cast<uint16_t>(sum + count + 1);
    if (i + 1 < partCount) {
      if (!in.ExpectU16(kArrayTag)) return FormatError(in, "9a");
      count = in.U16();
      // An empty part has no first point, so no point tag is expected after its count.
      if (count > 0 && !in.ExpectU16(kPointTag)) return FormatError(in, "9b");
    }
  }
  // One part with 10 points gives sum 11 and indexTag 0x800F: the points are numbers 4 to 13, the
  // next array is 14 and class CObIndex is 15.
  if (declaring) tags.indexTag = static_cast<uint16_t>(0x8004 + sum);
  return {};
}

RolStep ReadIndexList(ByteReader& in, ModelMesh& model, uint16_t firstCount, bool declaring, StreamTags& tags) {
  // Starts one past the CObIndex class number and grows by count + 1 per part. With indexTag
  // 0x800F and one part of 5 entries it ends at 0x8010 + 6 = 0x8016.
  auto formatTag = static_cast<uint16_t>(tags.indexTag + 1);
  std::vector<CObIndex> entries;
  uint16_t count = firstCount;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    MeshPart& part = model.parts[i];
    entries.clear();
    ReserveFor(entries, count, in, kCObIndexSize);
    for (uint32_t j = 0; j < count; ++j) {
      if (j > 0 && !in.ExpectU16(tags.indexTag)) return TagError(in, RolFailure::Kind::kIndexSeparator, tags.indexTag);
      CObIndex& e = entries.emplace_back();
      e.value = in.I32();
      e.marker = in.I32();
    }
    // Entries cut short by the end of the file are zeros, not data: they are not decoded.
    if (in.eof()) return Unexpected(RolFailure(RolFailure::Kind::kModelCutShort));
    // Needs the part's points to be complete, since their number is handed to the decoder; hence
    // ReadPointList has to run first.
    if (const auto decoded = DecodeFaceList(entries, static_cast<int32_t>(part.points.size()), part.faces); !decoded) {
      RolFailure f(RolFailure::Kind::kFaces);
      f.face = decoded.error();
      return Unexpected(f);
    }
    formatTag = static_cast<uint16_t>(formatTag + count + 1);
    if (i + 1 < model.parts.size()) {
      if (!in.ExpectU16(kArrayTag)) return FormatError(in, "15a");
      count = in.U16();
      if (!in.ExpectU16(tags.indexTag)) return FormatError(in, "15b");
    }
  }
  // A referencing model goes through the same sum but must not store it, because its tags are
  // those of the declaring model.
  if (declaring) tags.formatTag = formatTag;
  return {};
}

// A narrow separator is 2 bytes, a wide one 6. The first 0x7FFF switches to the wide form, which
// then lasts for the rest of the model, across its parts.
RolStep ReadFormatSeparator(ByteReader& in, StreamTags& tags) {
  const uint16_t first = in.U16();
  if (first == kWideTag) {
    tags.wide = WideMode::kEntered;
  } else if (tags.wide == WideMode::kOff) {
    // U16 gives no status, so the eof test is what rejects a tag that was cut short.
    if (first != tags.formatTag || in.eof()) return TagError(in, RolFailure::Kind::kFormatSeparator, tags.formatTag);
    return {};
  }
  const uint16_t low = in.U16();
  // The low half is compared only when this separator itself began with 0x7FFF. In kOn, a
  // separator with another first value has all 6 bytes consumed without a comparison.
  if (tags.wide == WideMode::kEntered && low != kWideLowHalf)
    return TagError(in, RolFailure::Kind::kFormatSeparator, tags.formatTag);
  tags.wide = WideMode::kOn;
  in.U16();  // the high half of the class number
  return {};
}

RolStep ReadFormatList(ByteReader& in, ModelMesh& model, uint16_t firstCount, StreamTags& tags) {
  uint16_t count = firstCount;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    MeshPart& part = model.parts[i];
    part.formats.clear();
    ReserveFor(part.formats, count, in, kCObFormatSize);
    for (uint32_t j = 0; j < count; ++j) {
      if (j > 0) {
        if (RolStep separator = ReadFormatSeparator(in, tags); !separator) return separator;
      }
      ReadFormat(in, part.formats.emplace_back());
    }
    if (i + 1 < model.parts.size()) {
      if (!in.ExpectU16(kArrayTag)) return FormatError(in, "17a");
      count = in.U16();
      const uint16_t elementTag = in.U16();
      if (tags.wide == WideMode::kOff) {
        if (elementTag != tags.formatTag || in.eof())
          return TagError(in, RolFailure::Kind::kPartTag, static_cast<uint32_t>(i));
      } else {
        // Together with elementTag this takes the same 6 bytes as a wide separator, which keeps
        // the stream in step for the next part.
        in.U32();  // the rest of a wide class reference, not checked
      }
    }
  }
  return {};
}

RolStep ReadModel(ByteReader& in, ModelMesh& model, bool declaring, StreamTags& tags) {
  // Cleared first, so that a model whose read stops early stays marked as not loaded, even though
  // parts read up to then remain in it.
  model.loaded = false;
  model.parts.clear();
  tags.wide = WideMode::kOff;
  uint16_t partCount = 0;
  if (RolStep header = ReadModelHeader(in, model, partCount); !header) return header;
  if (partCount == 0) {
    model.loaded = true;
    return {};
  }

  // The count of part 0 stands between the array tag and the tag of its first element, so it is
  // read here and handed to the list reader.
  uint16_t firstCount = 0;
  if (declaring) {
    if (RolStep head = ExpectNewClass(in, "CObArray", "4", "6"); !head) return head;
    firstCount = in.U16();
    if (RolStep head = ExpectNewClass(in, "CObPunkt", "7", "8"); !head) return head;
  } else {
    if (!in.ExpectU16(kArrayTag)) return FormatError(in, "6");
    firstCount = in.U16();
    if (!in.ExpectU16(kPointTag)) return FormatError(in, "6");
  }
  if (RolStep points = ReadPointList(in, model, partCount, firstCount, declaring, tags); !points) return points;

  // The part count is repeated after the point list and again after the index list; a mismatch
  // shows that the stream has slipped.
  if (!in.ExpectU16(partCount)) return FormatError(in, "9c");
  if (!in.ExpectU16(kArrayTag)) return FormatError(in, "10");
  firstCount = in.U16();
  if (declaring) {
    if (RolStep head = ExpectNewClass(in, "CObIndex", "13", "14"); !head) return head;
  } else if (!in.ExpectU16(tags.indexTag)) {
    return FormatError(in, "11");
  }
  if (RolStep faces = ReadIndexList(in, model, firstCount, declaring, tags); !faces) return faces;

  if (!in.ExpectU16(partCount)) return FormatError(in, "16");
  if (!in.ExpectU16(kArrayTag)) return FormatError(in, declaring ? "10" : "12");
  firstCount = in.U16();
  if (declaring) {
    if (RolStep head = ExpectNewClass(in, "CObFormat", "13", "14"); !head) return head;
  } else if (!in.ExpectU16(tags.formatTag)) {
    return FormatError(in, "13");
  }
  if (RolStep formats = ReadFormatList(in, model, firstCount, tags); !formats) return formats;
  // The last format record is read without a check after it.
  if (in.eof()) return Unexpected(RolFailure(RolFailure::Kind::kModelCutShort));
  model.loaded = true;
  return {};
}

bool ReadRolData(ByteReader& in, RolData& data) {
  data.wheelbase = in.I32();
  data.overhangFront = in.I32();
  data.overhangRear = in.I32();
  in.Str8Into(data.name);
  data.unusedA = in.U32();
  data.driveCoef = in.F32();
  data.unusedB = in.U32();
  data.brakeCoef = in.F32();
  data.frictionCoef = in.F32();
  data.mass = in.I32();
  return !in.eof();
}

RolFile ReadRolBytes(std::span<const uint8_t> bytes, std::string_view name, std::string_view pathText,
                     DiagnosticSink& diagnostics) {
  RolFile rol;
  rol.name = std::string(name);
  rol.path = std::string(pathText);
  ByteReader in(bytes, diagnostics);
  StreamTags tags;
  bool declaring = true;
  for (ModelMesh& model : rol.models) {
    model.name = rol.name;
    RolStep read;
    if (declaring) {
      tags.indexTag = tags.formatTag = 0;
      read = ReadModel(in, model, true, tags);
      // A model without parts declares no classes, so the next one must still do so. If the first
      // model is empty and the second has parts, the second declares and the third refers.
      if (!model.parts.empty()) declaring = false;
    } else {
      read = ReadModel(in, model, false, tags);
    }
    if (!read) {
      rol.failure = read.error();
      break;
    }
  }
  // After a failed model the stream is out of step; the block is read from there anyway,
  // and the end test below then shows how far off it is.
  const bool dataRead = ReadRolData(in, rol.data);
  // A model's failure is kept in preference to a short data block, as it came first.
  if (!rol.failure && !dataRead) rol.failure = RolFailure(RolFailure::Kind::kDataCutShort);
  rol.trailingBytes = in.remaining() > 0;
  return rol;
}

RolFile ReadRolFile(const std::filesystem::path& path, DiagnosticSink& diagnostics) {
  const std::string pathText = Utf8FromPath(path);
  std::vector<uint8_t> bytes;
  OpenFailure why;
  if (const FileError err = ReadWholeFile(path, bytes, nullptr, RealSystemCalls(), &why); err != FileError::kNone) {
    RolFile rol;
    rol.name = Utf8FromPath(path.stem());
    rol.path = pathText;
    rol.failure =
        RolFailure(err == FileError::kReadFailed ? RolFailure::Kind::kReadFailed : RolFailure::Kind::kCantOpen);
    // The result then carries only the names and the failure; models and data keep their defaults.
    rol.failure->open = why;
    return rol;
  }
  return ReadRolBytes(bytes, Utf8FromPath(path.stem()), pathText, diagnostics);
}

}  // namespace nahtstein
