#ifndef OQLST_FILEIO_FILE_NAME_H_
#define OQLST_FILEIO_FILE_NAME_H_

#include <cstddef>
#include <string_view>

namespace oqlst {

// A name as the file layer takes it: at most its first 79 bytes, ending at
// the first NUL. Nothing is trimmed and case is kept. A program's name
// (line 1 of MASTER.CFG) is taken whole, up to 255 bytes, since the program
// started is the one tested.
class FileName {
 public:
  static constexpr size_t kMaxSize = 79;
  static constexpr size_t kMaxWholeSize = 255;

  explicit FileName(std::string_view text, size_t limit = kMaxSize);

  // NUL-terminated, for the system.
  const char* c_str() const { return data_; }
  std::string_view view() const { return std::string_view(data_, size_); }
  // An empty name names no file: opening it fails with error 2.
  bool empty() const { return size_ == 0; }

 private:
  char data_[kMaxWholeSize + 1];
  size_t size_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_FILE_NAME_H_
