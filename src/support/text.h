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
// The order of AsciiLowerCopy(a) < AsciiLowerCopy(b), without making the copies.
bool LessIgnoreAsciiCase(std::string_view a, std::string_view b);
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

// A name from a file (Windows-1252 bytes) as it is shown in a message or on the terminal:
// UTF-8, with every control character (C0, DEL and the bytes that stand for C1 controls)
// written as \xHH, so that a name can neither steer a terminal nor break a message box.
// Every message that shows a name from a file formats it through this.
std::string ShownName(std::string_view cp1252);
// A file path (UTF-8) as it is shown in a message or on the terminal: its control
// characters (C0, DEL and the C1 controls U+0080..U+009F) written as \xHH, as ShownName
// writes them; everything else as it is. Every message that shows a path formats it
// through this.
std::string ShownPath(std::string_view utf8);

// A UTF-8 file name folded the way Windows file systems ignore letter case: the ASCII
// letters and the letters of Windows-1252 (\u00C0..\u00DE without \u00D7, \u0160,
// \u0152, \u017D, \u0178) become lower case. Bytes that are not valid UTF-8 stay as they
// are. Two names that differ only in letter case fold to the same text.
std::string FoldFileNameCase(std::string_view utf8);

}  // namespace nahtstein
