/*
 * Passes on what Utf8ToCp1252 returns and adds only the warning naming the label, so a caller can
 * stop on none without reporting anything itself.
 */
#include "pages/field_text.h"

#include <fmt/format.h>

#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

std::optional<std::string> TypedFieldText(std::string_view utf8, std::string_view label, Messages& messages) {
  std::optional<std::string> cp1252 = Utf8ToCp1252(utf8);
  if (!cp1252)
    messages.Warn(fmt::format("Das Feld „{}“ enthält ein Zeichen, das Windows-1252 nicht darstellen kann.\n", label));
  return cp1252;
}

}  // namespace nahtstein
