#include "support/numbers.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

// Layout coordinates are rounded through 32-bit floats exactly as stored; a build that
// keeps intermediate results wider (the x87 unit of 32-bit x86 without -mfpmath=sse)
// writes other bytes than every other build.
static_assert(FLT_EVAL_METHOD == 0, "build with floats evaluated in their own precision (-msse2 -mfpmath=sse)");

namespace nahtstein {

namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips the leading white space and an optional sign that atof and atoi accept; returns
// the rest and whether the sign was a minus.
std::string_view SkipSpaceAndSign(std::string_view text, bool& negative) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return text.substr(i);
}

}  // namespace

double ParseCDouble(std::string_view text) {
  bool negative;
  const std::string_view rest = SkipSpaceAndSign(text, negative);
  // The longest decimal prefix: digits with an optional decimal point (at least one digit),
  // then an exponent only when digits follow its letter and sign.
  auto isDigit = [&](size_t k) { return k < rest.size() && rest[k] >= '0' && rest[k] <= '9'; };
  size_t k = 0, digits = 0;
  for (; isDigit(k); ++k) ++digits;
  if (k < rest.size() && rest[k] == '.')
    for (++k; isDigit(k); ++k) ++digits;
  if (digits == 0) return negative ? -0.0 : 0.0;
  if (k < rest.size() && (rest[k] == 'e' || rest[k] == 'E')) {
    size_t e = k + 1;
    if (e < rest.size() && (rest[e] == '+' || rest[e] == '-')) ++e;
    if (isDigit(e)) {
      for (k = e; isDigit(k);) ++k;
    }
  }
  const std::string_view number = rest.substr(0, k);
  double value = 0.0;
  // std::from_chars reads the decimal form without looking at the process locale.
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // strtod gives +-HUGE_VAL on overflow and 0 on underflow.
    const size_t exp = number.find_first_of("eE");
    const bool negExp = exp != std::string_view::npos && exp + 1 < number.size() && number[exp + 1] == '-';
    const bool nonzero = number.substr(0, exp).find_first_of("123456789") != std::string_view::npos;
    value = nonzero && !negExp ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

int32_t ParseCInt(std::string_view text) {
  bool negative;
  const std::string_view digits = SkipSpaceAndSign(text, negative);
  int64_t v = 0;
  for (size_t i = 0; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    v = v * 10 + (digits[i] - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) v = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t SaturatingTruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t RoundHalfAway(double v) { return SaturatingTruncToInt32(v > 0 ? v + 0.5 : v - 0.5); }

int32_t MetresTextToUnits(std::string_view text) { return SaturatingTruncToInt32(ParseCDouble(text) * 100.0); }

std::string FormatFixed(double v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

std::string MetresWithComma(double units) {
  std::string s = FormatFixed(units / 100.0, 2);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace nahtstein
