#include "fileio/text_reader.h"

#include "platform/error_numbers.h"

namespace oqlst {

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

}  // namespace

void TextReader::Open(std::string_view name, bool whole_name) {
  OpenNamed(name, /*host=*/false, whole_name);
}

void TextReader::OpenHost(std::string_view name) {
  OpenNamed(name, /*host=*/true, /*whole_name=*/false);
}

void TextReader::OpenNamed(std::string_view name, bool host, bool whole_name) {
  if (open_) {
    // Reopening drops the old file quietly.
    layer_->DropFile(handle_);
    open_ = false;
    handle_ = -1;
  }
  next_ = 0;
  size_ = 0;
  last_resort_ = false;
  open_ = host ? layer_->OpenHostFile(name, &handle_, &last_resort_)
               : layer_->OpenFile(name, /*create=*/false, &handle_, whole_name);
}

bool TextReader::Fill() {
  if (next_ < size_) return true;
  next_ = 0;
  size_ = 0;
  size_t count = 0;
  if (!layer_->Read(handle_, buffer_, kBufferSize, &count)) return false;
  size_ = count;
  return count > 0;
}

void TextReader::ReadLine(ShortText* line) {
  line->Clear();
  if (layer_->HasPendingError()) return;
  if (!open_) {
    layer_->Fail(kErrorNotOpenForReading);
    return;
  }
  // Bytes past the first 255 are read and dropped by Append.
  while (Fill()) {
    uint8_t byte = buffer_[next_];
    if (byte == kCtrlZ) return;  // Left for AtEnd and later reads.
    ++next_;
    if (byte == kLf) return;
    if (byte == kCr) {
      if (Fill() && buffer_[next_] == kLf) ++next_;
      return;
    }
    line->Append(static_cast<char>(byte));
  }
}

bool TextReader::AtEnd() {
  if (layer_->HasPendingError()) return true;
  if (!open_) {
    layer_->Fail(kErrorNotOpenForReading);
    return true;
  }
  if (!Fill()) return true;
  return buffer_[next_] == kCtrlZ;
}

void TextReader::Close() {
  if (!open_) {
    layer_->Fail(kErrorNotOpen);
    return;
  }
  layer_->CloseFile(handle_);
  open_ = false;
  handle_ = -1;
  next_ = 0;
  size_ = 0;
}

}  // namespace oqlst
