#ifndef OQLST_FILEIO_DOS_NAME_H_
#define OQLST_FILEIO_DOS_NAME_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace oqlst {

// The DOS name of one directory entry, kept in place: at most 12 bytes
// (8.3).
class DosName {
 public:
  static constexpr size_t kMaxSize = 12;

  DosName() = default;
  // `text` cut to 12 bytes.
  explicit DosName(std::string_view text) { Append(text); }

  // The bytes of the name.
  std::string_view view() const { return {text_.data(), size_}; }
  size_t size() const { return view().size(); }
  bool empty() const { return size_ == 0; }
  char back() const { return text_[size_ - 1u]; }

  // Adds bytes at the end while there is room for them.
  void push_back(char c) {
    if (size_ < kMaxSize) text_[size_++] = c;
  }
  void Append(std::string_view text) {
    for (char c : text) push_back(c);
  }
  void pop_back() { --size_; }
  void resize(size_t size) { size_ = static_cast<uint8_t>(size); }

  friend bool operator==(const DosName& a, const DosName& b) {
    return a.size_ == b.size_ && a.view() == b.view();
  }

 private:
  std::array<char, kMaxSize> text_{};
  uint8_t size_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOS_NAME_H_
