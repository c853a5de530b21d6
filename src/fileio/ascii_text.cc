/*
 * Folds ASCII case and trims name fields one byte at a time, with no locale, so bytes from 0x80 up
 * keep their values.
 */
#include "fileio/ascii_text.h"

namespace oqlst {

std::string UpperAsciiText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

std::string LowerAsciiText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view StoredField(std::string_view stored) {
  // The NUL cut comes first: "AB", two blanks, NUL, "X" gives "AB". Without a NUL, substr takes
  // the whole field.
  return WithoutTrailingBlanks(stored.substr(0, stored.find('\0')));
}

}  // namespace oqlst
