/*
 * Derives the home directory from the program's own path by cutting at the first home tag, and
 * words the rule when that home proves wrong. The cut has a fixed length, so a file name over 12
 * characters leaves its tail on the home.
 */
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
  // Compared by subtraction, so a huge `count` cannot overflow.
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
    // "/srv/bbs/util/OQLST" has its tag at 14: Erase starts at 13, finds 6 bytes left and leaves
    // "/srv/bbs/util".
    home.Erase(tag - 1, kNameWithSeparator);
  }
  return home;
}

std::string HomeRuleWords(std::string_view own_path, const HomePath& home) {
  size_t tag = own_path.find(kHomeTag);
  // A slash after the tag means that a directory's name holds it.
  size_t end = tag == std::string_view::npos ? tag : own_path.find('/', tag);
  if (end == std::string_view::npos) return kHomeRule;
  std::string words = "the first ";
  words += kHomeTag;
  words += " in the program's path ";
  words += own_path;
  words += " is in the directory ";
  words += own_path.substr(0, end);
  words += ", which gave the home ";
  words += home.empty() ? std::string_view("(none)") : home.view();
  words += ": keep ";
  words += kHomeTag;
  words += " out of the names of the directories above the program";
  return words;
}

}  // namespace oqlst
