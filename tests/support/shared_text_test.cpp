/*
 * Checks a text type whose copies share one buffer, and a pool that hands out the same buffer for
 * equal texts until it is full. Sharing is shown by comparing data pointers, correctness by
 * comparing contents.
 */
#include "support/shared_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

TEST(SharedText, CopiesShareTheTextAndReplacingOneLeavesTheOthers) {
  SharedText a("Natur\\Baum");
  SharedText b = a;
  EXPECT_EQ(a.data(), b.data());
  b = std::string("Natur\\Busch");
  EXPECT_EQ(a, "Natur\\Baum");
  EXPECT_EQ(b, std::string_view("Natur\\Busch"));
  SharedText moved = std::move(a);
  EXPECT_EQ(moved, "Natur\\Baum");
  a = moved;  // a moved-from text takes a new one
  EXPECT_EQ(a, moved);

  // The explicit length keeps the NUL and the "b"; built from the bare literal, the string would
  // end after "a".
  const std::string withNul("a\0b", 3);
  const SharedText binary(withNul);
  EXPECT_EQ(binary.size(), 3u);
  EXPECT_EQ(binary, withNul);
  EXPECT_NE(binary, "a");

  SharedText empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_EQ(empty, SharedText(""));
  EXPECT_STREQ(SharedText("Gleis").c_str(), "Gleis");
  EXPECT_TRUE(SharedText("_Marker01").starts_with("_Marker"));
  EXPECT_LT(SharedText("Gleis"), SharedText("Weiche"));
}

TEST(TextPool, EqualTextsShareOneBlockUpToTheLimitAndAllStayRight) {
  std::vector<SharedText> kept;
  {
    TextPool pool;
    for (size_t i = 0; i < TextPool::kMaxTexts; ++i) kept.push_back(pool.Intern("Haus" + std::to_string(i)));
    // The pool is full by now, but a text it already holds must still be found.
    EXPECT_EQ(pool.Intern("Haus7").data(), kept[7].data());
    const SharedText beyond = pool.Intern("Turm");
    EXPECT_EQ(beyond, "Turm");
    // The first block is still held by beyond, so the second cannot reuse its address by chance.
    EXPECT_NE(pool.Intern("Turm").data(), beyond.data());  // past the limit: a block of its own
    EXPECT_TRUE(pool.Intern("").empty());
  }
  // The texts outlive the pool.
  for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], "Haus" + std::to_string(i));
}

}  // namespace
}  // namespace nahtstein
