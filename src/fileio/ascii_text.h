#ifndef OQLST_FILEIO_ASCII_TEXT_H_
#define OQLST_FILEIO_ASCII_TEXT_H_

#include <string>
#include <string_view>

namespace oqlst {

// `c` in upper case when it is an ASCII letter; every other byte (code page
// letters too) as it is.
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// `c` in lower case when it is an ASCII letter; every other byte as it is.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// `text` with its ASCII letters in upper case, every other byte as it is.
std::string UpperAsciiText(std::string_view text);

// `text` with its ASCII letters in lower case, every other byte as it is.
std::string LowerAsciiText(std::string_view text);

// True when `a` and `b` have the same bytes, an ASCII letter matching its
// other case; every other byte (code page 437's letters too) matches only
// itself.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` without the blanks (' ', nothing else) at its end, as the host pads
// its names.
std::string_view WithoutTrailingBlanks(std::string_view text);

// A name field of a host record as it is shown: up to its first NUL, the
// host's padding of blanks dropped.
std::string_view StoredField(std::string_view stored);

}  // namespace oqlst

#endif  // OQLST_FILEIO_ASCII_TEXT_H_
