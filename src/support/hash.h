// The program's one hash, for its in-memory tables, its checksums and its long file
// names: 64-bit FNV-1a over bytes or code units, and a step that folds a whole 64-bit word
// in (a multiplication by the golden ratio's 64-bit constant, then the high half folded
// onto the low one, so that the word's high bits reach the bits a table uses).
#pragma once

#include <cstdint>
#include <string_view>

namespace nahtstein {

inline constexpr uint64_t kHashSeed = 14695981039346656037ull;  // FNV-1a's offset basis
inline constexpr uint64_t kHashBytePrime = 1099511628211ull;    // FNV-1a's prime
inline constexpr uint64_t kHashWordFactor = 0x9E3779B97F4A7C15ull;

// FNV-1a's step for one code unit, which enters whole whatever its width (a byte, or a
// UTF-16 unit of a Windows file name).
constexpr uint64_t HashUnit(uint64_t hash, uint64_t unit) { return (hash ^ unit) * kHashBytePrime; }

constexpr uint64_t HashByte(uint64_t hash, uint8_t byte) { return HashUnit(hash, byte); }

// FNV-1a of bytes, continued from hash.
constexpr uint64_t HashBytes(std::string_view bytes, uint64_t hash = kHashSeed) {
  for (const char c : bytes) hash = HashByte(hash, static_cast<uint8_t>(c));
  return hash;
}

constexpr uint64_t HashWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * kHashWordFactor;
  return hash ^ (hash >> 32);
}

}  // namespace nahtstein
