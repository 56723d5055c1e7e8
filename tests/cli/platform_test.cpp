// What the command writes to a console window: whole UTF-8 sequences only, the rest kept
// for the bytes that complete it.
#include "cli/platform.h"

#include <gtest/gtest.h>

namespace nahtstein::cli {
namespace {

TEST(ConsoleOutput, OnlyCompleteUtf8SequencesAreTaken) {
  struct Case {
    std::string bytes;
    size_t complete;
  };
  const Case cases[] = {
      {"", 0},
      {"Operation ausgef\xC3\xBChrt.\n", 23},
      {"ausgef\xC3", 6},            // the lead byte of "ü" waits for its second byte
      {"ausgef\xC3\xBC", 8},        // "ü" complete
      {"\xE2\x80", 0},              // two of the three bytes of "–"
      {"x\xE2\x80\x93", 4},         // "x–"
      {"\xF0\x9F\x98", 0},          // three of four bytes
      {"\xF0\x9F\x98\x80", 4},      // a character outside the BMP
      {"\x80\x80\x80\x80\x80", 5},  // stray continuation bytes: nothing to wait for
      {"a\xFF", 2},                 // not UTF-8 at all: taken as it is
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteUtf8Prefix(c.bytes), c.complete) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace nahtstein::cli
