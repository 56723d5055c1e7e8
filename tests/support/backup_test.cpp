#include "support/backup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace nahtstein {
namespace {

// The stamps stand in the backup records that undo compares with the files, so their
// values must stay as they are: little-endian words, then the last bytes one by one.
TEST(ContentStamp, KeepsItsValues) {
  std::vector<uint8_t> upTo13(13);
  for (size_t i = 0; i < upTo13.size(); ++i) upTo13[i] = static_cast<uint8_t>(i);
  const std::string text = "Nahtstein-Sicherung 1\n";
  const struct {
    std::vector<uint8_t> bytes;
    uint64_t hash;
  } cases[] = {
      {{}, 0xcbf29ce484222325ull},
      {{'A'}, 0xaf63fc4c860222ecull},
      {std::vector<uint8_t>(upTo13.begin(), upTo13.begin() + 8), 0x2ad88ad5f50633dcull},
      {upTo13, 0xb25778f8489fe130ull},
      {std::vector<uint8_t>(text.begin(), text.end()), 0x913f574088f7ff91ull},
  };
  for (const auto& c : cases) {
    const ContentStamp s = StampOfBytes(c.bytes);
    EXPECT_EQ(s.size, c.bytes.size());
    EXPECT_EQ(s.hash, c.hash) << c.bytes.size();
  }
}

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
