// Number rules of the pages and files. Parsing and formatting never depend on the
// process locale: a German locale must not turn "1.5" into 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

// A C decimal number, as atof reads one in the C locale: leading white space, optional
// sign, decimal digits with an optional decimal point, an optional exponent; reading stops
// at the first character that does not fit ("1,5" reads as 1, "0x10" as 0). Only decimal
// forms count: "inf", "nan" and hexadecimal texts read as 0. A text that does not start
// with a number reads as 0; a decimal number beyond the range of double reads as
// infinity, as strtod gives it.
double ParseCDouble(std::string_view text);

// Like atoi in the C locale: leading white space, optional sign, decimal digits up to
// the first other character; no digits give 0. Values beyond int32 saturate.
int32_t ParseCInt(std::string_view text);

// Converts to int32, truncating toward zero; values beyond the range saturate and NaN
// gives 0, so no conversion is undefined behaviour.
int32_t SaturatingTruncToInt32(double v);

// The integer nearest to v, halves away from zero (2.5 -> 3, -2.5 -> -3, -0.5 -> -1);
// saturates instead of overflowing.
int32_t RoundHalfAway(double v);

// Numbers as a user types them into a page field or gives them as an option value: blanks
// around the number, an optional sign, decimal digits with at most one decimal separator,
// which may be a point or a comma ("1.5" and "1,5" both mean 1.5), and an optional exponent
// ("2e3", "1,5E-2"). Everything else is no number: an empty or blank text, letters or a
// unit ("vierzig", "1.5m"), digit grouping or a second separator ("1.000,5", "1,5,3"),
// "inf", "nan" and hexadecimal forms. The page decides what an empty field means.

// The text is a number in this form, whatever its size.
bool IsTypedNumber(std::string_view text);

// The number, correctly rounded to double; none when the text is no number or the number
// lies beyond the range of double.
std::optional<double> ReadTypedNumber(std::string_view text);

// A length or coordinate typed in metres, as layout units: the exact decimal value x 100
// rounded to the nearest unit, halves away from zero ("0,29" -> 29, "0.005" -> 1, "-0,005"
// -> -1). None when the text is no number or the units lie beyond int32.
std::optional<int32_t> TypedMetresToUnits(std::string_view text);

// A whole number: blanks around it, an optional sign, decimal digits and nothing else
// ("+3", " 12 "); none for any other text and beyond int32.
std::optional<int32_t> ReadTypedWholeNumber(std::string_view text);

// a + b as the format's 32-bit integers add: wrapping around, without signed overflow.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// a - b the same way.
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// The point halfway between two coordinates: RoundHalfAway((a + b) * 0.5), the sum formed
// as the format's 32-bit integers add.
inline int32_t WrapHalfway(int32_t a, int32_t b) { return RoundHalfAway(WrapAdd(a, b) * 0.5); }

// printf-style fixed formatting in the C locale, e.g. FormatFixed(1.5, 2) == "1.50".
std::string FormatFixed(double v, int decimals);
// Units of 1 cm as metres with two decimals and a decimal comma, as the messages show
// them: MetresWithComma(-150) == "-1,50".
std::string MetresWithComma(double units);

}  // namespace nahtstein
