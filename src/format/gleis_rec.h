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
#include "format/record_failure.h"
#include "support/shared_text.h"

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

// An object held outside its owner and copied with it: an owner that mostly has none pays
// only a pointer for it.
template <class T>
class OutOfLine {
 public:
  OutOfLine() = default;
  OutOfLine(const OutOfLine& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  OutOfLine& operator=(const OutOfLine& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  OutOfLine(OutOfLine&&) noexcept = default;
  OutOfLine& operator=(OutOfLine&&) noexcept = default;
  ~OutOfLine() = default;

  T* get() const { return p_.get(); }
  // The object, made (value-initialised) if there is none yet.
  T& Made() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  // A new object in place of any there was.
  T& Make(T value) {
    p_ = std::make_unique<T>(std::move(value));
    return *p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// A text that most records do not have, held outside the record so that those pay only a
// pointer for it; used like std::optional<std::string>.
class OptionalText {
 public:
  OptionalText() = default;
  OptionalText(std::string text) { text_.Make(std::move(text)); }      // NOLINT
  OptionalText(const char* text) : OptionalText(std::string(text)) {}  // NOLINT

  bool has_value() const { return text_.get() != nullptr; }
  explicit operator bool() const { return has_value(); }
  // REQUIRES: has_value().
  const std::string& operator*() const { return *text_.get(); }
  const std::string* operator->() const { return text_.get(); }
  std::string value_or(std::string_view otherwise) const { return has_value() ? **this : std::string(otherwise); }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const OptionalText& a, std::string_view b) { return a.has_value() && *a == b; }
  friend bool operator==(const OptionalText& a, const char* b) { return a == std::string_view(b); }

 private:
  OutOfLine<std::string> text_;
};

// The extension block of a type-11 element.
struct GleisExtension {
  Punkt3 dirA;
  Punkt3 dirB;
  Pos3 point;
  float value = 0.0f;
};

// The links of an element's ends, end k in [k-1]. The first three are held in place (plain
// tracks have two ends, switches three); the others, which only three-way switches and
// type-11 elements use, in a block of their own that is made when one of them is first
// written through the non-const operator[]. An end whose link was never written reads as
// open.
// The same block holds the type-11 extension (GleisRec::ext) and the model file of a
// type-6 element (GleisRec::model), so that the elements that have none of them pay one
// pointer for all.
class GleisLinks {
 public:
  static constexpr size_t kInPlace = 3;

  GleisLink& operator[](size_t k) {
    if (k < kInPlace) return head_[k];
    return tail_.Made().links[k - kInPlace];
  }
  const GleisLink& operator[](size_t k) const {
    if (k < kInPlace) return head_[k];
    return tail_.get() ? tail_.get()->links[k - kInPlace] : kOpen;
  }
  static constexpr size_t size() { return kMaxEnds; }

  // Every end open; the extension stays.
  void Clear() {
    head_ = {};
    if (Tail* tail = tail_.get()) tail->links = {};
  }
  // Every derived index unset (see GleisLink::other).
  void ForgetIndices() {
    for (GleisLink& l : head_) l.other = kNoIndex;
    if (Tail* tail = tail_.get())
      for (GleisLink& l : tail->links) l.other = kNoIndex;
  }

  // The model file, none while there is no block; setting none makes no block.
  const OptionalText& Model() const { return tail_.get() ? tail_.get()->model : kNoModel; }
  void SetModel(OptionalText model) {
    if (model || tail_.get()) tail_.Made().model = std::move(model);
  }

  // The extension, made (zeros) if there is none yet; and read, zeros while there is none.
  GleisExtension& Extension() { return tail_.Made().ext; }
  const GleisExtension& Extension() const { return tail_.get() ? tail_.get()->ext : kNoExtension; }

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
  struct Tail {
    std::array<GleisLink, kMaxEnds - kInPlace> links{};
    GleisExtension ext{};
    OptionalText model;
  };
  static inline const GleisLink kOpen{};
  static inline const GleisExtension kNoExtension{};
  static inline const OptionalText kNoModel{};
  std::array<GleisLink, kInPlace> head_{};
  OutOfLine<Tail> tail_;
};

struct GleisRec;
// The kind of a type code in words ("Gleis", "Weiche", "Dreierweiche mit Stil", ...); "?"
// for a code that is not a track type.
const char* GleisTypeName(int32_t type);

// Number of ends whose links are in use: endCount clamped to 0..kMaxEnds.
int LinkedEndCount(const GleisRec& t);

struct GleisRec {
  SharedText name;  // kind label, e.g. "Gleis", "Weiche"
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

  // The extension block of a type-11 element, held outside the record (with the links of
  // its far ends); the non-const form makes it, the const one reads zeros while there is
  // none.
  GleisExtension& ext() { return links.Extension(); }
  const GleisExtension& ext() const { return links.Extension(); }
  // The model file of a type-6 element; none otherwise. Also held outside the record, as
  // few elements carry one; reading it never makes the block.
  const OptionalText& model() const { return links.Model(); }
  void SetModel(OptionalText model) { links.SetModel(std::move(model)); }
};

// The kind labels that operations give to the elements they make simpler, each one text
// for all of them.
const SharedText& PlainTrackLabel();   // "Gleis"
const SharedText& SwitchTrackLabel();  // "Weiche"

bool IsValidTrackType(int32_t type);
// Sets endCount from type: 1, 6, 7 -> 2; 2 -> 1; 3, 8 -> 3; 4, 9 -> 4; 11 unchanged.
void EndCountForType(GleisRec& t);
// Sets type from endCount and style (types 6 and 11 are kept): style 0 gives 2, 1, 3, 4
// for 1 to 4 ends, another style 2, 7, 8, 9; other end counts keep the type.
void NormalizeType(GleisRec& t);

// Deep copy of every field (the derived links and attachedImmo included).
void CopyTrack(GleisRec& dst, const GleisRec& src);

// Reads one record into a zeroed slot. On failure the slot keeps what was read: the id
// and, for an unknown type code, the name that the failure is told with.
RecordRead ReadGleis(GleisRec& t, ByteReader& r);
// Nothing for id 0; otherwise NormalizeType (this changes the record) and the blocks.
void WriteGleis(GleisRec& t, ByteWriter& w);

}  // namespace nahtstein
