// Why a record of a layout file could not be read. The record readers return it; the
// document adds which record it was (kind, id, name), and the pages put it into words.
#pragma once

#include <cstdint>

#include "support/expected.h"

namespace nahtstein {

struct RecordFailure {
  enum class Kind : uint8_t {
    kCheck,        // a repeated field or a fixed value differs (its diagnostic line, where it
                   // has one, told which), a count is out of range, or the file ended
    kUnknownType,  // a track element's type code is none of the known ones
    kShortBlock,   // the properties block ends before its 20 data bytes
  };
  Kind kind = Kind::kCheck;
  int32_t type = 0;  // kUnknownType: the code read
  friend bool operator==(const RecordFailure&, const RecordFailure&) = default;
};

using RecordRead = Expected<void, RecordFailure>;

inline Unexpected<RecordFailure> RecordCheckFailed() { return Unexpected(RecordFailure{}); }

}  // namespace nahtstein
