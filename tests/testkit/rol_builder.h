// Builds rolling-stock files (.rol) field by field from the format's byte tables, with the
// stream tags numbered as the host's object stream numbers them. Independent of the
// library's reader, so that the two cannot share a mistake unnoticed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "format/face_list.h"
#include "format/rol_file.h"

namespace nahtstein::test {

// The face groups of one part, turned into index entries by FaceEntries.
struct RolFaces {
  std::vector<int32_t> points = {};  // one 1-vertex face each
  std::vector<std::array<int32_t, 2>> lines = {};
  std::vector<std::array<int32_t, 3>> triangles = {};
  std::vector<std::array<int32_t, 4>> quads = {};
  std::vector<std::vector<int32_t>> polygons = {};  // each at least one vertex
};

// The entries of a valid face list: (0,1) R0 (1,1) R1 (4,1) R4 (7,1) R7 (9,1)
// { polygon (9,1) } (9,1). A marker entry is written (code, 1), a vertex (number, 0).
std::vector<CObIndex> FaceEntries(const RolFaces& faces);

struct RolPartSpec {
  std::vector<CObPunkt> points;
  std::vector<CObIndex> entries;  // as stored
  std::vector<CObFormat> formats;
};

struct RolModelSpec {
  std::array<uint64_t, 3> headerA{};
  std::array<uint32_t, 3> headerB{};
  std::vector<RolPartSpec> parts;
  // Format separators as wide class references (0x7FFF, 0xDD7D, 0x8000); once one is
  // written, the tags in front of later parts' format records are wide too.
  bool wide = false;
};

struct RolSpec {
  std::array<RolModelSpec, 3> models;
  RolData data;
};

struct BuiltRol {
  std::vector<uint8_t> bytes;
  // Offsets of named places, for tests that change one field. Per model m = 1..3: "m<m>"
  // (its header); per part i the list tags "m<m>.p<i>.points", "m<m>.p<i>.index" and
  // "m<m>.p<i>.formats" (each followed by the count and the element tag); the P in front
  // of the index and format lists, "m<m>.indexCount" and "m<m>.formatCount"; the first
  // separator between two records of a part, "m<m>.pointSep", "m<m>.indexSep" and
  // "m<m>.formatSep"; and "data", the data block.
  std::map<std::string, size_t> marks;
  // The tags the file uses (0 while no model has parts).
  uint16_t indexTag = 0, formatTag = 0;
};

BuiltRol BuildRol(const RolSpec& spec);

// Overwrites the u16 at offset.
void PatchU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

// Record makers with every kept field filled from seed, so that a reader that drops or
// shifts a field is caught.
CObPunkt MakePunkt(int32_t x, int32_t y, int32_t z, uint32_t seed = 0);
CObFormat MakeFormat(uint32_t seed);

// A part of n points along x with the given faces and formatCount format records.
RolPartSpec MakePart(int32_t n, const RolFaces& faces, int32_t formatCount, uint32_t seed = 0);

}  // namespace nahtstein::test
