// Storage for lists that run to megabytes, such as a layout's records. On Linux a list of
// at least kOwnBlock bytes gets a mapping of its own, aligned to the processor's large
// pages and marked for them where it fills them, so that filling it costs one page fault
// per 2 MiB instead of one per 4 KiB; a loaded layout's lists are touched once, front to
// back, and those faults are most of the time a load spends in the kernel. A mapping of
// its own also gives its memory back to the system when freed, and its unused room on
// request (ReleaseUnused). Smaller lists, other systems and the sanitizer builds
// (NAHTSTEIN_NO_LARGE_BLOCKS: the sanitizer watches the bounds of what the ordinary
// allocator gives) use std::allocator.
#pragma once

#include <algorithm>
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
inline constexpr size_t kOwnBlock = size_t{256} << 10;

// A mapping of at least bytes (>= kOwnBlock), aligned to kLargeBlock; throws
// std::bad_alloc when the system has no room. Only where kLargeBlocks.
void* AllocateLargeBlock(size_t bytes);
// Returns a block from AllocateLargeBlock with the same bytes.
void FreeLargeBlock(void* block, size_t bytes) noexcept;
// Gives the whole pages of a block from AllocateLargeBlock (with the same bytes) that lie
// past its first used bytes back to the system; they stay the block's and read as zeros.
void ReleaseLargeBlockTail(void* block, size_t bytes, size_t used) noexcept;
// Takes back the wish for large pages for a block from AllocateLargeBlock.
void UseSmallPages(void* block, size_t bytes) noexcept;
// Makes the pages of [from, from + count) in a block from AllocateLargeBlock (with the same
// bytes) present and writable at once, where the system can.
void PrepareLargeBlockPart(void* block, size_t bytes, size_t from, size_t count) noexcept;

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

  // Room for n records comes from a block of its own (AllocateLargeBlock).
  static bool Large(size_t n) { return kLargeBlocks && n * sizeof(T) >= kOwnBlock; }
};

// A list of records that may grow large.
template <class T>
using RecordList = std::vector<T, LargeBlockAllocator<T>>;

// Gives the memory of a list's room beyond its records back to the system where the list
// has a block of its own, keeping the room: a list that is emptied from the end releases
// what it no longer uses without being copied. Elsewhere nothing happens.
template <class T>
void ReleaseUnused(RecordList<T>& list) noexcept {
  if (LargeBlockAllocator<T>::Large(list.capacity()))
    ReleaseLargeBlockTail(list.data(), list.capacity() * sizeof(T), list.size() * sizeof(T));
}

// Lets a list's block fill in ordinary pages: for a list that fills while another one is
// given back, so that it takes no more memory ahead than that one releases.
template <class T>
void UseSmallPages(RecordList<T>& list) noexcept {
  if (LargeBlockAllocator<T>::Large(list.capacity())) UseSmallPages(list.data(), list.capacity() * sizeof(T));
}

// Makes the memory for the next records of a list's room present with one call instead of a
// page fault per page as they are filled; for a list in small pages. Elsewhere nothing
// happens.
template <class T>
void PrepareRoom(RecordList<T>& list, size_t records) noexcept {
  if (!LargeBlockAllocator<T>::Large(list.capacity())) return;
  const size_t count = std::min(records, list.capacity() - list.size());
  PrepareLargeBlockPart(list.data(), list.capacity() * sizeof(T), list.size() * sizeof(T), count * sizeof(T));
}

}  // namespace nahtstein
