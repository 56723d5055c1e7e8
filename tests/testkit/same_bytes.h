// GoogleTest assertion for byte buffers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace nahtstein::test {

// Byte comparison that names the first differing offset instead of dumping both buffers.
inline ::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  const size_t n = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i)
    if (actual[i] != expected[i])
      return ::testing::AssertionFailure()
             << "first difference at offset " << i << ": " << int(actual[i]) << " instead of " << int(expected[i])
             << " (sizes " << actual.size() << " and " << expected.size() << ")";
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes differ: " << actual.size() << " instead of " << expected.size();
  return ::testing::AssertionSuccess();
}

}  // namespace nahtstein::test
