// Field primitives of the layout and model files, over bytes held in memory.
//
// Byte order: little-endian for every multi-byte field; floats are IEEE 754 single
// precision. A short string is one length byte n and n bytes of text; a long string a
// 16-bit length and the text; neither has a terminator and text is never converted.
//
// Reading past the end sets the end-of-file indicator and yields zero bytes for what is
// missing. An expect-reader compares what it reads with the value already known and
// returns false on a difference; numeric ones then write one diagnostic line
// ("I: %d S: %d\n", "I: %f S: %f Diff: %e\n") to the reader's DiagnosticSink, at once, so
// that the lines keep their order and number whatever the caller makes of the failure. An
// expect-reader whose bytes cannot be read completely fails without a diagnostic line.
// The reader tells nothing else: the record readers return what failed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/diagnostic_sink.h"
#include "support/file_io.h"
#include "support/shared_text.h"

namespace nahtstein {

// The longest text a short string holds (one length byte): names of records, model files.
inline constexpr size_t kMaxShortText = 255;

class ByteReader {
 public:
  // REQUIRES: diagnostics outlives the reader.
  ByteReader(std::span<const uint8_t> data, DiagnosticSink& diagnostics) : data_(data), diagnostics_(diagnostics) {}

  // REQUIRES: dst has room for n bytes. Missing bytes are set to 0.
  void Bytes(void* dst, size_t n) { Take(dst, n); }
  uint8_t U8() {
    uint8_t b = 0;
    Take(&b, 1);
    return b;
  }
  uint16_t U16() {
    uint8_t b[2];
    Take(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    uint8_t b[4];
    Take(b, 4);
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  std::string Str8();
  void Str8Into(std::string& s);  // the same, reusing s
  // The same as a view of the data, valid until the next window.
  std::string_view Str8View();
  // The same as a text shared with equal ones read before, through the pool given to
  // ShareTextsIn (a block of its own without one).
  SharedText SharedStr8();
  // REQUIRES: pool outlives the reads, or is reset to nullptr first.
  void ShareTextsIn(TextPool* pool) { texts_ = pool; }

  bool ExpectU8(uint32_t expected);   // compares with the low byte of expected
  bool ExpectU16(uint32_t expected);  // compares with the low 16 bits of expected
  bool ExpectU32(uint32_t expected);
  bool ExpectF32(float expected);              // +0 == -0; a NaN on either side matches
  bool ExpectStr8(std::string_view expected);  // length first; text case-sensitively
  bool ExpectStr16(std::string_view expected);

  // Goes on with the next window onto the same stream, which begins with the bytes of the
  // current one not read yet (see FileWindow).
  void NextWindow(std::span<const uint8_t> data) {
    consumed_ += pos_;
    data_ = data;
    pos_ = 0;
  }

  // True once a read ran past the end of the data.
  bool eof() const { return eof_; }
  size_t position() const { return consumed_ + pos_; }
  // Bytes left in the data (in the current window).
  size_t remaining() const { return data_.size() - pos_; }
  // The unread bytes of the current window.
  std::span<const uint8_t> unread() const { return data_.subspan(pos_); }

 private:
  // False (and eof) when fewer than n bytes are left; the missing bytes read as 0.
  bool Take(void* dst, size_t n) {
    if (n <= data_.size() - pos_) [[likely]] {
      std::memcpy(dst, data_.data() + pos_, n);
      pos_ += n;
      return true;
    }
    return TakeShort(dst, n);
  }
  bool TakeShort(void* dst, size_t n);
  bool TakeEqual(std::string_view expected);  // consumes expected.size() bytes

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  size_t consumed_ = 0;  // bytes of the windows before this one
  bool eof_ = false;
  DiagnosticSink& diagnostics_;
  TextPool* texts_ = nullptr;
};

// Appends fields to a buffer of its own; bytes() shows what was written so far. Given a
// sink, it writes through instead: the buffer is then a small one that is handed to the
// sink whenever it is full, and Finish hands over the rest.
class ByteWriter {
 public:
  explicit ByteWriter(size_t expectedSize = 0) { buf_.resize(expectedSize); }
  explicit ByteWriter(ByteSink& sink, size_t bufferSize = size_t{1} << 18) : sink_(&sink) { buf_.resize(bufferSize); }

  void Bytes(const void* src, size_t n) {
    if (n == 0) return;
    uint8_t* p = Room(n);
    std::memcpy(p, src, n);
  }
  void U8(uint8_t v) { *Room(1) = v; }
  void U16(uint16_t v) {
    uint8_t* p = Room(2);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
  }
  void U32(uint32_t v) {
    uint8_t* p = Room(4);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  // Length byte = byte length modulo 256, then that many leading bytes: a text of more
  // than 255 bytes is cut, and the file stays readable.
  void Str8(std::string_view text) {
    const auto n = static_cast<uint8_t>(text.size());
    uint8_t* p = Room(size_t{n} + 1);
    p[0] = n;
    if (n > 0) std::memcpy(p + 1, text.data(), n);
  }
  void Str16(std::string_view text);

  // Written so far, also what went to the sink.
  size_t size() const { return flushed_ + len_; }
  // Hands what is left to the sink; false when the sink has refused anything. Without a
  // sink it does nothing and is true.
  bool Finish() {
    Flush();
    return !failed_;
  }

  // The collected bytes (not with a sink).
  std::span<const uint8_t> view() const { return {buf_.data(), len_}; }
  std::vector<uint8_t> bytes() const { return {buf_.begin(), buf_.begin() + static_cast<ptrdiff_t>(len_)}; }
  // Forgets the collected bytes and keeps the buffer for what follows (not with a sink).
  void Clear() { len_ = 0; }
  // The written bytes; the writer is empty afterwards.
  std::vector<uint8_t> Take() {
    buf_.resize(len_);
    len_ = 0;
    return std::move(buf_);
  }

 private:
  // Where the next n bytes go; the buffer grows in large steps so that writing a field is a
  // bounds check and a few stores.
  uint8_t* Room(size_t n) {
    if (buf_.size() - len_ < n) [[unlikely]]
      MakeRoom(n);
    uint8_t* p = buf_.data() + len_;
    len_ += n;
    return p;
  }
  void MakeRoom(size_t n);
  void Flush();

  std::vector<uint8_t> buf_;
  size_t len_ = 0;
  ByteSink* sink_ = nullptr;
  size_t flushed_ = 0;
  bool failed_ = false;
};

}  // namespace nahtstein
