// UTF-8, the program's text outside the layout: the one decoder and encoder, and the
// conversion to and from UTF-16, the wide text of the Windows API.
//
// A well-formed sequence is the shortest form of a Unicode scalar value (U+0000..U+10FFFF
// without the surrogates U+D800..U+DFFF); anything else (a stray continuation byte, a cut
// sequence, an overlong form, an encoded surrogate, a lead byte F5..FF) is ill-formed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Char {
  char32_t code = 0;
  size_t length = 0;  // bytes, 1..4
};

// The character whose sequence starts at text[pos]; none when the bytes there do not form a
// well-formed sequence. REQUIRES: pos < text.size().
std::optional<Utf8Char> DecodeUtf8(std::string_view text, size_t pos);

// Appends the UTF-8 form of c. A surrogate or a value above U+10FFFF is appended as
// U+FFFD, so that the result is always well-formed.
void AppendUtf8(std::string& out, char32_t c);

// True when the whole text is well-formed UTF-8 (the empty text too).
bool IsValidUtf8(std::string_view text);
// True when text holds a byte above 0x7F.
bool HasNonAscii(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, as the Windows conversion gives it.
std::string Utf8FromUtf16(std::u16string_view utf16);
// UTF-8 to UTF-16; each maximal ill-formed part becomes one U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);

#ifdef _WIN32
// The same for the wide text of the Windows API (wchar_t is a UTF-16 unit there).
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);
#endif

}  // namespace nahtstein
