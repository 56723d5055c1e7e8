#include "support/backup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace nahtstein {
namespace {

// The stamp of a file must not depend on the pieces it was read or written in.
TEST(ContentStamper, AnyPiecesGiveTheStampOfTheWhole) {
  std::mt19937 rng(17);
  for (size_t size : {0u, 1u, 7u, 8u, 9u, 100u, 4099u}) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    for (int round = 0; round < 20; ++round) {
      ContentStamper stamper;
      for (size_t at = 0; at < size;) {
        const size_t n = std::min<size_t>(size - at, rng() % 13);
        stamper.Add(bytes.data() + at, n);
        at += n;
      }
      ASSERT_EQ(stamper.Stamp(), StampOfBytes(bytes)) << size << " " << round;
    }
  }
}

}  // namespace
}  // namespace nahtstein
