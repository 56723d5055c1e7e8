// Number rules of the pages and files. Parsing and formatting never depend on the
// process locale: a German locale must not turn "1.5" into 1.
#pragma once

#include <cstdint>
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

// A length or coordinate typed in metres, as layout units: ParseCDouble x 100 in double
// precision, truncated toward zero ("0.29" -> 28, "1,5" -> 100, "-0.5" -> -50).
int32_t MetresTextToUnits(std::string_view text);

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
