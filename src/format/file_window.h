// Reading a large file record by record without holding all of it: a reader looks at a
// window of the file that is moved on before each record. The window holds at least
// kMaxRecordBytes unread bytes (or the whole rest of the file), more than any record of a
// layout can take, so a record is read from memory exactly as if the whole file were
// there, and running past the window's end means running past the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/backup.h"
#include "support/file_io.h"

namespace nahtstein {

class ByteReader;

class FileWindow {
 public:
  // The most one record reads: a vehicle with the largest extra block (32767 bytes) and two
  // full names, with room to spare.
  static constexpr size_t kMaxRecordBytes = size_t{64} << 10;

  // file must stay open while the window is used. With stamp, the bytes are stamped as they
  // are read (see Contents).
  explicit FileWindow(InputFile& file, bool stamp = false, size_t bufferSize = size_t{256} << 10);

  // Moves reader on so that it sees at least kMaxRecordBytes unread bytes or all the rest of
  // the file. False when reading failed (then also at every later call); the reader is then
  // left as it was.
  bool Fill(ByteReader& reader);

  // Of every byte read so far (with stamp); the whole file once the reader has reached its end.
  ContentStamp Contents() const { return stamper_.Stamp(); }

 private:
  InputFile& file_;
  std::vector<uint8_t> buf_;
  bool atEnd_ = false;
  bool failed_ = false;
  bool stamp_;
  ContentStamper stamper_;
};

}  // namespace nahtstein
