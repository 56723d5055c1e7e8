#include "support/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace nahtstein {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Utf8Test, DecodesEachWellFormedLengthAtItsBoundaries) {
  struct Case {
    std::string bytes;
    char32_t code;
  };
  const Case cases[] = {
      {Bytes({0x00}), 0},
      {Bytes({0x7F}), 0x7F},
      {Bytes({0xC2, 0x80}), 0x80},
      {Bytes({0xDF, 0xBF}), 0x7FF},
      {Bytes({0xE0, 0xA0, 0x80}), 0x800},
      {Bytes({0xED, 0x9F, 0xBF}), 0xD7FF},
      {Bytes({0xEE, 0x80, 0x80}), 0xE000},
      {Bytes({0xEF, 0xBF, 0xBF}), 0xFFFF},
      {Bytes({0xF0, 0x90, 0x80, 0x80}), 0x10000},
      {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), 0x10FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.code));
    const auto d = DecodeUtf8(c.bytes + "x", 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->code, c.code);
    EXPECT_EQ(d->length, c.bytes.size());
    std::string encoded;
    AppendUtf8(encoded, c.code);
    EXPECT_EQ(encoded, c.bytes);
    EXPECT_TRUE(IsValidUtf8(c.bytes));
  }
}

TEST(Utf8Test, RefusesIllFormedSequences) {
  const std::string cases[] = {
      Bytes({0x80}),                    // continuation byte without a lead
      Bytes({0xC0, 0x80}),              // overlong NUL
      Bytes({0xC1, 0xBF}),              // overlong 0x7F
      Bytes({0xE0, 0x9F, 0xBF}),        // overlong 0x7FF
      Bytes({0xF0, 0x8F, 0xBF, 0xBF}),  // overlong 0xFFFF
      Bytes({0xED, 0xA0, 0x80}),        // surrogate D800
      Bytes({0xED, 0xBF, 0xBF}),        // surrogate DFFF
      Bytes({0xF4, 0x90, 0x80, 0x80}),  // above 10FFFF
      Bytes({0xF5, 0x80, 0x80, 0x80}),
      Bytes({0xFF}),
      Bytes({0xC3}),  // cut off
      Bytes({0xE2, 0x82}),
      Bytes({0xC3, 0x41}),
  };
  for (const std::string& c : cases) {
    EXPECT_EQ(DecodeUtf8(c, 0), std::nullopt) << testing::PrintToString(c);
    EXPECT_FALSE(IsValidUtf8("ok " + c)) << testing::PrintToString(c);
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("Geb\xC3\xA4ude \xE2\x82\xAC"));
  EXPECT_FALSE(HasNonAscii("Haus;\t1"));
  EXPECT_TRUE(HasNonAscii("Geb\xE4ude"));
  // What cannot be encoded becomes U+FFFD.
  for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    AppendUtf8(out, c);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
  }
}

TEST(Utf8Test, Utf16RoundTripsAndReplacesWhatIsIllFormed) {
  const std::string text =
      "Gr\xC3\xB6\xC3\x9F"
      "e \xE2\x82\xAC \xF0\x9F\x9A\x82";  // "Größe € 🚂"
  const std::u16string wide = u"Gr\u00f6\u00dfe \u20ac \U0001F682";
  EXPECT_EQ(Utf16FromUtf8(text), wide);
  EXPECT_EQ(Utf8FromUtf16(wide), text);
  // Unpaired surrogates give U+FFFD, as the Windows conversion does.
  EXPECT_EQ(Utf8FromUtf16(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // One U+FFFD per maximal ill-formed part: a cut three-byte sequence is one, a stray
  // continuation byte another.
  EXPECT_EQ(Utf16FromUtf8("a" + Bytes({0xE2, 0x82}) + "b" + Bytes({0x80, 0x80}) + Bytes({0xF0, 0x90})),
            (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD, 0xFFFD, 0xFFFD}));
#ifdef _WIN32
  EXPECT_EQ(WideFromUtf8(text), L"Gr\u00f6\u00dfe \u20ac \U0001F682");
  EXPECT_EQ(Utf8FromWide(L"Gr\u00f6\u00dfe \u20ac \U0001F682"), text);
#endif
}

// Every well-formed text survives UTF-16 and back, and the decoder steps through it
// exactly as the encoder wrote it.
TEST(Utf8Test, RandomTextsRoundTrip) {
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> code(0, 0x10FFFF);
  for (int round = 0; round < 500; ++round) {
    std::vector<char32_t> codes;
    std::string text;
    for (int k = 0; k < 20; ++k) {
      char32_t c = code(random);
      if (c >= 0xD800 && c <= 0xDFFF) c = 0x41;
      if (k % 3 == 0) c &= 0x7FF;  // short forms too
      codes.push_back(c);
      AppendUtf8(text, c);
    }
    ASSERT_TRUE(IsValidUtf8(text));
    std::vector<char32_t> decoded;
    for (size_t i = 0; i < text.size();) {
      const auto d = DecodeUtf8(text, i);
      ASSERT_TRUE(d);
      decoded.push_back(d->code);
      i += d->length;
    }
    EXPECT_EQ(decoded, codes);
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(text)), text);
  }
}

}  // namespace
}  // namespace nahtstein
