/*
 * Checks both outcomes of Expected, with a move-only value and with void: two small functions
 * return success or failure on request, and the test reads back the value or the error.
 */
#include "support/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace nahtstein {
namespace {

Expected<std::unique_ptr<int>, std::string> Parsed(bool ok) {
  if (!ok) return Unexpected(std::string("kaputt"));
  return std::make_unique<int>(7);
}

Expected<void, int> Checked(bool ok) {
  if (!ok) return Unexpected(3);
  // With void there is no value to give; the empty braces mean success.
  return {};
}

TEST(Expected, HoldsTheValueOrWhatFailed) {
  auto good = Parsed(true);
  ASSERT_TRUE(good);
  EXPECT_EQ(**good, 7);
  // A value that can only be moved comes out by moving.
  std::unique_ptr<int> taken = *std::move(good);
  EXPECT_EQ(*taken, 7);

  const auto bad = Parsed(false);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "kaputt");

  EXPECT_TRUE(Checked(true));
  const auto failed = Checked(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), 3);
}

}  // namespace
}  // namespace nahtstein
