// A page's edit text as the page fields hold it: the window gives UTF-8, the fields and the
// layout hold Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

class Messages;

// The text typed into the field under label, as Windows-1252; none after a warning naming
// the label when the text holds a character that Windows-1252 cannot represent.
std::optional<std::string> TypedFieldText(std::string_view utf8, std::string_view label, Messages& messages);

}  // namespace nahtstein
