/*
 * Copies a name into a fixed buffer, cut at the limit or the first NUL.
 */
#include "fileio/file_name.h"

#include <algorithm>
#include <cstring>

namespace oqlst {

FileName::FileName(std::string_view text, size_t limit) {
  // Leaves room for the NUL: at most 255 bytes in the 256-byte buffer.
  if (limit > kMaxWholeSize) limit = kMaxWholeSize;
  size_t size = std::min(limit, text.size());
  if (size > 0) {
    // The name ends at its first NUL.
    const void* nul = std::memchr(text.data(), '\0', size);
    if (nul != nullptr) {
      size = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    }
    std::memcpy(data_, text.data(), size);
  }
  size_ = size;
  data_[size_] = '\0';
}

}  // namespace oqlst
