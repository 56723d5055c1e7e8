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

namespace {

// A typed number as its decimal digits and a power of ten: value = digits x 10^exponent.
struct TypedDecimal {
  bool negative = false;
  std::string digits;  // without leading zeros; empty for zero
  int64_t exponent = 0;
  // Where the first digit stands: value < 10^Magnitude() <= 10 x value.
  int64_t Magnitude() const { return exponent + static_cast<int64_t>(digits.size()); }
};

// A typed exponent beyond this is beyond every range anyway; the limit keeps the sums exact.
constexpr int64_t kExponentLimit = 1'000'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimmedCSpace(std::string_view s) {
  while (!s.empty() && IsCSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsCSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<TypedDecimal> ReadDecimal(std::string_view text) {
  bool negative;
  std::string_view s = SkipSpaceAndSign(TrimmedCSpace(text), negative);
  TypedDecimal d;
  d.negative = negative;
  size_t i = 0, mantissaDigits = 0;
  bool separator = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      ++mantissaDigits;
      if (separator) --d.exponent;
      if (c != '0' || !d.digits.empty()) d.digits.push_back(c);
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    int64_t e = 0;
    for (; i < s.size(); ++i) {
      if (!IsDigit(s[i])) return std::nullopt;
      e = std::min<int64_t>(e * 10 + (s[i] - '0'), kExponentLimit);
    }
    d.exponent += negativeExponent ? -e : e;
  }
  return d;
}

}  // namespace

bool IsTypedNumber(std::string_view text) { return ReadDecimal(text).has_value(); }

std::optional<double> ReadTypedNumber(std::string_view text) {
  const std::optional<TypedDecimal> d = ReadDecimal(text);
  if (!d) return std::nullopt;
  double value = 0.0;
  // Doubles end before 1e309 and below 1e-324.
  if (d->Magnitude() > 310) return std::nullopt;
  if (!d->digits.empty() && d->Magnitude() >= -330) {
    // std::from_chars rounds the decimal form correctly, without looking at the locale.
    const std::string form = fmt::format("{}e{}", d->digits, d->exponent);
    const auto r = std::from_chars(form.data(), form.data() + form.size(), value, std::chars_format::scientific);
    if (r.ec == std::errc::result_out_of_range) {
      if (d->Magnitude() > 0) return std::nullopt;
      value = 0.0;  // too small for a double
    } else if (r.ec != std::errc() || !std::isfinite(value)) {
      return std::nullopt;
    }
  }
  return d->negative ? -value : value;
}

std::optional<int32_t> TypedMetresToUnits(std::string_view text) {
  const std::optional<TypedDecimal> d = ReadDecimal(text);
  if (!d) return std::nullopt;
  if (d->digits.empty()) return 0;
  // Hundredths: the decimal point two places to the right, then rounded on the digits
  // themselves, so that a typed half unit ("0,005") is rounded as the half it is.
  const std::string& digits = d->digits;
  const int64_t whole = d->Magnitude() + 2;  // digits of the units before the point
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  if (whole > 10) return std::nullopt;  // 11 digits are beyond int32
  int64_t units = 0;
  for (int64_t k = 0; k < whole; ++k)
    units = units * 10 + (k < static_cast<int64_t>(digits.size()) ? digits[static_cast<size_t>(k)] - '0' : 0);
  if (whole >= 0 && whole < static_cast<int64_t>(digits.size()) && digits[static_cast<size_t>(whole)] >= '5') ++units;
  if (units > kLimit || (units == kLimit && !d->negative)) return std::nullopt;
  return static_cast<int32_t>(d->negative ? -units : units);
}

std::optional<int32_t> ReadTypedWholeNumber(std::string_view text) {
  bool negative;
  const std::string_view s = SkipSpaceAndSign(TrimmedCSpace(text), negative);
  if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
  int64_t v = 0;
  for (const char c : s) {
    v = v * 10 + (c - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::string FormatFixed(double v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

std::string MetresWithComma(double units) {
  std::string s = FormatFixed(units / 100.0, 2);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace nahtstein
