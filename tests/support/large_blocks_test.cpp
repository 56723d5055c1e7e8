#include "support/large_blocks.h"

#include <cstdint>
#include <fstream>
#include <numeric>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

constexpr size_t kPerBlock = kLargeBlock / sizeof(uint64_t);

// Growing across the size where a list moves into a block of its own, copying, shrinking
// back and swapping keep every value.
TEST(RecordList, KeepsItsValuesWhereverItsStorageComesFrom) {
  RecordList<uint64_t> v;
  for (uint64_t i = 0; i < 3 * kPerBlock + 5; ++i) v.push_back(i * 7);
  if (kLargeBlocks) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % kLargeBlock, 0u);
  }
  RecordList<uint64_t> copy = v;
  ASSERT_EQ(copy.size(), v.size());
  for (size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(copy[i], i * 7) << i;

  copy.resize(10);
  copy.shrink_to_fit();
  RecordList<uint64_t> odd(kPerBlock + 1, 3);  // a block with a part of a large page
  odd.back() = 4;
  copy.swap(odd);
  EXPECT_EQ(copy.size(), kPerBlock + 1);
  EXPECT_EQ(std::accumulate(copy.begin(), copy.end(), uint64_t{0}), 3 * kPerBlock + 4);
  EXPECT_EQ(odd, (RecordList<uint64_t>{0, 7, 14, 21, 28, 35, 42, 49, 56, 63}));
}

#if defined(__linux__)
// The address space the process holds, in pages.
long MappedPages() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  return pages;
}

// A freed block gives back everything it took, also when its size is no whole number of
// large pages.
TEST(RecordList, GivesBackItsBlocks) {
  // The ordinary allocator of a sanitizer build keeps freed memory on purpose.
  if (!kLargeBlocks) GTEST_SKIP() << "large record lists use the ordinary allocator in this build";
  const long before = MappedPages();
  for (int round = 0; round < 200; ++round) {
    RecordList<uint64_t> v;
    v.reserve(16 * kPerBlock + static_cast<size_t>(round) * 1001);
    v.push_back(1);
  }
  EXPECT_LE(MappedPages() - before, 64);
}

// Pages of [begin, begin + bytes) that are in memory.
size_t ResidentPages(const void* begin, size_t bytes) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(begin) / page * page;
  const size_t pages = (reinterpret_cast<uintptr_t>(begin) + bytes - first + page - 1) / page;
  std::vector<unsigned char> in(pages);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(first), pages * page, in.data()), 0);
  size_t resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return resident;
}

// A list emptied from its end gives back the pages its records no longer use, keeps the
// rest, and fills its room again.
TEST(RecordList, ReleasesTheRoomPastItsRecords) {
  if (!kLargeBlocks) GTEST_SKIP() << "large record lists use the ordinary allocator in this build";
  RecordList<uint64_t> v;
  for (uint64_t i = 0; i < 3 * kPerBlock; ++i) v.push_back(i);
  const size_t room = v.capacity() * sizeof(uint64_t);
  const size_t kept = kPerBlock / 2 + 3;  // ends inside a page
  v.resize(kept);
  ReleaseUnused(v);
  const size_t keptBytes = kept * sizeof(uint64_t);
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(ResidentPages(v.data(), room), (keptBytes + page - 1) / page);
  for (size_t i = 0; i < kept; ++i) ASSERT_EQ(v[i], i) << i;
  EXPECT_EQ(v.capacity() * sizeof(uint64_t), room);
  v.resize(kPerBlock, 9);
  EXPECT_EQ(v[kept - 1], kept - 1);
  EXPECT_EQ(v[kept], 9u);
  EXPECT_EQ(v.back(), 9u);
}

// A list in small pages gets the pages of its next records at once, and nothing beyond.
TEST(RecordList, PreparesTheRoomOfItsNextRecords) {
  if (!kLargeBlocks) GTEST_SKIP() << "large record lists use the ordinary allocator in this build";
  RecordList<uint64_t> v;
  v.reserve(3 * kPerBlock);
  UseSmallPages(v);
  const size_t room = v.capacity() * sizeof(uint64_t);
  for (uint64_t i = 0; i < 1000; ++i) v.push_back(i);
  const size_t before = ResidentPages(v.data(), room);
  PrepareRoom(v, kPerBlock);
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t wanted = ((1000 + kPerBlock) * sizeof(uint64_t) + page - 1) / page;
  const size_t after = ResidentPages(v.data(), room);
  // Systems before Linux 5.14 cannot be asked for that: then only nothing changes.
  if (after != before) {
    EXPECT_EQ(after, wanted);
  }
  EXPECT_EQ(v.size(), 1000u);
  EXPECT_EQ(v.back(), 999u);
  EXPECT_EQ(v.capacity() * sizeof(uint64_t), room);
}
#endif

}  // namespace
}  // namespace nahtstein
