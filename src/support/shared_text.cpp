/*
 * Makes and frees the counted blocks, each a single allocation of header, characters and closing
 * NUL, and looks up pooled texts so that repeats share a block.
 */
#include "support/shared_text.h"

#include <cstring>
#include <limits>
#include <new>

namespace nahtstein {

SharedText::SharedText(std::string_view text) {
  if (text.empty()) return;
  if (text.size() > std::numeric_limits<uint32_t>::max() - sizeof(Block) - 1) throw std::bad_alloc();
  void* raw = ::operator new(sizeof(Block) + text.size() + 1);
  block_ = new (raw) Block{{1}, static_cast<uint32_t>(text.size())};
  char* chars = reinterpret_cast<char*>(block_ + 1);
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
}

void SharedText::Release() noexcept {
  // The acquire-release order makes every other owner's use of the block happen before the last
  // owner frees it.
  if (!block_ || block_->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  block_->~Block();
  ::operator delete(block_);
  block_ = nullptr;
}

SharedText TextPool::Intern(std::string_view text) {
  if (text.empty()) return {};
  if (const auto it = texts_.find(text); it != texts_.end()) return it->second;
  SharedText made(text);
  // The key views made's own block, which the stored copy keeps alive; the caller's text may be
  // gone after the call.
  if (texts_.size() < kMaxTexts) texts_.emplace(made.view(), made);
  return made;
}

}  // namespace nahtstein
