/*
 * Splits a file into lines through a small buffer, in which next_ up to size_ marks the bytes not
 * yet consumed. ReadLine and AtEnd both get their bytes from Fill, which reads a new block only
 * once the old one is used up, so AtEnd can look at a byte without taking it.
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
                   whole_name ? OpenMode::kReadWholeName : OpenMode::kRead);
}

FileStatus TextReader::OpenHost(std::string_view name) {
  return OpenNamed(name, OpenMode::kHost);
}

FileStatus TextReader::OpenNamed(std::string_view name, OpenMode mode) {
  if (open_) {
    // Reopening drops the old file quietly.
    layer_->DropFile(handle_);
    open_ = false;
    handle_ = -1;
  }
  next_ = 0;
  size_ = 0;
  last_resort_ = false;
  FileStatus status = mode == OpenMode::kHost
                          ? layer_->OpenHostFile(name, &handle_, &last_resort_)
                          : layer_->OpenFile(name, mode, &handle_);
  // A failed open leaves the reader closed, even when another file was open before.
  open_ = status.ok();
  return status;
}

bool TextReader::Fill() {
  if (next_ < size_) return true;
  next_ = 0;
  size_ = 0;
  size_t count = 0;
  if (!layer_->Read(handle_, buffer_, kBufferSize, &count)) {
    failed_ = true;
    return false;
  }
  size_ = count;
  return count > 0;
}

FileStatus TextReader::ReadLine(ShortText* line) {
  line->Clear();
  if (layer_->HasPendingError()) return FileStatus(layer_->PeekError());
  if (!open_) return layer_->Fail(kErrorNotOpenForReading);
  // Cleared for each line, since a Fill called by AtEnd may have set it.
  failed_ = false;
  // Bytes past the first 255 are read and dropped by Append.
  while (Fill()) {
    uint8_t byte = buffer_[next_];
    // Since it stays in the buffer, each later ReadLine stops here again with an empty line.
    if (byte == kCtrlZ) return FileStatus();  // Left for AtEnd and later reads.
    ++next_;
    if (byte == kLf) return FileStatus();
    if (byte == kCr) {
      // The CR may be the last byte of a block, at index 127, with its LF first in the next; hence
      // the Fill before looking.
      if (Fill() && buffer_[next_] == kLf) ++next_;
      return LineStatus();
    }
    line->Append(static_cast<char>(byte));
  }
  // A last line without a line end also comes here and succeeds unless a read failed.
  return LineStatus();
}

bool TextReader::AtEnd() {
  if (layer_->HasPendingError()) return true;
  if (!open_) {
    layer_->Fail(kErrorNotOpenForReading).LeftForCheck();
    return true;
  }
  if (!Fill()) return true;
  return buffer_[next_] == kCtrlZ;
}

FileStatus TextReader::Close() {
  if (!open_) return layer_->Fail(kErrorNotOpen);
  FileStatus status = layer_->CloseFile(handle_);
  open_ = false;
  handle_ = -1;
  next_ = 0;
  size_ = 0;
  return status;
}

}  // namespace oqlst
