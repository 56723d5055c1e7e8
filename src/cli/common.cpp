#include <fmt/format.h>

#include "cli/commands.h"
#include "support/text.h"

namespace nahtstein::cli {

std::string ArgToCp1252(const std::string& utf8, const std::string& optionName) {
  auto converted = Utf8ToCp1252(utf8);
  if (!converted)
    throw UsageError{
        fmt::format("{}: \"{}\" enthält Zeichen, die eine UBEK-Anlage nicht speichern kann "
                    "(nur Windows-1252).",
                    optionName, utf8)};
  return *converted;
}

void AddLayoutArgument(CLI::App& sub, CliContext& ctx) {
  sub.add_option("ANLAGE", ctx.state.currentLayoutPath, "die Anlage (.anl), die bearbeitet wird")->required();
}

}  // namespace nahtstein::cli
