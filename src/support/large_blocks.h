// Storage for lists that run to megabytes, such as a layout's records. On Linux a list of
// at least kLargeBlock bytes gets a mapping of its own, aligned to the processor's large
// pages and marked for them, so that filling it costs one page fault per 2 MiB instead of
// one per 4 KiB; a loaded layout's lists are touched once, front to back, and those faults
// are most of the time a load spends in the kernel. Smaller lists, other systems and the
// sanitizer builds (NAHTSTEIN_NO_LARGE_BLOCKS: the sanitizer watches the bounds of what the
// ordinary allocator gives) use std::allocator.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace nahtstein {

#if defined(__linux__) && !defined(NAHTSTEIN_NO_LARGE_BLOCKS)
inline constexpr bool kLargeBlocks = true;
#else
inline constexpr bool kLargeBlocks = false;
#endif
inline constexpr size_t kLargeBlock = size_t{2} << 20;

// A mapping of at least bytes (>= kLargeBlock), aligned to kLargeBlock; throws
// std::bad_alloc when the system has no room. Only where kLargeBlocks.
void* AllocateLargeBlock(size_t bytes);
// Returns a block from AllocateLargeBlock with the same bytes.
void FreeLargeBlock(void* block, size_t bytes) noexcept;

template <class T>
class LargeBlockAllocator {
 public:
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}  // NOLINT

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    if (Large(n)) return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (Large(n))
      FreeLargeBlock(p, n * sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }

 private:
  static bool Large(size_t n) { return kLargeBlocks && n * sizeof(T) >= kLargeBlock; }
};

// A list of records that may grow large.
template <class T>
using RecordList = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace nahtstein
