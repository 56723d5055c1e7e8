#include "format/file_window.h"

#include <algorithm>
#include <cstring>

#include "format/byte_stream.h"

namespace nahtstein {

FileWindow::FileWindow(InputFile& file, bool stamp, size_t bufferSize)
    : file_(file), buf_(std::max(bufferSize, 2 * kMaxRecordBytes)), stamp_(stamp) {}

bool FileWindow::Fill(ByteReader& reader) {
  if (atEnd_ || reader.remaining() >= kMaxRecordBytes) return true;
  if (error_ != FileError::kNone) return false;
  // The unread rest goes to the front, then the buffer is filled up from the file.
  const std::span<const uint8_t> rest = reader.unread();
  const size_t keep = rest.size();
  if (keep > 0 && rest.data() != buf_.data()) std::memmove(buf_.data(), rest.data(), keep);
  filled_ = keep;
  while (filled_ < buf_.size()) {
    size_t got = 0;
    if (const FileError e = file_.Read(buf_.data() + filled_, buf_.size() - filled_, got); e != FileError::kNone) {
      error_ = e;
      return false;
    }
    if (got == 0) {
      atEnd_ = true;
      break;
    }
    if (stamp_) stamper_.Add(buf_.data() + filled_, got);
    filled_ += got;
  }
  reader.NextWindow({buf_.data(), filled_});
  return true;
}

}  // namespace nahtstein
