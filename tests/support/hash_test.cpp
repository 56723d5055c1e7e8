#include "support/hash.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace nahtstein {
namespace {

TEST(HashTest, BytesGiveTheFnv1aValues) {
  // The published test values of 64-bit FNV-1a.
  EXPECT_EQ(HashBytes(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(HashBytes("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(HashBytes("foobar"), 0x85944171f73967e8ull);
  // Continued in pieces, the same as at once.
  EXPECT_EQ(HashBytes("bar", HashBytes("foo")), HashBytes("foobar"));
  static_assert(HashBytes("a") == 0xaf63dc4c8601ec8cull);
}

TEST(HashTest, WordsSpreadOverTheLowBits) {
  // Positions on a grid differ in their high or low 32 bits only; a table takes the low
  // bits of the hash, which must still tell them apart.
  std::unordered_set<uint64_t> low;
  for (uint64_t x = 0; x < 64; ++x)
    for (uint64_t y = 0; y < 64; ++y) low.insert(HashWord(kHashSeed, (x << 32) | y) & 0xFFFFF);
  EXPECT_GT(low.size(), 4000u);
  EXPECT_NE(HashWord(HashWord(kHashSeed, 1), 2), HashWord(HashWord(kHashSeed, 2), 1));
}

}  // namespace
}  // namespace nahtstein
