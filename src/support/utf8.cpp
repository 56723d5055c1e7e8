#include "support/utf8.h"

#include <cstdint>

namespace nahtstein {

namespace {

// What a lead byte starts: the length of its sequence and the range of the byte after it
// (the ranges of the well-formed sequences of the Unicode standard, which leave out the
// overlong forms, the surrogates and the values above U+10FFFF). Length 0: no lead byte.
struct Lead {
  size_t length;
  uint8_t low, high;
};

Lead LeadOf(uint8_t b) {
  if (b < 0x80) return {1, 0, 0};
  if (b < 0xC2) return {0, 0, 0};
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The sequence at text[pos]: its character and length when it is well-formed; otherwise
// length 0 and in bad the length of its maximal ill-formed part (the lead byte and the
// bytes after it that still fit), at least 1.
struct Scanned {
  char32_t code = 0;
  size_t length = 0;
  size_t bad = 0;
};

Scanned Scan(std::string_view text, size_t pos) {
  const auto b = static_cast<uint8_t>(text[pos]);
  const Lead lead = LeadOf(b);
  if (lead.length == 0) return {0, 0, 1};
  static constexpr uint8_t kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = b & kLeadBits[lead.length];
  for (size_t k = 1; k < lead.length; ++k) {
    if (pos + k >= text.size()) return {0, 0, k};
    const auto c = static_cast<uint8_t>(text[pos + k]);
    const uint8_t low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (c < low || c > high) return {0, 0, k};
    code = (code << 6) | (c & 0x3F);
  }
  return {code, lead.length, 0};
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

template <class Unit>
std::string FromUtf16(std::basic_string_view<Unit> in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = static_cast<uint16_t>(in[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < in.size()) {
      const char32_t low = static_cast<uint16_t>(in[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);  // an unpaired surrogate gives U+FFFD
  }
  return out;
}

template <class Unit>
std::basic_string<Unit> ToUtf16(std::string_view in) {
  std::basic_string<Unit> out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const Scanned s = Scan(in, i);
    char32_t c = s.code;
    if (s.length == 0) {
      c = kReplacementCharacter;
      i += s.bad;
    } else {
      i += s.length;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<Unit>(0xD800 + (c >> 10)));
      out.push_back(static_cast<Unit>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<Unit>(c));
    }
  }
  return out;
}

}  // namespace

std::optional<Utf8Char> DecodeUtf8(std::string_view text, size_t pos) {
  const Scanned s = Scan(text, pos);
  if (s.length == 0) return std::nullopt;
  return Utf8Char{s.code, s.length};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (IsSurrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Scanned s = Scan(text, i);
    if (s.length == 0) return false;
    i += s.length;
  }
  return true;
}

bool HasNonAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  return false;
}

std::string Utf8FromUtf16(std::u16string_view utf16) { return FromUtf16(utf16); }

std::u16string Utf16FromUtf8(std::string_view utf8) { return ToUtf16<char16_t>(utf8); }

#ifdef _WIN32
std::string Utf8FromWide(std::wstring_view wide) { return FromUtf16(wide); }

std::wstring WideFromUtf8(std::string_view utf8) { return ToUtf16<wchar_t>(utf8); }
#endif

}  // namespace nahtstein
