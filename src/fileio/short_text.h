#ifndef OQLST_FILEIO_SHORT_TEXT_H_
#define OQLST_FILEIO_SHORT_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace oqlst {

// Text of up to 255 bytes in a fixed buffer: a line of a text file, a
// name or a field of a record. Anything longer is cut at 255, as the run's
// lines always were. Bytes are kept as they are, NULs included.
class ShortText {
 public:
  static constexpr size_t kMaxSize = 255;

  ShortText() = default;
  explicit ShortText(std::string_view text) { Assign(text); }

  void Clear() { size_ = 0; }
  void Assign(std::string_view text) {
    Clear();
    Append(text);
  }
  // Appends one byte; ignored when the text is full.
  void Append(char byte) {
    if (size_ < kMaxSize) data_[size_++] = byte;
  }
  // Appends `text`, cut where the text becomes full.
  void Append(std::string_view text) {
    size_t count = std::min(text.size(), kMaxSize - size_);
    if (count == 0) return;
    std::memcpy(data_ + size_, text.data(), count);
    size_ += count;
  }
  // Removes `count` bytes from `start` (fewer when the text ends first).
  void Erase(size_t start, size_t count) {
    if (start >= size_) return;
    if (count > size_ - start) count = size_ - start;
    for (size_t i = start; i + count < size_; ++i) data_[i] = data_[i + count];
    size_ -= count;
  }

  std::string_view view() const { return std::string_view(data_, size_); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return data_[i]; }

 private:
  char data_[kMaxSize];
  size_t size_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_SHORT_TEXT_H_
