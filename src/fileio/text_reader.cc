/*
 * Serves the bytes of one file as lines, taking blocks into buffer_ and handing them out from
 * next_ up to size_. Both opens go through OpenNamed, which resets that state. ReadLine and AtEnd
 * rely on Fill to have a byte ready, and a failure that Fill stores in failure_ stops both.
 */
#include "fileio/text_reader.h"

#include "platform/error_numbers.h"

namespace oqlst {

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

}  // namespace

FileStatus TextReader::Open(std::string_view name, bool whole_name) {
  return OpenNamed(name,
                   whole_name ? OpenMode::kReadWholeName : OpenMode::kRead)
      .status;
}

HostOpen TextReader::OpenHost(std::string_view name) {
  return OpenNamed(name, OpenMode::kHost);
}

HostOpen TextReader::OpenNamed(std::string_view name, OpenMode mode) {
  if (open_) {
    // Reopening drops the old file quietly.
    layer_->DropFile(handle_);
    open_ = false;
    handle_ = -1;
  }
  next_ = 0;
  size_ = 0;
  failure_ = FileStatus();
  HostOpen opened;
  if (mode == OpenMode::kHost) {
    opened = layer_->OpenHostFile(name, &handle_);
  } else {
    opened.status = layer_->OpenFile(name, mode, &handle_);
  }
  open_ = opened.status.ok();
  return opened;
}

bool TextReader::Fill() {
  // Refills only once the buffered bytes are used up, so no unread byte is overwritten.
  if (next_ < size_) return true;
  next_ = 0;
  size_ = 0;
  size_t count = 0;
  if (FileStatus status = layer_->Read(handle_, buffer_, kBufferSize, &count);
      !status) {
    failure_ = status;
    return false;
  }
  size_ = count;
  // A successful read of zero bytes is the end of the file: false, with failure_ still clear.
  return count > 0;
}

FileStatus TextReader::ReadLine(ShortText* line) {
  line->Clear();
  if (!failure_.ok()) return failure_;
  if (!open_) return FileStatus(kErrorNotOpenForReading);
  // Bytes past the first 255 are read and dropped by Append.
  while (Fill()) {
    uint8_t byte = buffer_[next_];
    if (byte == kCtrlZ) return FileStatus();  // Left for AtEnd and later reads.
    ++next_;
    if (byte == kLf) return FileStatus();
    if (byte == kCr) {
      // The LF of a CR LF pair may be the first byte of the next block, so Fill runs before the
      // look at it.
      if (Fill() && buffer_[next_] == kLf) ++next_;
      return failure_;
    }
    line->Append(static_cast<char>(byte));
  }
  return failure_;
}

FileStatus TextReader::AtEnd(bool* at_end) {
  *at_end = true;
  if (!failure_.ok()) return failure_;
  if (!open_) return FileStatus(kErrorNotOpenForReading);
  if (!Fill()) return failure_;
  *at_end = buffer_[next_] == kCtrlZ;
  return FileStatus();
}

FileStatus TextReader::Close() {
  if (!open_) return FileStatus(kErrorNotOpen);
  FileStatus status = layer_->CloseFile(handle_);
  open_ = false;
  handle_ = -1;
  next_ = 0;
  size_ = 0;
  // A failed close outranks an earlier failed read.
  if (status) status = failure_;
  failure_ = FileStatus();
  return status;
}

}  // namespace oqlst
