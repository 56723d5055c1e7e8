// What the command needs of the system it runs on: its arguments as UTF-8 text, and a
// console that shows UTF-8. On Windows the arguments come from the wide command line (the
// C runtime's char arguments are in the ANSI code page and lose every other character);
// elsewhere they are taken as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nahtstein::cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Windows: standard output and error that are a console window are written with
// WriteConsoleW, so that the console shows every character whatever its code page;
// redirected output (a file, a pipe) stays UTF-8 bytes with CR LF line ends as the C
// runtime writes them. All output written until the program ends reaches the console.
void UseUtf8Console();

// The length of the longest start of bytes that does not end inside a UTF-8 sequence:
// what can be converted now, while the rest waits for the bytes that complete it.
size_t CompleteUtf8Prefix(std::string_view bytes);

}  // namespace nahtstein::cli
