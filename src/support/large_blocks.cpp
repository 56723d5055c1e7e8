#include "support/large_blocks.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nahtstein {

#if defined(__linux__)

namespace {

size_t RoundUp(size_t bytes) { return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock; }

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
  if (bytes > std::numeric_limits<size_t>::max() - 2 * kLargeBlock) throw std::bad_alloc();
  const size_t size = RoundUp(bytes);
  // One large page more than needed, so that an aligned block lies inside; the rest is
  // given back at once.
  const size_t mapped = size + kLargeBlock;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* const first = static_cast<char*>(raw);
  const size_t lead = (kLargeBlock - reinterpret_cast<uintptr_t>(first) % kLargeBlock) % kLargeBlock;
  char* const start = first + lead;
  if (lead > 0) munmap(first, lead);
  if (const size_t after = mapped - lead - size; after > 0) munmap(start + size, after);
  // Large pages only where the block fills them: a large page is resident as a whole once
  // touched, and the end of the block would hold memory that nothing uses. Only a wish:
  // without large pages the block is an ordinary mapping.
  madvise(start, bytes / kLargeBlock * kLargeBlock, MADV_HUGEPAGE);
  return start;
}

void FreeLargeBlock(void* block, size_t bytes) noexcept { munmap(block, RoundUp(bytes)); }

void ReleaseLargeBlockTail(void* block, size_t bytes, size_t used) noexcept {
  static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t from = (used + page - 1) / page * page;
  const size_t size = RoundUp(bytes);
  if (from < size) madvise(static_cast<char*>(block) + from, size - from, MADV_DONTNEED);
}

void UseSmallPages(void* block, size_t bytes) noexcept { madvise(block, RoundUp(bytes), MADV_NOHUGEPAGE); }

void PrepareLargeBlockPart(void* block, size_t bytes, size_t from, size_t count) noexcept {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t first = from / page * page;
  const size_t end = std::min(from + count, RoundUp(bytes));
  // Systems before Linux 5.14 refuse the advice; the pages then come one fault at a time.
  if (first < end) madvise(static_cast<char*>(block) + first, end - first, MADV_POPULATE_WRITE);
#else
  (void)block, (void)bytes, (void)from, (void)count;
#endif
}

#else

void* AllocateLargeBlock(size_t) { throw std::bad_alloc(); }
void FreeLargeBlock(void*, size_t) noexcept {}
void ReleaseLargeBlockTail(void*, size_t, size_t) noexcept {}
void UseSmallPages(void*, size_t) noexcept {}
void PrepareLargeBlockPart(void*, size_t, size_t, size_t) noexcept {}

#endif

}  // namespace nahtstein
