/*
 * Decodes little-endian numbers and length-prefixed texts from a block of bytes in memory, and
 * collects output in a buffer that may drain into a sink. Reads share one position, pos_; a read
 * that wants more than is left uses up the rest and sets eof_. The Expect methods consume a value
 * and compare it: a differing number is reported to diagnostics_, while a differing text or a
 * short read just returns false.
 */
#include "format/byte_stream.h"

#include <fmt/format.h>

#include "format/punkt.h"

namespace nahtstein {

// Copies what is left and zeroes the rest of dst, so the caller never sees uninitialised bytes:
// asked for 4 with 1 left, it gives that byte and three zeros.
bool ByteReader::TakeShort(void* dst, size_t n) {
  const size_t have = std::min(n, remaining());
  if (have > 0) std::memcpy(dst, data_.data() + pos_, have);
  pos_ += have;
  std::memset(static_cast<uint8_t*>(dst) + have, 0, n - have);
  eof_ = true;
  return false;
}

std::string ByteReader::Str8() {
  std::string s;
  Str8Into(s);
  return s;
}

void ByteReader::Str8Into(std::string& s) { s.assign(Str8View()); }

// The view points into data_ and is usable only as long as those bytes are; Str8 and Str8Into copy
// it.
std::string_view ByteReader::Str8View() {
  const uint8_t n = U8();
  const char* text = reinterpret_cast<const char*>(data_.data() + pos_);
  if (n <= remaining()) {
    pos_ += n;
    return {text, n};
  }
  // The file ends inside the text: keep only the bytes that were there, so that no message
  // shows bytes that were never read.
  const size_t have = remaining();
  pos_ = data_.size();
  eof_ = true;
  return {text, have};
}

SharedText ByteReader::SharedStr8() {
  const std::string_view text = Str8View();
  return texts_ ? texts_->Intern(text) : SharedText(text);
}

bool ByteReader::ExpectU8(uint32_t expected) {
  uint8_t got = 0;
  if (!Take(&got, 1)) return false;
  const auto want = static_cast<uint8_t>(expected);
  if (got == want) return true;
  diagnostics_.Diagnostic(fmt::format("I: {} S: {}\n", unsigned{got}, unsigned{want}));
  return false;
}

bool ByteReader::ExpectU16(uint32_t expected) {
  uint8_t b[2];
  if (!Take(b, 2)) return false;
  const auto got = static_cast<uint16_t>(b[0] | (b[1] << 8));
  const auto want = static_cast<uint16_t>(expected);
  if (got == want) return true;
  // Both are printed as signed, so a stored 65535 appears as -1.
  diagnostics_.Diagnostic(fmt::format("I: {} S: {}\n", static_cast<int16_t>(got), static_cast<int16_t>(want)));
  return false;
}

bool ByteReader::ExpectU32(uint32_t expected) {
  uint8_t b[4];
  if (!Take(b, 4)) return false;
  const uint32_t got = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  if (got == expected) return true;
  diagnostics_.Diagnostic(fmt::format("I: {} S: {}\n", static_cast<int32_t>(got), static_cast<int32_t>(expected)));
  return false;
}

bool ByteReader::ExpectF32(float expected) {
  uint8_t b[4];
  if (!Take(b, 4)) return false;
  float got;
  std::memcpy(&got, b, 4);
  if (SameF32(got, expected)) return true;
  const double g = got, e = expected;
  diagnostics_.Diagnostic(fmt::format("I: {:f} S: {:f} Diff: {:e}\n", g, e, g - e));
  return false;
}

bool ByteReader::ExpectStr8(std::string_view expected) {
  uint8_t n = 0;
  if (!Take(&n, 1)) return false;
  // On a different length only the prefix has been consumed; the text itself is still unread.
  if (n != static_cast<uint8_t>(expected.size())) return false;
  return TakeEqual(expected.substr(0, n));
}

bool ByteReader::ExpectStr16(std::string_view expected) {
  uint8_t b[2];
  if (!Take(b, 2)) return false;
  const auto n = static_cast<uint16_t>(b[0] | (b[1] << 8));
  if (n != static_cast<uint16_t>(expected.size())) return false;
  return TakeEqual(expected.substr(0, n));
}

bool ByteReader::TakeEqual(std::string_view expected) {
  if (expected.size() > remaining()) {
    pos_ = data_.size();
    eof_ = true;
    return false;
  }
  // An empty view may point nowhere (std::string_view()): nothing to compare.
  const bool same = expected.empty() || std::memcmp(data_.data() + pos_, expected.data(), expected.size()) == 0;
  // Moves past the text even when it differs, so the position depends only on the length.
  pos_ += expected.size();
  return same;
}

void ByteWriter::Flush() {
  if (!sink_ || len_ == 0) return;
  if (!failed_ && !sink_->Put(buf_.data(), len_)) failed_ = true;
  // Counted after a failed Put too: the block is dropped and later ones are no longer offered to
  // the sink, but the running total keeps advancing.
  flushed_ += len_;
  len_ = 0;
}

void ByteWriter::MakeRoom(size_t n) {
  if (sink_) {
    Flush();
    if (buf_.size() < n) buf_.resize(n);
    return;
  }
  // Without a sink the buffer holds the whole output, so it at least doubles to keep many small
  // appends linear. From empty, a request for 10 bytes gives 4106.
  buf_.resize(std::max(buf_.size() * 2, len_ + n + 4096));
}

void ByteWriter::Str16(std::string_view text) {
  const auto n = static_cast<uint16_t>(text.size());
  U16(n);
  Bytes(text.data(), n);
}

}  // namespace nahtstein
