#include "fileio/dosbox_name_parts.h"

#include <algorithm>

namespace oqlst {

int CompareStart(std::string_view a, std::string_view b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

int CompareShortName(std::string_view wanted, std::string_view given) {
  const size_t tilde = given.find('~');
  if (tilde == std::string_view::npos) {
    return CompareStart(wanted, given,
                        std::max(wanted.size(), given.size()) + 1);
  }
  size_t count = tilde;
  const size_t number_size =
      std::min(given.find('.', tilde), given.size()) - tilde;
  const size_t wanted_part =
      std::min<size_t>(std::min(wanted.find('.'), wanted.size()), 8);
  if (wanted_part > count + number_size) count = wanted_part - number_size;
  return CompareStart(wanted, given, count);
}

bool EndsInDroppedDot(std::string_view name) {
  if (name.empty() || name.back() != '.') return false;
  return !(name.size() == 1 || (name.size() == 2 && name[0] == '.'));
}

}  // namespace oqlst
