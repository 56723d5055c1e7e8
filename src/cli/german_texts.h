// The command-line parser in German: its help headings, the texts of its own options and
// its usage errors.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace nahtstein::cli {

// Gives app German help headings and error texts. Call it before any option or command
// is added: commands take the formatter, the help flag and the error text from app.
void UseGermanTexts(CLI::App& app);

// The parser's error as a German sentence (without the hint to --help).
std::string GermanParseError(const CLI::Error& e);

}  // namespace nahtstein::cli
