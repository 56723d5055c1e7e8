/*
 * Converts typed field text and reads numbers from it, warning under the field's label when the
 * text cannot be used. The three readers share one course: clear the result, accept an empty text,
 * try the parser, and otherwise let Refuse build the warning from NumberFieldProblem and
 * NumberFieldMessage. True can therefore come without a value, and callers must test the optional.
 */
#include "pages/field_text.h"

#include <fmt/format.h>

#include "support/messages.h"
#include "support/numbers.h"
#include "support/text.h"

namespace nahtstein {

std::optional<std::string> TypedFieldText(std::string_view utf8, std::string_view label, Messages& messages) {
  std::optional<std::string> cp1252 = Utf8ToCp1252(utf8);
  if (!cp1252)
    messages.Warn(fmt::format("Das Feld „{}“ enthält ein Zeichen, das Windows-1252 nicht darstellen kann.\n", label));
  return cp1252;
}

std::optional<std::string> NumberFieldProblem(std::string_view text, NumberField kind) {
  constexpr std::string_view kTooLarge = "die Zahl ist zu groß für eine Anlage.";
  switch (kind) {
    case NumberField::kMetres:
      // Conversion comes first; only after it fails does IsTypedNumber separate a number out of
      // range, such as 99999999, from text such as "vierzig". The limit is 2147483647 hundredths
      // of a metre.
      if (TypedMetresToUnits(text)) return std::nullopt;
      // The layout's 32-bit fields end at 21474836,47 m.
      if (IsTypedNumber(text)) return "die Zahl ist zu groß für eine Anlage (höchstens 21474836,47 m).";
      return "bitte eine Zahl in Metern eingeben.";
    case NumberField::kDegrees:
    case NumberField::kPercent:
      if (ReadTypedNumber(text)) return std::nullopt;
      if (IsTypedNumber(text)) return std::string(kTooLarge);
      return kind == NumberField::kDegrees ? "bitte eine Zahl in Grad eingeben."
                                           : "bitte eine Zahl in Prozent eingeben.";
    case NumberField::kWhole:
      if (ReadTypedWholeNumber(text)) return std::nullopt;
      // Only a number without separator or exponent is called too large: "99999999999" is, while
      // "2,5" is asked to be whole.
      if (IsTypedNumber(text) && text.find_first_of(".,eE") == std::string_view::npos) return std::string(kTooLarge);
      return "bitte eine ganze Zahl eingeben.";
  }
  return std::nullopt;
}

std::string NumberFieldMessage(std::string_view label, std::string_view text, std::string_view problem) {
  return fmt::format("Das Feld „{}“ enthält „{}“: {}", label, ShownName(text), problem);
}

namespace {

// Returns false in every case so that readers can end with "value || Refuse(...)".
bool Refuse(std::string_view text, std::string_view label, NumberField kind, Messages& messages) {
  messages.Warn(NumberFieldMessage(label, text, NumberFieldProblem(text, kind).value_or("")));
  return false;
}

}  // namespace

bool ReadMetresField(std::string_view text, std::string_view label, std::optional<int32_t>& units, Messages& messages) {
  // Clearing first keeps an old value from surviving an empty text.
  units.reset();
  if (text.empty()) return true;
  units = TypedMetresToUnits(text);
  return units || Refuse(text, label, NumberField::kMetres, messages);
}

// The kind only words the warning; it does not steer the parsing or convert units.
bool ReadNumberField(std::string_view text, std::string_view label, NumberField kind, std::optional<double>& value,
                     Messages& messages) {
  value.reset();
  if (text.empty()) return true;
  value = ReadTypedNumber(text);
  return value || Refuse(text, label, kind, messages);
}

bool ReadWholeField(std::string_view text, std::string_view label, std::optional<int32_t>& value, Messages& messages) {
  value.reset();
  if (text.empty()) return true;
  value = ReadTypedWholeNumber(text);
  return value || Refuse(text, label, NumberField::kWhole, messages);
}

}  // namespace nahtstein
