#include "pages/gui_arguments.h"

#include <string_view>

namespace nahtstein {

namespace {
constexpr std::string_view kUbekDirOption = "--ubek-dir";
}

GuiArguments ParseGuiArguments(const std::vector<std::string>& args) {
  GuiArguments result;
  size_t next = 0;
  if (!args.empty()) {
    const std::string_view first = args[0];
    if (first == kUbekDirOption) {
      if (args.size() < 2) {
        result.error = "nahtstein-gui: --ubek-dir braucht ein Verzeichnis.\n";
        return result;
      }
      result.ubekDir = args[1];
      next = 2;
    } else if (first.starts_with(kUbekDirOption) && first.size() > kUbekDirOption.size() &&
               first[kUbekDirOption.size()] == '=') {
      result.ubekDir = std::string(first.substr(kUbekDirOption.size() + 1));
      next = 1;
    }
  }
  if (next < args.size()) result.layoutPath = args[next];
  return result;
}

}  // namespace nahtstein
