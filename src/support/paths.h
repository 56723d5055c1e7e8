// File-name helpers for Windows names stored in layouts and host files. Only the
// backslash separates directories here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nahtstein {

// File name without directory and extension: BaseName("C:\\a.b\\Zug") == "Zug",
// BaseName("C:\\Modelle\\Haus.alt.mod") == "Haus.alt".
std::string BaseName(std::string_view path);
// Extension of the file-name part without the dot, "" if none: "Lok.DLL" -> "DLL",
// "C:\\x.y\\datei" -> "".
std::string ExtensionOf(std::string_view path);
// The whole path with the extension of its file-name part removed.
std::string StripExtension(std::string_view path);
// The part after the last backslash, or the whole text.
std::string_view FileNamePart(std::string_view path);
std::string FileNameCopy(std::string_view path);

// A path as typed or pasted: without the pair of double quotes around it that Explorer's
// "Als Pfad kopieren" adds ("\"C:\\Anlagen\\Große Anlage.anl\""), blanks outside them
// included. Any other text stays as it is; no file name holds a double quote.
std::string UnquotedPath(std::string_view text);

// File paths given as text (arguments, fields, UBEK_DIR) are UTF-8. These two convert
// between such text and a file-system path; on Windows a plain std::string would be taken
// byte for byte and every name with an umlaut would be wrong.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace nahtstein
