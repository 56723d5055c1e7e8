#include "support/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace nahtstein {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Serves as input only: NaN is unequal to itself, so EXPECT_EQ could not match it as an expected
// value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The halves tell this rule from rounding to even, which would give 2 for 2.5 and 0 for -0.5. At
// the upper bound 2147483647.4 still rounds to a value that fits, while 2147483647.6 would become
// 2^31 and has to clamp.
TEST(NumbersTest, RoundHalfAwayFromZero) {
  const std::pair<double, int32_t> cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {0.0, 0},
      {-0.0, 0},
      {0.49, 0},
      {-0.49, 0},
      {-0.5, -1},
      {0.5, 1},
      {1.4999999, 1},
      {-1.5000001, -2},
      {2147483647.4, kMax},
      {-2147483648.4, kMin},
      // Beyond the range and NaN saturate instead of being undefined.
      {2147483647.6, kMax},
      {1e300, kMax},
      {kInf, kMax},
      {-1e300, kMin},
      {-kInf, kMin},
      {kNaN, 0},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(RoundHalfAway(v), expected) << v;
}

// 2147483647.9 fits once its fraction is dropped, whereas 1e10 has to clamp. The last row makes
// sure that the neighbour of the lower bound is not pulled down to it.
TEST(NumbersTest, SaturatingTruncation) {
  const std::pair<double, int32_t> cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {2147483647.9, kMax},
      {-2147483648.9, kMin},
      {1e10, kMax},
      {-1e10, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {kNaN, 0},
      {-2147483647.0, -2147483647},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(SaturatingTruncToInt32(v), expected) << v;
}

TEST(NumbersTest, ParseCDoubleReadsLikeAtof) {
  const std::pair<const char*, double> cases[] = {
      {"1.5", 1.5},
      {"1,5", 1.0},
      {"abc", 0.0},
      {"", 0.0},
      {"  +2e1", 20.0},
      {"-0.5", -0.5},
      {"\t\n 3", 3},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1.5abc", 1.5},
      {"+-1", 0.0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"12 34", 12.0},
      {"1e+5x", 1e5},
      // Only C decimal numbers: hexadecimal, "inf" and "nan" stop at their first letter.
      {"0x10", 0.0},
      {"0X1p3", 0.0},
      {"inf", 0.0},
      {"-INF", 0.0},
      {"infinity", 0.0},
      {"nan", 0.0},
      {"NAN(1)", 0.0},
      {"-.e5", 0.0},
      {".", 0.0},
      {"1.e2", 100.0},
  };
  // The comparison is exact, and infinity equals itself. The sign of a zero goes unchecked,
  // because -0.0 == 0.0.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseCDouble(text), expected) << '"' << text << '"';
  // Reading stops at the end of the view, not at a terminator behind it.
  EXPECT_EQ(ParseCDouble(std::string_view("12345", 2)), 12.0);
}

// A sign counts only directly before a digit, so "- 5" gives 0, and a leading zero does not switch
// to octal. Values too large for 32 bits clamp to the nearer bound.
TEST(NumbersTest, ParseCIntReadsLikeAtoi) {
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12},
      {" -7x", -7},
      {"+3", 3},
      {"abc", 0},
      {"", 0},
      {"1.9", 1},
      {"- 5", 0},
      {"0x10", 0},
      {"007", 7},
      {"99999999999", kMax},
      {"-99999999999", kMin},
      {"-2147483648", kMin},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseCInt(text), expected) << '"' << text << '"';
  EXPECT_EQ(ParseCInt(std::string_view("12345", 3)), 123);
}

// Typed numbers: a point and a comma both separate the decimals; anything that is not one
// number as a whole is none, never a number read as far as it goes.
TEST(TypedNumbers, WhatCountsAsANumber) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1.5", 1.5},
      {"1,5", 1.5},
      {" +2e0 ", 2.0},
      {"-0,5", -0.5},
      {",5", 0.5},
      {"5.", 5.0},
      {"1,5E-2", 0.015},
      {"\t3\n", 3.0},
      {"1e-400", 0.0},  // below every double: nothing
      {"", std::nullopt},
      {" ", std::nullopt},
      {"vierzig", std::nullopt},
      {"1.5m", std::nullopt},
      {"zwei", std::nullopt},
      {"1.000,5", std::nullopt},  // grouping is not read
      {"1,5,3", std::nullopt},
      {"1 5", std::nullopt},
      {"+-1", std::nullopt},
      {"+ 1", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1e5x", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},  // beyond every double
      {"1e999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ReadTypedNumber(text), expected) << '"' << text << '"';
    if (expected) {
      EXPECT_TRUE(IsTypedNumber(text)) << text;
    }
  }
  // Numbers in form, only too large.
  EXPECT_TRUE(IsTypedNumber("1e400"));
  EXPECT_TRUE(IsTypedNumber("-1,5e999999999999999999"));
  EXPECT_FALSE(IsTypedNumber("1.5m"));
}

TEST(TypedNumbers, MetresBecomeTheNearestUnit) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"0,29", 29},  // the product in double is 28.999..., truncation gave 28
      {"2,01", 201},
      {"-0.29", -29},
      {"1,5", 150},
      {"0,005", 1},  // a typed half unit is a half, rounded away from zero
      {"-0,005", -1},
      {"0,0049999", 0},
      {"0,00500001", 1},
      {" +2e0 ", 200},
      {"-1.25e1", -1250},
      {"12e-2", 12},
      {"0e99", 0},
      {"21474836,47", kMax},
      {"21474836,474", kMax},
      {"21474836,475", std::nullopt},  // rounds beyond int32
      {"-21474836,48", kMin},
      {"-21474836,49", std::nullopt},
      {"1e30", std::nullopt},
      {"", std::nullopt},
      {"vierzig", std::nullopt},
      {"1,5,3", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TypedMetresToUnits(text), expected) << '"' << text << '"';

  // Every value with two decimals from -10 to 10 m gives exactly its hundredths, with a
  // point or with a comma.
  for (int units = -1000; units <= 1000; ++units) {
    const std::string text =
        fmt::format("{}{}.{:02}", units < 0 ? "-" : "", std::abs(units) / 100, std::abs(units) % 100);
    ASSERT_EQ(TypedMetresToUnits(text), units) << text;
    std::string comma = text;
    comma[comma.find('.')] = ',';
    ASSERT_EQ(TypedMetresToUnits(comma), units) << comma;
  }
}

TEST(TypedNumbers, WholeNumbers) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"7", 7},
      {" +3 ", 3},
      {"-12", -12},
      {"007", 7},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"1e2", std::nullopt},
      {"zwei", std::nullopt},
      {"3 4", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ReadTypedWholeNumber(text), expected) << '"' << text << '"';
}

TEST(NumbersTest, FormatFixed) {
  EXPECT_EQ(FormatFixed(1.5, 2), "1.50");
  EXPECT_EQ(FormatFixed(-3.14159, 3), "-3.142");
  EXPECT_EQ(FormatFixed(2.675, 2), "2.67");  // 2.675 lies just below in binary
  EXPECT_EQ(FormatFixed(7.0, 0), "7");
  EXPECT_EQ(FormatFixed(1000000.123, 2), "1000000.12");
  EXPECT_EQ(FormatFixed(0.1, 1), "0.1");
}

// Qt sets the process locale from the environment; a German one must change nothing.
class CommaLocale {
 public:
#ifdef _WIN32
  // The C++ library on Windows names no locale but "C"; the C runtime's German one is enough.
  CommaLocale() : ok_(std::setlocale(LC_ALL, "German_Germany.1252") != nullptr) {}
#else
  // std::locale throws for a name the system does not know, so it is built only after setlocale
  // has accepted the same name.
  CommaLocale() : ok_(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
    if (ok_) std::locale::global(std::locale("de_DE.UTF-8"));
  }
#endif
  // Runs also when a failed assertion leaves the test early, so later tests in this process start
  // from the "C" locale.
  ~CommaLocale() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

TEST(NumbersTest, IndependentOfACommaDecimalLocale) {
  CommaLocale german;
  if (!german.ok())
    FAIL() << "the de_DE.UTF-8 locale is missing; generate it (locale-gen de_DE.UTF-8) to run this test";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(ParseCDouble("1.5"), 1.5);
  EXPECT_EQ(ParseCDouble("1,5"), 1.0);
  EXPECT_EQ(ReadTypedNumber("1.5"), 1.5);
  EXPECT_EQ(ReadTypedNumber("1,5"), 1.5);
  EXPECT_EQ(TypedMetresToUnits("0.29"), 29);
  EXPECT_EQ(TypedMetresToUnits("-1,25e1"), -1250);
  EXPECT_EQ(ParseCInt("1.000"), 1);
  EXPECT_EQ(FormatFixed(1.5, 2), "1.50");
  EXPECT_EQ(FormatFixed(-1234.5678, 3), "-1234.568");
}

}  // namespace
}  // namespace nahtstein
