/*
 * Serialises a RolSpec into bytes: three models, each with its point, index and format lists, then
 * the data block. The first model that has parts declares the classes by name, and everything
 * after it refers to them by tags computed from a running object number. BuildRol therefore has to
 * count objects in exactly the order it writes them. Offsets of named places are noted along the
 * way, and the Make functions supply reproducible records to fill a spec.
 */
#include "testkit/rol_builder.h"

#include <string_view>

#include "testkit/layout_builder.h"

namespace nahtstein::test {

namespace {

// A class declaration: the tag 0xFFFF, a zero, then the name with its length in front and no
// terminator.
void NewClass(Bytes& out, std::string_view name) {
  out.u16(0xFFFF).u16(0).u16(static_cast<uint32_t>(name.size()));
  out.b.insert(out.b.end(), name.begin(), name.end());
}

// The low half goes first: 0x1122334455667788 is written as 0x55667788, then 0x11223344.
void U64(Bytes& out, uint64_t v) { out.u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }

void AppendPunkt(Bytes& out, const CObPunkt& p) {
  out.i32(p.x).i32(p.y).i32(p.z);
  for (uint32_t v : p.valuesA) out.u32(v);
  for (uint8_t b : p.bytes) out.u8(b);
  out.u8(p.byte);
  for (uint32_t v : p.valuesB) out.u32(v);
}

void AppendFormat(Bytes& out, const CObFormat& f) {
  for (uint32_t v : f.valuesA) out.u32(v);
  for (uint64_t v : f.valuesB) U64(out, v);
  for (uint32_t v : f.valuesC) out.u32(v);
}

void WideReference(Bytes& out) { out.u16(0x7FFF).u16(0xDD7D).u16(0x8000); }

}  // namespace

// Group markers are written even for empty groups. A single triangle 0, 1, 2 gives (0,1) (1,1)
// (4,1) (0,0) (1,0) (2,0) (7,1) (9,1) (9,1).
std::vector<CObIndex> FaceEntries(const RolFaces& f) {
  std::vector<CObIndex> e;
  auto marker = [&](int32_t code) { e.push_back({code, 1}); };
  auto vertex = [&](int32_t v) { e.push_back({v, 0}); };
  marker(0);
  for (int32_t v : f.points) vertex(v);
  marker(1);
  for (const auto& l : f.lines)
    for (int32_t v : l) vertex(v);
  marker(4);
  for (const auto& t : f.triangles)
    for (int32_t v : t) vertex(v);
  marker(7);
  for (const auto& q : f.quads)
    for (int32_t v : q) vertex(v);
  marker(9);
  // Polygons vary in length, so each is closed by its own 9. An empty one would put two 9 markers
  // in a row, which is how the list ends.
  for (const auto& poly : f.polygons) {
    for (int32_t v : poly) vertex(v);
    marker(9);
  }
  marker(9);
  return e;
}

BuiltRol BuildRol(const RolSpec& spec) {
  BuiltRol built;
  Bytes out;
  // Notes the current end of the output, so it has to be called before the bytes it names are
  // written. For a repeated name emplace keeps the first offset.
  auto mark = [&](const std::string& name) { built.marks.emplace(name, out.b.size()); };
  // Stays true until a model with parts has been written; models without parts leave it unchanged.
  bool declaring = true;
  for (int m = 0; m < 3; ++m) {
    const RolModelSpec& model = spec.models[m];
    const std::string id = "m" + std::to_string(m + 1);
    const auto partCount = static_cast<uint32_t>(model.parts.size());
    mark(id);
    out.u16(partCount).u16(0);
    for (uint64_t v : model.headerA) U64(out, v);
    for (uint32_t v : model.headerB) out.u32(v);
    out.u16(partCount);
    if (partCount == 0) {
      out.u16(0).u16(0);  // counts of the index and format lists
      continue;           // declares nothing: the next model declares
    }

    // Classes and objects share one running number: CObArray 1, the first list 2,
    // CObPunkt 3, then every point and list in turn; CObIndex and CObFormat come next.
    uint32_t number = 3;
    for (uint32_t i = 0; i < partCount; ++i) {
      const RolPartSpec& part = model.parts[i];
      mark(id + ".p" + std::to_string(i) + ".points");
      if (i == 0 && declaring)
        NewClass(out, "CObArray");
      else
        out.u16(0x8001);
      if (i > 0) ++number;  // this part's list object
      out.u16(static_cast<uint32_t>(part.points.size()));
      // The first part carries the element tag even without points, while a later part without
      // points has none. The index and format lists below write theirs for empty parts too.
      if (i == 0 && declaring)
        NewClass(out, "CObPunkt");
      else if (i == 0 || !part.points.empty())
        out.u16(0x8003);
      for (size_t j = 0; j < part.points.size(); ++j) {
        if (j > 0) {
          if (!built.marks.count(id + ".pointSep")) mark(id + ".pointSep");
          out.u16(0x8003);
        }
        AppendPunkt(out, part.points[j]);
        ++number;
      }
    }
    // With one part of two points number is 5 here, so the index list is 6, its class 7 and the
    // tag 0x8007. Later models count as well, but keep using this tag.
    if (declaring) built.indexTag = static_cast<uint16_t>(0x8000 + number + 2);  // next list, then the class
    number += 2;

    mark(id + ".indexCount");
    out.u16(partCount);
    for (uint32_t i = 0; i < partCount; ++i) {
      const RolPartSpec& part = model.parts[i];
      mark(id + ".p" + std::to_string(i) + ".index");
      out.u16(0x8001);
      // The first part's list is already counted in the += 2 above.
      if (i > 0) ++number;
      out.u16(static_cast<uint32_t>(part.entries.size()));
      if (i == 0 && declaring)
        NewClass(out, "CObIndex");
      else
        out.u16(built.indexTag);
      for (size_t j = 0; j < part.entries.size(); ++j) {
        if (j > 0) {
          if (!built.marks.count(id + ".indexSep")) mark(id + ".indexSep");
          out.u16(built.indexTag);
        }
        out.i32(part.entries[j].value).i32(part.entries[j].marker);
        ++number;
      }
    }
    // Continuing that example with three index entries, number is 10, the format list 11 and the
    // class 12, so the tag is 0x800C.
    if (declaring) built.formatTag = static_cast<uint16_t>(0x8000 + number + 2);

    mark(id + ".formatCount");
    out.u16(partCount);
    // Starts anew for each model and is set only by a separator. In a wide model whose parts have
    // 1, 2 and 1 formats, the tags of the first two parts are not wide, the separator is, and so
    // is the third part's tag.
    bool wideOn = false;
    for (uint32_t i = 0; i < partCount; ++i) {
      const RolPartSpec& part = model.parts[i];
      mark(id + ".p" + std::to_string(i) + ".formats");
      out.u16(0x8001);
      out.u16(static_cast<uint32_t>(part.formats.size()));
      if (i == 0 && declaring) {
        NewClass(out, "CObFormat");
      } else {
        if (i > 0 && wideOn)
          WideReference(out);
        else
          out.u16(built.formatTag);
      }
      for (size_t j = 0; j < part.formats.size(); ++j) {
        if (j > 0) {
          if (!built.marks.count(id + ".formatSep")) mark(id + ".formatSep");
          if (model.wide) {
            WideReference(out);
            wideOn = true;
          } else {
            out.u16(built.formatTag);
          }
        }
        AppendFormat(out, part.formats[j]);
      }
    }
    declaring = false;
  }

  mark("data");
  const RolData& d = spec.data;
  out.i32(d.wheelbase).i32(d.overhangFront).i32(d.overhangRear).str8(d.name);
  out.u32(d.unusedA).f32(d.driveCoef).u32(d.unusedB).f32(d.brakeCoef).f32(d.frictionCoef).i32(d.mass);
  built.bytes = std::move(out.b);
  return built;
}

// Low byte first. at() throws past the end; if only the second byte lies outside, the first has
// already been changed.
void PatchU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// Neighbouring fields get different values: seed 0 gives valuesA 1 to 5, and seed 1 gives 32 to
// 36.
CObPunkt MakePunkt(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  CObPunkt p;
  p.x = x, p.y = y, p.z = z;
  for (uint32_t i = 0; i < 5; ++i) p.valuesA[i] = seed * 31 + i + 1;
  for (uint32_t i = 0; i < 3; ++i) p.bytes[i] = static_cast<uint8_t>(seed + 0x40 + i);
  p.byte = static_cast<uint8_t>(seed ^ 0xA5);
  for (uint32_t i = 0; i < 3; ++i) p.valuesB[i] = 0x3F800000u + seed * 7 + i;
  return p;
}

CObFormat MakeFormat(uint32_t seed) {
  CObFormat f;
  for (uint32_t i = 0; i < 3; ++i) {
    f.valuesA[i] = seed * 13 + i;
    // The halves differ, so a reader that swaps them is noticed.
    f.valuesB[i] = (uint64_t{0x3FF00000u + seed} << 32) | (seed * 17 + i);
    f.valuesC[i] = 0xC0000000u + seed + i;
  }
  return f;
}

// Point i lies at (10i, i % 3, -i), so point 4 is (40, 1, -4). Vertex numbers in faces are not
// checked against n, and each record gets its own seed, counted up from the given one.
RolPartSpec MakePart(int32_t n, const RolFaces& faces, int32_t formatCount, uint32_t seed) {
  RolPartSpec part;
  for (int32_t i = 0; i < n; ++i) part.points.push_back(MakePunkt(i * 10, i % 3, -i, seed + static_cast<uint32_t>(i)));
  part.entries = FaceEntries(faces);
  for (int32_t i = 0; i < formatCount; ++i) part.formats.push_back(MakeFormat(seed + static_cast<uint32_t>(i)));
  return part;
}

}  // namespace nahtstein::test
