/*
 * Slides one buffer along a file: Fill moves the reader's unread tail to the front, tops it up
 * from the file and hands over the new window, which invalidates views into the old one.
 */
#include "format/file_window.h"

#include <algorithm>
#include <cstring>

#include "format/byte_stream.h"

namespace nahtstein {

// Fill moves a rest of less than 64 KiB, so at least 128 KiB leaves over half the buffer free.
FileWindow::FileWindow(InputFile& file, bool stamp, size_t bufferSize)
    : file_(file), buf_(std::max(bufferSize, 2 * kMaxRecordBytes)), stamp_(stamp) {}

bool FileWindow::Fill(ByteReader& reader) {
  if (atEnd_ || reader.remaining() >= kMaxRecordBytes) return true;
  if (failed_) return false;
  // The unread rest goes to the front, then the buffer is filled up from the file.
  const std::span<const uint8_t> rest = reader.unread();
  size_t filled = rest.size();
  if (filled > 0 && rest.data() != buf_.data()) std::memmove(buf_.data(), rest.data(), filled);
  while (filled < buf_.size()) {
    size_t got = 0;
    if (file_.Read(buf_.data() + filled, buf_.size() - filled, got) != FileError::kNone) {
      failed_ = true;
      return false;
    }
    if (got == 0) {
      atEnd_ = true;
      break;
    }
    // Stamps only the new bytes; the moved rest was stamped when first read.
    if (stamp_) stamper_.Add(buf_.data() + filled, got);
    filled += got;
  }
  reader.NextWindow({buf_.data(), filled});
  return true;
}

}  // namespace nahtstein
