// What the command needs of the system it runs on: its arguments as UTF-8 text, and a
// console that shows UTF-8. On Windows the arguments come from the wide command line (the
// C runtime's char arguments are in the ANSI code page and lose every other character);
// elsewhere they are taken as they are.
#pragma once

#include <string>
#include <vector>

namespace nahtstein::cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Windows: a console window shows the UTF-8 output (its code page is set for the life of
// the process and put back at exit); redirected output stays UTF-8 bytes unchanged.
void UseUtf8Console();

}  // namespace nahtstein::cli
