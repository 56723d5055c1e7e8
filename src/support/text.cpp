#include "support/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "support/hash.h"
#include "support/utf8.h"

namespace nahtstein {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool LessIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Compared as unsigned, bytes from 0x80 up sort after the ASCII letters, whether or not plain
    // char is signed; 0xE4 comes after 'z'.
    return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
  });
}

bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

size_t AsciiCaseInsensitiveHash::operator()(std::string_view s) const {
  uint64_t h = kHashSeed;
  for (char c : s) h = HashByte(h, static_cast<uint8_t>(AsciiLower(c)));
  return static_cast<size_t>(h);
}

namespace {

// Code points of the bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<uint8_t> Cp1252ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  // The position in the table gives the byte: 0x20AC is entry 0 and gives 0x80, 0x0081 is entry 1
  // and gives 0x81. The code point 0x0080 is in no entry, so it has no byte.
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (char ch : cp1252) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80)
      out.push_back(ch);
    else if (b < 0xA0)
      AppendUtf8(out, kHigh[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<Utf8Char> c = DecodeUtf8(utf8, i);
    if (!c) return std::nullopt;
    const auto byte = Cp1252ByteOf(c->code);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
    i += c->length;
  }
  return out;
}

namespace {

// A control character c (below 0x100) as messages show it: \xHH.
void AppendEscaped(std::string& out, uint8_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

}  // namespace

std::string ShownName(std::string_view cp1252) {
  std::string plain;
  plain.reserve(cp1252.size());
  for (char ch : cp1252) {
    const auto b = static_cast<uint8_t>(ch);
    // In Windows-1252 only 0x00..0x1F, 0x7F and the five undefined bytes of 0x80..0x9F
    // (which convert to C1 controls) are control characters.
    const bool control = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (control)
      AppendEscaped(plain, b);
    else
      plain.push_back(ch);
  }
  return Cp1252ToUtf8(plain);
}

std::string ShownPath(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // Bytes that form no character are kept as they are, like every other part of the path.
    const std::optional<Utf8Char> c = DecodeUtf8(utf8, i);
    const size_t length = c ? c->length : 1;
    if (c && (c->code < 0x20 || (c->code >= 0x7F && c->code <= 0x9F)))
      AppendEscaped(shown, static_cast<uint8_t>(c->code));
    else
      shown.append(utf8.substr(i, length));
    i += length;
  }
  return shown;
}

namespace {

char32_t FoldCodePoint(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  // 0xD7 is the multiplication sign; adding 0x20 would turn it into the division sign 0xF7.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  switch (cp) {
    case 0x0160:  // S with caron
    case 0x0152:  // OE
    case 0x017D:  // Z with caron
      return cp + 1;
    case 0x0178:  // Y with diaeresis
      // The small letter lies in the Latin-1 range, not next to the capital as with the three
      // letters above.
      return 0xFF;
    default:
      return cp;
  }
}

}  // namespace

std::string FoldFileNameCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<Utf8Char> c = DecodeUtf8(utf8, i);
    if (!c) {
      out.push_back(utf8[i++]);
      continue;
    }
    const char32_t folded = FoldCodePoint(c->code);
    if (folded == c->code)
      out.append(utf8.substr(i, c->length));
    else
      AppendUtf8(out, folded);
    i += c->length;
  }
  return out;
}

}  // namespace nahtstein
