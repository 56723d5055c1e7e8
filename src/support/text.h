// Text rules of the layout world: names are Windows-1252 bytes compared ignoring the
// case of the ASCII letters only; conversion to and from UTF-8 happens at the edges.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

char AsciiLower(char c);
std::string AsciiLowerCopy(std::string_view s);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix);
// Hash that agrees with EqualsIgnoreAsciiCase (for unordered containers of names).
struct AsciiCaseInsensitiveHash {
  size_t operator()(std::string_view s) const;
};
struct AsciiCaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreAsciiCase(a, b); }
};

// Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves undefined
// (81 8D 8F 90 9D) map to the C1 control characters of the same number, so that every
// byte string converts and converts back unchanged.
std::string Cp1252ToUtf8(std::string_view cp1252);
// UTF-8 to Windows-1252; none when the text is not valid UTF-8 or holds a character
// that Windows-1252 cannot represent.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

}  // namespace nahtstein
