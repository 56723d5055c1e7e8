// A page's edit text as the page fields hold it (the window gives UTF-8, the fields and the
// layout hold Windows-1252), and the page fields that hold numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

class Messages;

// The text typed into the field under label, as Windows-1252; none after a warning naming
// the label when the text holds a character that Windows-1252 cannot represent.
std::optional<std::string> TypedFieldText(std::string_view utf8, std::string_view label, Messages& messages);

// What a number field holds (support/numbers.h says how a number is typed).
enum class NumberField : uint8_t {
  kMetres,   // a length, coordinate or height, to layout units
  kDegrees,  // a heading
  kPercent,  // a gradient
  kWhole,    // an element or style number
};

// Why text is no value of its kind, as the end of a sentence ("bitte eine Zahl in Metern
// eingeben."); none when it is one. An empty text is none of them: each page says what an
// empty field means.
std::optional<std::string> NumberFieldProblem(std::string_view text, NumberField kind);

// The warning for such a field: "Das Feld „X“ enthält „vierzig“: bitte eine Zahl in
// Metern eingeben." (label without its colon, text as the field holds it, Windows-1252).
std::string NumberFieldMessage(std::string_view label, std::string_view text, std::string_view problem);

// Reading a number field: none for an empty text, the value otherwise; false after the
// warning naming the field for a text that is no value of its kind.
bool ReadMetresField(std::string_view text, std::string_view label, std::optional<int32_t>& units, Messages& messages);
bool ReadNumberField(std::string_view text, std::string_view label, NumberField kind, std::optional<double>& value,
                     Messages& messages);
bool ReadWholeField(std::string_view text, std::string_view label, std::optional<int32_t>& value, Messages& messages);

}  // namespace nahtstein
