// One description of each record, for reading and writing alike. A record's file form
// is written once as a function template over an archive: ReadArchive reads each field
// (and checks the repeated ones), WriteArchive writes it. Each transfer returns false
// when the record must be rejected, so a description reads as a chain of transfers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/byte_stream.h"
#include "format/punkt.h"

namespace nahtstein {

// Fills the caller's variables from a ByteReader. The plain transfers always return true; only the
// Expect calls can reject a record, by comparing a repeated field with the value already held.
class ReadArchive {
 public:
  // Lets a shared description pick steps for one direction at compile time.
  static constexpr bool kReading = true;
  explicit ReadArchive(ByteReader& r) : r_(r) {}

  bool U8(uint8_t& v) {
    v = r_.U8();
    return true;
  }
  bool U16(uint16_t& v) {
    v = r_.U16();
    return true;
  }
  bool I16(int16_t& v) {
    v = r_.I16();
    return true;
  }
  bool U32(uint32_t& v) {
    v = r_.U32();
    return true;
  }
  bool I32(int32_t& v) {
    v = r_.I32();
    return true;
  }
  bool F32(float& v) {
    v = r_.F32();
    return true;
  }
  // Assigns into the given string, so its storage can be reused from record to record.
  bool Str8(std::string& s) {
    r_.Str8Into(s);
    return true;
  }
  // Chosen by the field's type; the text goes through the reader's intern table when it has one.
  bool Str8(SharedText& s) {
    s = r_.SharedStr8();
    return true;
  }
  bool Bytes(void* p, size_t n) {
    r_.Bytes(p, n);
    return true;
  }
  // The chain order is the file order: x, y, z, four bytes each.
  bool Pos(Pos3& p) { return I32(p.x) && I32(p.y) && I32(p.z); }
  bool Dir(Punkt3& d) { return F32(d.x) && F32(d.y) && F32(d.z); }

  bool ExpectU8(uint32_t v) { return r_.ExpectU8(v); }
  bool ExpectU16(uint32_t v) { return r_.ExpectU16(v); }
  bool ExpectU32(uint32_t v) { return r_.ExpectU32(v); }
  // Compares bit patterns, so -1 is matched as 0xFFFFFFFF; the reader prints both values as signed
  // again.
  bool ExpectI32(int32_t v) { return r_.ExpectU32(static_cast<uint32_t>(v)); }
  bool ExpectF32(float v) { return r_.ExpectF32(v); }
  bool ExpectStr8(std::string_view s) { return r_.ExpectStr8(s); }
  bool ExpectPos(const Pos3& p) { return ExpectI32(p.x) && ExpectI32(p.y) && ExpectI32(p.z); }
  bool ExpectDir(const Punkt3& d) { return ExpectF32(d.x) && ExpectF32(d.y) && ExpectF32(d.z); }

  // WriteArchive has no counterpart, so a shared description may use this only where kReading is
  // true.
  ByteReader& reader() { return r_; }

 private:
  ByteReader& r_;
};

// Has the same transfer names as ReadArchive, so one template compiles against both. Every call
// returns true; a failing sink is remembered by the ByteWriter and does not break the chain.
class WriteArchive {
 public:
  static constexpr bool kReading = false;
  explicit WriteArchive(ByteWriter& w) : w_(w) {}

  bool U8(const uint8_t& v) {
    w_.U8(v);
    return true;
  }
  bool U16(const uint16_t& v) {
    w_.U16(v);
    return true;
  }
  // The cast keeps the bits: -2 goes out as 65534 and I16 reads it back as -2.
  bool I16(const int16_t& v) {
    w_.U16(static_cast<uint16_t>(v));
    return true;
  }
  bool U32(const uint32_t& v) {
    w_.U32(v);
    return true;
  }
  bool I32(const int32_t& v) {
    w_.I32(v);
    return true;
  }
  bool F32(const float& v) {
    w_.F32(v);
    return true;
  }
  bool Str8(std::string_view s) {
    w_.Str8(s);
    return true;
  }
  bool Bytes(const void* p, size_t n) {
    w_.Bytes(p, n);
    return true;
  }
  bool Pos(const Pos3& p) { return I32(p.x) && I32(p.y) && I32(p.z); }
  bool Dir(const Punkt3& d) { return F32(d.x) && F32(d.y) && F32(d.z); }

  // Where reading compares, writing emits the value. Both sides narrow it alike: 300 is written as
  // 44 and also expected as 44.
  bool ExpectU8(uint32_t v) {
    w_.U8(static_cast<uint8_t>(v));
    return true;
  }
  bool ExpectU16(uint32_t v) {
    w_.U16(static_cast<uint16_t>(v));
    return true;
  }
  bool ExpectU32(uint32_t v) {
    w_.U32(v);
    return true;
  }
  bool ExpectI32(int32_t v) {
    w_.I32(v);
    return true;
  }
  bool ExpectF32(float v) {
    w_.F32(v);
    return true;
  }
  bool ExpectStr8(std::string_view s) {
    w_.Str8(s);
    return true;
  }
  bool ExpectPos(const Pos3& p) { return Pos(p); }
  bool ExpectDir(const Punkt3& d) { return Dir(d); }

 private:
  ByteWriter& w_;
};

}  // namespace nahtstein
