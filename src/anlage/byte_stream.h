// Field primitives of the layout and model files, over bytes held in memory.
//
// Byte order: little-endian for every multi-byte field; floats are IEEE 754 single
// precision. A short string is one length byte n and n bytes of text; a long string a
// 16-bit length and the text; neither has a terminator and text is never converted.
//
// Reading past the end sets the end-of-file indicator and yields zero bytes for what is
// missing. An expect-reader compares what it reads with the value already known and
// returns false on a difference; numeric ones then print one diagnostic line
// ("I: %d S: %d\n", "I: %f S: %f Diff: %e\n") through Messages. An expect-reader whose
// bytes cannot be read completely fails without a diagnostic line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nahtstein {

class Messages;

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> data, Messages& messages) : data_(data), messages_(messages) {}

  // REQUIRES: dst has room for n bytes. Missing bytes are set to 0.
  void Bytes(void* dst, size_t n);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32();
  std::string Str8();

  bool ExpectU8(uint32_t expected);   // compares with the low byte of expected
  bool ExpectU16(uint32_t expected);  // compares with the low 16 bits of expected
  bool ExpectU32(uint32_t expected);
  bool ExpectF32(float expected);     // +0 == -0; a NaN on either side matches
  bool ExpectStr8(std::string_view expected);   // length first; text case-sensitively
  bool ExpectStr16(std::string_view expected);

  // True once a read ran past the end of the data.
  bool eof() const { return eof_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }
  Messages& messages() { return messages_; }

 private:
  bool Take(void* dst, size_t n);  // false (and eof) when fewer than n bytes are left

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool eof_ = false;
  Messages& messages_;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bytes(const void* src, size_t n) {
    const auto* p = static_cast<const uint8_t*>(src);
    out_.insert(out_.end(), p, p + n);
  }
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; Bytes(b, 2); }
  void U32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Bytes(b, 4);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) { uint32_t u; std::memcpy(&u, &v, 4); U32(u); }
  // Length byte = byte length modulo 256, then that many leading bytes: a text of more
  // than 255 bytes is cut, and the file stays readable.
  void Str8(std::string_view text);
  void Str16(std::string_view text);
  std::vector<uint8_t>& buffer() { return out_; }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace nahtstein
