#include "support/large_blocks.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nahtstein {

namespace {

size_t RoundUp(size_t bytes) { return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock; }

}  // namespace

#if defined(__linux__)

void* AllocateLargeBlock(size_t bytes) {
  if (bytes > std::numeric_limits<size_t>::max() - 2 * kLargeBlock) throw std::bad_alloc();
  const size_t size = RoundUp(bytes);
  // One large page more than needed, so that an aligned block lies inside; the rest is
  // given back at once.
  const size_t mapped = size + kLargeBlock;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (first + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  if (start > first) munmap(raw, start - first);
  if (const size_t after = first + mapped - (start + size); after > 0)
    munmap(reinterpret_cast<void*>(start + size), after);
  // Large pages only where the block fills them: a large page is resident as a whole once
  // touched, and the end of the block would hold memory that nothing uses. Only a wish:
  // without large pages the block is an ordinary mapping.
  madvise(reinterpret_cast<void*>(start), bytes / kLargeBlock * kLargeBlock, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void FreeLargeBlock(void* block, size_t bytes) noexcept { munmap(block, RoundUp(bytes)); }

void ReleaseLargeBlockTail(void* block, size_t bytes, size_t used) noexcept {
  static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t from = (used + page - 1) / page * page;
  const size_t size = RoundUp(bytes);
  if (from < size) madvise(static_cast<char*>(block) + from, size - from, MADV_DONTNEED);
}

void UseSmallPages(void* block, size_t bytes) noexcept { madvise(block, RoundUp(bytes), MADV_NOHUGEPAGE); }

#else

void* AllocateLargeBlock(size_t) { throw std::bad_alloc(); }
void FreeLargeBlock(void*, size_t) noexcept {}
void ReleaseLargeBlockTail(void*, size_t, size_t) noexcept {}
void UseSmallPages(void*, size_t) noexcept {}

#endif

}  // namespace nahtstein
