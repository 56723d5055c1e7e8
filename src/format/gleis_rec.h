// Track element record ("Gleis"): plain track, dead-end track, switch, three-way switch,
// model-carrying element, styled variants and the many-ended type 11.
//
// File form: a sequence of blocks chosen by the type code (see gleis_rec.cpp); for some
// types the core fields are stored two or three times and every repetition is checked
// against the first occurrence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "format/punkt.h"

namespace nahtstein {

class ByteReader;
class ByteWriter;

// Track type codes as the file stores them.
enum GleisType : int32_t {
  kGleisGleis = 1,       // plain track, two ends
  kGleisAbstell = 2,     // dead-end track, one end
  kGleisWeiche = 3,      // switch, three ends
  kGleisDreier = 4,      // three-way switch, four ends
  kGleisModell = 6,      // model-carrying element (bridge, buffer stop, marker), two ends
  kGleisStil = 7,        // track of a style other than 0, two ends
  kGleisStilWeiche = 8,  // styled switch
  kGleisStilDreier = 9,  // styled three-way switch
  kGleisMehrfach = 11,   // up to 20 ends with the extension block
};

inline constexpr int kMaxEnds = 20;
inline constexpr int32_t kNoIndex = -1;

struct GleisLink {
  uint16_t otherId = 0;   // id of the neighbouring element; 0 = open end
  uint16_t otherEnd = 0;  // 1-based end of the neighbour that touches this end
  // Index of the neighbour in the document's track list, derived by ResolveLinks and
  // never stored; kNoIndex when open or not resolved. An index rather than a pointer,
  // so that growing the list cannot leave it dangling.
  int32_t other = kNoIndex;
  friend bool operator==(const GleisLink&, const GleisLink&) = default;
};

// The links of an element's ends, end k in [k-1]. The first four are held in place (every
// element but a many-ended one has at most four ends); the others, which only type-11
// elements use, in a block of their own that is made when one of them is first written
// through the non-const operator[]. An end whose link was never written reads as open.
class GleisLinks {
 public:
  static constexpr size_t kInPlace = 4;

  GleisLinks() = default;
  GleisLinks(const GleisLinks& o) : head_(o.head_), tail_(o.tail_ ? std::make_unique<Tail>(*o.tail_) : nullptr) {}
  GleisLinks& operator=(const GleisLinks& o) {
    if (this != &o) {
      head_ = o.head_;
      tail_ = o.tail_ ? std::make_unique<Tail>(*o.tail_) : nullptr;
    }
    return *this;
  }
  GleisLinks(GleisLinks&&) noexcept = default;
  GleisLinks& operator=(GleisLinks&&) noexcept = default;
  ~GleisLinks() = default;

  GleisLink& operator[](size_t k) {
    if (k < kInPlace) return head_[k];
    if (!tail_) tail_ = std::make_unique<Tail>();
    return (*tail_)[k - kInPlace];
  }
  const GleisLink& operator[](size_t k) const {
    if (k < kInPlace) return head_[k];
    return tail_ ? (*tail_)[k - kInPlace] : kOpen;
  }
  static constexpr size_t size() { return kMaxEnds; }

  // Every end open.
  void Clear() {
    head_ = {};
    tail_.reset();
  }
  // Every derived index unset (see GleisLink::other).
  void ForgetIndices() {
    for (GleisLink& l : head_) l.other = kNoIndex;
    if (tail_)
      for (GleisLink& l : *tail_) l.other = kNoIndex;
  }

  // Read-only walk over all kMaxEnds links.
  class const_iterator {
   public:
    using value_type = GleisLink;
    using difference_type = std::ptrdiff_t;
    using reference = const GleisLink&;
    using pointer = const GleisLink*;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    const_iterator(const GleisLinks* links, size_t k) : links_(links), k_(k) {}
    reference operator*() const { return (*links_)[k_]; }
    pointer operator->() const { return &(*links_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++k_;
      return was;
    }
    bool operator==(const const_iterator& o) const { return k_ == o.k_; }

   private:
    const GleisLinks* links_ = nullptr;
    size_t k_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, kMaxEnds}; }

  friend bool operator==(const GleisLinks& a, const GleisLinks& b) {
    for (size_t k = 0; k < kMaxEnds; ++k)
      if (!(a[k] == b[k])) return false;
    return true;
  }

 private:
  using Tail = std::array<GleisLink, kMaxEnds - kInPlace>;
  static inline const GleisLink kOpen{};
  std::array<GleisLink, kInPlace> head_{};
  std::unique_ptr<Tail> tail_;
};

// A text that most records do not have, held outside the record so that those pay only a
// pointer for it; used like std::optional<std::string>.
class OptionalText {
 public:
  OptionalText() = default;
  OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}  // NOLINT
  OptionalText(const char* text) : OptionalText(std::string(text)) {}                        // NOLINT
  OptionalText(const OptionalText& o) : text_(o.text_ ? std::make_unique<std::string>(*o.text_) : nullptr) {}
  OptionalText& operator=(const OptionalText& o) {
    if (this != &o) text_ = o.text_ ? std::make_unique<std::string>(*o.text_) : nullptr;
    return *this;
  }
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(OptionalText&&) noexcept = default;
  ~OptionalText() = default;

  bool has_value() const { return text_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  // REQUIRES: has_value().
  std::string& operator*() { return *text_; }
  const std::string& operator*() const { return *text_; }
  std::string* operator->() { return text_.get(); }
  const std::string* operator->() const { return text_.get(); }
  std::string& emplace() {
    text_ = std::make_unique<std::string>();
    return *text_;
  }
  void reset() { text_.reset(); }
  std::string value_or(std::string_view otherwise) const { return text_ ? *text_ : std::string(otherwise); }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const OptionalText& a, std::string_view b) { return a.has_value() && *a == b; }
  friend bool operator==(const OptionalText& a, const char* b) { return a == std::string_view(b); }

 private:
  std::unique_ptr<std::string> text_;
};

// The extension block of a type-11 element.
struct GleisExtension {
  Punkt3 dirA;
  Punkt3 dirB;
  Pos3 point;
  float value = 0.0f;
};

struct GleisRec;
// The kind of a type code in words ("Gleis", "Weiche", "Dreierweiche mit Stil", ...); "?"
// for a code that is not a track type.
const char* GleisTypeName(int32_t type);

// Number of ends whose links are in use: endCount clamped to 0..kMaxEnds.
int LinkedEndCount(const GleisRec& t);

struct GleisRec {
  std::string name;    // kind label, e.g. "Gleis", "Weiche"
  OptionalText model;  // model file of a type-6 element; none otherwise
  // Index into the document's placed models of the bridge or buffer-stop model riding on
  // this element; derived (LinkAttachedImmos), never stored.
  int32_t attachedImmo = kNoIndex;
  int32_t type = 0;
  int32_t style = 0;
  Punkt3 startDir;
  Pos3 startPos;
  Pos3 endPos;
  uint16_t id = 0;  // 0 marks a deleted element
  int16_t endCount = 0;
  uint16_t switchPos = 0;
  uint16_t switchPos2 = 0;
  GleisLinks links;  // end k uses links[k-1]

  // The extension block of a type-11 element, held outside the record; the non-const form
  // makes it, the const one reads zeros while there is none.
  GleisExtension& ext() {
    if (!ext_) ext_.reset(new GleisExtension());
    return *ext_;
  }
  const GleisExtension& ext() const { return ext_ ? *ext_ : kNoExtension; }

  // Use ext(); a copy of the record copies the block.
  struct ExtensionBox : std::unique_ptr<GleisExtension> {
    ExtensionBox() = default;
    ExtensionBox(const ExtensionBox& o)
        : std::unique_ptr<GleisExtension>(o ? std::make_unique<GleisExtension>(*o) : nullptr) {}
    ExtensionBox& operator=(const ExtensionBox& o) {
      if (this != &o) reset(o ? new GleisExtension(*o) : nullptr);
      return *this;
    }
    ExtensionBox(ExtensionBox&&) noexcept = default;
    ExtensionBox& operator=(ExtensionBox&&) noexcept = default;
    ~ExtensionBox() = default;
  } ext_;

 private:
  static inline const GleisExtension kNoExtension{};
};

bool IsValidTrackType(int32_t type);
// Sets endCount from type: 1, 6, 7 -> 2; 2 -> 1; 3, 8 -> 3; 4, 9 -> 4; 11 unchanged.
void EndCountForType(GleisRec& t);
// Sets type from endCount and style (types 6 and 11 are kept): style 0 gives 2, 1, 3, 4
// for 1 to 4 ends, another style 2, 7, 8, 9; other end counts keep the type.
void NormalizeType(GleisRec& t);

// Deep copy of every field (the derived links and attachedImmo included).
void CopyTrack(GleisRec& dst, const GleisRec& src);

// Reads one record into a zeroed slot; false on failure (the slot keeps what was read).
// An unknown type code is reported through the reader's Messages.
bool ReadGleis(GleisRec& t, ByteReader& r);
// Nothing for id 0; otherwise NormalizeType (this changes the record) and the blocks.
void WriteGleis(GleisRec& t, ByteWriter& w);

}  // namespace nahtstein
