#include "fileio/file_name.h"

namespace oqlst {

FileName::FileName(std::string_view text, size_t limit) {
  if (limit > kMaxWholeSize) limit = kMaxWholeSize;
  while (size_ < limit && size_ < text.size() && text[size_] != '\0') {
    data_[size_] = text[size_];
    ++size_;
  }
  data_[size_] = '\0';
}

}  // namespace oqlst
