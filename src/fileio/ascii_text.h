#ifndef OQLST_FILEIO_ASCII_TEXT_H_
#define OQLST_FILEIO_ASCII_TEXT_H_

#include <string_view>

namespace oqlst {

// True when `a` and `b` have the same bytes, an ASCII letter matching its
// other case; every other byte (code page 437's letters too) matches only
// itself.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` without the blanks (' ', nothing else) at its end, as the host pads
// its names.
std::string_view WithoutTrailingBlanks(std::string_view text);

}  // namespace oqlst

#endif  // OQLST_FILEIO_ASCII_TEXT_H_
