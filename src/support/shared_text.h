// The text of a record (a placed model's name, a track element's kind label): a layout
// holds the same few texts tens of thousands of times, so equal texts share one block.
// A SharedText is one pointer; copies share the block (counted), and a text is never
// changed in place, only replaced. A TextPool gives the equal texts of one load one
// block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace nahtstein {

class SharedText {
 public:
  SharedText() noexcept = default;
  SharedText(std::string_view text);                                           // NOLINT(google-explicit-constructor)
  SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT(google-explicit-constructor)
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  SharedText(const SharedText& o) noexcept : block_(o.block_) {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedText(SharedText&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
  SharedText& operator=(const SharedText& o) noexcept {
    SharedText(o).swap(*this);
    return *this;
  }
  SharedText& operator=(SharedText&& o) noexcept {
    SharedText(std::move(o)).swap(*this);
    return *this;
  }
  ~SharedText() { Release(); }
  void swap(SharedText& o) noexcept { std::swap(block_, o.block_); }

  // Like c_str(), never without characters to point at, also when empty.
  std::string_view view() const noexcept { return {c_str(), size()}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(view()); }
  // Terminated by a NUL.
  const char* c_str() const noexcept { return block_ ? Chars() : ""; }
  const char* data() const noexcept { return c_str(); }
  size_t size() const noexcept { return block_ ? block_->size : 0; }
  bool empty() const noexcept { return block_ == nullptr; }
  bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
  void clear() noexcept { SharedText().swap(*this); }

  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
  }
  friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const SharedText& a, const char* b) noexcept { return a.view() == b; }
  friend auto operator<=>(const SharedText& a, const SharedText& b) noexcept { return a.view() <=> b.view(); }

 private:
  struct Block {
    std::atomic<uint32_t> refs;
    uint32_t size;
  };
  const char* Chars() const noexcept { return reinterpret_cast<const char*>(block_ + 1); }
  void Release() noexcept;

  Block* block_ = nullptr;  // none for the empty text
};

inline std::string operator+(const SharedText& a, std::string_view b) { return a.str().append(b); }
inline std::string operator+(std::string_view a, const SharedText& b) { return std::string(a).append(b.view()); }

// Gives equal texts one block while it lives. It keeps at most kMaxTexts different texts:
// beyond them each text gets a block of its own, so that a layout of distinct names does
// not also fill a table.
class TextPool {
 public:
  static constexpr size_t kMaxTexts = 4096;
  SharedText Intern(std::string_view text);

 private:
  std::unordered_map<std::string_view, SharedText> texts_;  // keys view the values' blocks
};

}  // namespace nahtstein
