#include "format/rol_file.h"

#include <algorithm>

#include <fmt/format.h>

#include "support/file_io.h"
#include "support/messages.h"
#include "support/paths.h"

namespace nahtstein {

namespace {

constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kArrayTag = 0x8001;  // CObArray, class 1
constexpr uint16_t kPointTag = 0x8003;  // CObPunkt, class 3
constexpr uint16_t kWideTag = 0x7FFF;
constexpr uint16_t kWideLowHalf = 0xDD7D;

// The warning of a failed check; when the file has ended, the check failed for want of
// bytes, and the warning says so instead.
bool Fail(ByteReader& in, const ModelMesh& model, std::string_view text) {
  if (in.eof())
    in.messages().Warn(fmt::format("Die Rol-Datei {} endet vorzeitig: ein Modell ist unvollständig!\n", model.name));
  else
    in.messages().Warn(text);
  return false;
}

std::string FormatError(std::string_view code, const ModelMesh& model) {
  return fmt::format("Formatfehler {} in {}!\n", code, model.name);
}

// A tag as the separator messages show it: signed 16 bits widened to 32, lowercase hex.
std::string TagHex(uint16_t tag) {
  return fmt::format("{:x}", static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(tag))));
}

bool ExpectNewClass(ByteReader& in, const ModelMesh& model, std::string_view className, std::string_view tagError,
                    std::string_view nameError) {
  if (!in.ExpectU16(kNewClassTag) || !in.ExpectU16(0)) return Fail(in, model, FormatError(tagError, model));
  if (!in.ExpectStr16(className)) return Fail(in, model, FormatError(nameError, model));
  return true;
}

uint64_t U64(ByteReader& in) {
  const uint64_t low = in.U32();
  return low | (uint64_t{in.U32()} << 32);
}

void ReadPunkt(ByteReader& in, CObPunkt& p) {
  p.x = in.I32();
  p.y = in.I32();
  p.z = in.I32();
  for (auto& v : p.valuesA) v = in.U32();
  for (auto& b : p.bytes) b = in.U8();
  p.byte = in.U8();
  for (auto& v : p.valuesB) v = in.U32();
}

void ReadFormat(ByteReader& in, CObFormat& f) {
  for (auto& v : f.valuesA) v = in.U32();
  for (auto& v : f.valuesB) v = U64(in);
  for (auto& v : f.valuesC) v = in.U32();
}

// Room for count records of recordSize bytes, but never more than the rest of the file
// can hold: a count is only a claim until its records have been read.
template <typename T>
void ReserveFor(std::vector<T>& v, uint32_t count, const ByteReader& in, size_t recordSize) {
  v.reserve(std::min<size_t>(count, in.remaining() / recordSize + 1));
}

}  // namespace

bool ReadModelHeader(ByteReader& in, ModelMesh& model, uint16_t& partCount) {
  partCount = in.U16();
  if (!in.ExpectU16(0)) return Fail(in, model, FormatError("1", model));
  for (auto& v : model.headerA) v = U64(in);
  for (auto& v : model.headerB) v = in.U32();
  if (!in.ExpectU16(partCount)) return Fail(in, model, FormatError("3", model));
  if (partCount == 0 && (!in.ExpectU16(0) || !in.ExpectU16(0))) return Fail(in, model, FormatError("3", model));
  return true;
}

bool ReadPointList(ByteReader& in, ModelMesh& model, uint16_t partCount, uint16_t firstCount, bool declaring,
                   StreamTags& tags) {
  model.parts.clear();
  uint16_t count = firstCount;
  uint16_t sum = 0;
  for (uint32_t i = 0; i < partCount; ++i) {
    if (count > kMaxPointsPerPart) {
      in.messages().Warn(
          fmt::format("Die Rol-Datei {} ist fehlerhaft: ein Teil hat {} Punkte, höchstens {} sind möglich!\n",
                      model.name, count, kMaxPointsPerPart));
      return false;
    }
    // Parts are created as they are read, so that a claimed part count costs nothing.
    MeshPart& part = model.parts.emplace_back();
    ReserveFor(part.points, count, in, kCObPunktSize);
    for (uint32_t j = 0; j < count; ++j) {
      if (j > 0 && !in.ExpectU16(kPointTag)) return Fail(in, model, "Formatfehler 12!\n");
      ReadPunkt(in, part.points.emplace_back());
    }
    sum = static_cast<uint16_t>(sum + count + 1);
    if (i + 1 < partCount) {
      if (!in.ExpectU16(kArrayTag)) return Fail(in, model, FormatError("9a", model));
      count = in.U16();
      if (count > 0 && !in.ExpectU16(kPointTag)) return Fail(in, model, FormatError("9b", model));
    }
  }
  if (declaring) tags.indexTag = static_cast<uint16_t>(0x8004 + sum);
  return true;
}

bool ReadIndexList(ByteReader& in, ModelMesh& model, uint16_t firstCount, bool declaring, StreamTags& tags) {
  auto formatTag = static_cast<uint16_t>(tags.indexTag + 1);
  std::vector<CObIndex> entries;
  uint16_t count = firstCount;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    MeshPart& part = model.parts[i];
    entries.clear();
    ReserveFor(entries, count, in, kCObIndexSize);
    for (uint32_t j = 0; j < count; ++j) {
      if (j > 0 && !in.ExpectU16(tags.indexTag))
        return Fail(in, model, fmt::format("Falscher Trenner1: {}!\n", TagHex(tags.indexTag)));
      CObIndex& e = entries.emplace_back();
      e.value = in.I32();
      e.marker = in.I32();
    }
    // Entries cut short by the end of the file are zeros, not data: they are not decoded.
    if (in.eof()) return Fail(in, model, {});
    if (!DecodeFaceList(entries, static_cast<int32_t>(part.points.size()), part.faces, in.messages())) return false;
    formatTag = static_cast<uint16_t>(formatTag + count + 1);
    if (i + 1 < model.parts.size()) {
      if (!in.ExpectU16(kArrayTag)) return Fail(in, model, FormatError("15a", model));
      count = in.U16();
      if (!in.ExpectU16(tags.indexTag)) return Fail(in, model, FormatError("15b", model));
    }
  }
  if (declaring) tags.formatTag = formatTag;
  return true;
}

bool ReadFormatSeparator(ByteReader& in, const ModelMesh& model, StreamTags& tags) {
  const uint16_t first = in.U16();
  if (first == kWideTag) {
    tags.wide = WideMode::kEntered;
  } else if (tags.wide == WideMode::kOff) {
    if (first != tags.formatTag || in.eof())
      return Fail(in, model, fmt::format("Falscher Trenner2: {}!\n", TagHex(tags.formatTag)));
    return true;
  }
  const uint16_t low = in.U16();
  if (tags.wide == WideMode::kEntered && low != kWideLowHalf)
    return Fail(in, model, fmt::format("Falscher Trenner2: {}!\n", TagHex(tags.formatTag)));
  tags.wide = WideMode::kOn;
  in.U16();  // the high half of the class number
  return true;
}

bool ReadFormatList(ByteReader& in, ModelMesh& model, uint16_t firstCount, StreamTags& tags) {
  uint16_t count = firstCount;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    MeshPart& part = model.parts[i];
    part.formats.clear();
    ReserveFor(part.formats, count, in, kCObFormatSize);
    for (uint32_t j = 0; j < count; ++j) {
      if (j > 0 && !ReadFormatSeparator(in, model, tags)) return false;
      ReadFormat(in, part.formats.emplace_back());
    }
    if (i + 1 < model.parts.size()) {
      if (!in.ExpectU16(kArrayTag)) return Fail(in, model, FormatError("17a", model));
      count = in.U16();
      const uint16_t elementTag = in.U16();
      if (tags.wide == WideMode::kOff) {
        if (elementTag != tags.formatTag || in.eof())
          return Fail(in, model, fmt::format("Formatfehler 17b in {} {}!\n", model.name, i));
      } else {
        in.U32();  // the rest of a wide class reference, not checked
      }
    }
  }
  return true;
}

bool ReadModel(ByteReader& in, ModelMesh& model, bool declaring, StreamTags& tags) {
  model.loaded = false;
  model.parts.clear();
  tags.wide = WideMode::kOff;
  uint16_t partCount = 0;
  if (!ReadModelHeader(in, model, partCount)) return false;
  if (partCount == 0) return model.loaded = true;

  uint16_t firstCount = 0;
  if (declaring) {
    if (!ExpectNewClass(in, model, "CObArray", "4", "6")) return false;
    firstCount = in.U16();
    if (!ExpectNewClass(in, model, "CObPunkt", "7", "8")) return false;
  } else {
    if (!in.ExpectU16(kArrayTag)) return Fail(in, model, FormatError("6", model));
    firstCount = in.U16();
    if (!in.ExpectU16(kPointTag)) return Fail(in, model, FormatError("6", model));
  }
  if (!ReadPointList(in, model, partCount, firstCount, declaring, tags)) return false;

  if (!in.ExpectU16(partCount)) return Fail(in, model, FormatError("9c", model));
  if (!in.ExpectU16(kArrayTag)) return Fail(in, model, FormatError("10", model));
  firstCount = in.U16();
  if (declaring) {
    if (!ExpectNewClass(in, model, "CObIndex", "13", "14")) return false;
  } else if (!in.ExpectU16(tags.indexTag)) {
    return Fail(in, model, FormatError("11", model));
  }
  if (!ReadIndexList(in, model, firstCount, declaring, tags)) return false;

  if (!in.ExpectU16(partCount)) return Fail(in, model, FormatError("16", model));
  if (!in.ExpectU16(kArrayTag)) return Fail(in, model, FormatError(declaring ? "10" : "12", model));
  firstCount = in.U16();
  if (declaring) {
    if (!ExpectNewClass(in, model, "CObFormat", "13", "14")) return false;
  } else if (!in.ExpectU16(tags.formatTag)) {
    return Fail(in, model, FormatError("13", model));
  }
  if (!ReadFormatList(in, model, firstCount, tags)) return false;
  // The last format record is read without a check after it.
  if (in.eof()) return Fail(in, model, {});
  return model.loaded = true;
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
                     Messages& messages) {
  RolFile rol;
  ByteReader in(bytes, messages);
  StreamTags tags;
  bool declaring = true;
  bool modelsLoaded = true;
  for (ModelMesh& model : rol.models) {
    model.name = std::string(name);
    if (declaring) {
      tags.indexTag = tags.formatTag = 0;
      ReadModel(in, model, true, tags);
      if (!model.parts.empty()) declaring = false;
    } else {
      ReadModel(in, model, false, tags);
    }
    if (!model.loaded) {
      modelsLoaded = false;
      break;
    }
  }
  // After a failed model the stream is out of step; the block is read from there anyway,
  // and the end test below then shows how far off it is.
  const bool dataRead = ReadRolData(in, rol.data);
  if (modelsLoaded && !dataRead)
    messages.Warn(fmt::format("Die Rol-Datei {} endet vorzeitig: die Fahrzeugdaten sind unvollständig!\n", name));
  if (in.remaining() > 0) messages.Warn(fmt::format("EOF not found: {}!\n", pathText));
  rol.complete = modelsLoaded && dataRead;
  return rol;
}

RolFile ReadRolFile(const std::filesystem::path& path, Messages& messages) {
  const std::string pathText = Utf8FromPath(path);
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(path, bytes)) {
    case FileError::kNone:
      break;
    case FileError::kReadFailed:
      messages.Warn(
          fmt::format("Fehler beim Lesen von {}: die Datei konnte nicht vollständig gelesen werden!\n", pathText));
      return RolFile{};
    default:
      messages.Warn(fmt::format("Can't open {}!\n", pathText));
      return RolFile{};
  }
  return ReadRolBytes(bytes, Utf8FromPath(path.stem()), pathText, messages);
}

}  // namespace nahtstein
