#ifndef OQLST_FILEIO_DOS_NAME_H_
#define OQLST_FILEIO_DOS_NAME_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace oqlst {

// The DOS name of one directory entry, kept in place: at most 12 bytes
// (8.3), or the mark that it is the entry's Linux name itself with its
// ASCII letters in upper case, of any length (see IsLinuxNameInUpperCase).
class DosName {
 public:
  static constexpr size_t kMaxSize = 12;

  DosName() = default;
  // `text` cut to 12 bytes.
  explicit DosName(std::string_view text) { Append(text); }

  // The name that stands for the entry's Linux name in upper case.
  static DosName LinuxNameInUpperCase() {
    DosName name;
    name.size_ = kLinuxName;
    return name;
  }
  bool IsLinuxNameInUpperCase() const { return size_ == kLinuxName; }

  // The bytes of the name; empty for the Linux name's mark.
  std::string_view view() const {
    return {text_.data(), size_ == kLinuxName ? size_t{0} : size_t{size_}};
  }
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
  static constexpr uint8_t kLinuxName = 0xFF;

  std::array<char, kMaxSize> text_{};
  uint8_t size_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOS_NAME_H_
