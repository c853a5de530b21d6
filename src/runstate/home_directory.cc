#include "runstate/home_directory.h"

namespace oqlst {

HomePath::HomePath(std::string_view text) {
  while (size_ < kMaxSize && size_ < text.size()) {
    data_[size_] = text[size_];
    ++size_;
  }
}

void HomePath::Erase(size_t start, size_t count) {
  if (start >= size_) return;
  if (count > size_ - start) count = size_ - start;
  for (size_t i = start; i + count < size_; ++i) data_[i] = data_[i + count];
  size_ -= count;
}

HomePath HomeDirectoryFromPath(std::string_view own_path) {
  HomePath home(own_path);
  // The separator before the file name and up to 12 characters of an 8.3
  // name and extension.
  constexpr size_t kNameWithSeparator = 13;
  size_t tag = home.view().find(kHomeTag);
  if (tag != std::string_view::npos && tag > 0) {
    home.Erase(tag - 1, kNameWithSeparator);
  }
  return home;
}

}  // namespace oqlst
