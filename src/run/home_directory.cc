#include "run/home_directory.h"

namespace oqlst {

ShortText HomeDirectoryFromPath(std::string_view own_path) {
  ShortText home(own_path);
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
