#ifndef OQLST_FILEIO_DOSEMU2_CODE_PAGES_H_
#define OQLST_FILEIO_DOSEMU2_CODE_PAGES_H_

#include <cstdint>
#include <string_view>

#include "encoding/code_page.h"

namespace oqlst {

// What dosemu2 makes of the characters of a host name under one of the code
// pages it can run with, beyond the page's own table: the code it puts for a
// character the page lacks, and its upper and lower case of each code.
class Dosemu2CodePage {
 public:
  struct StandIn {
    char16_t point;
    uint8_t code;
  };
  struct Cases {
    uint8_t upper[128];  // of codes 128-255
    uint8_t lower[128];
  };

  constexpr Dosemu2CodePage(const CodePage& (*page_of)(),
                            const StandIn* stand_ins, size_t stand_in_count,
                            const Cases* cases)
      : page_(page_of),
        stand_ins_(stand_ins),
        stand_in_count_(stand_in_count),
        cases_(cases) {}

  const CodePage& page() const { return page_(); }
  // The code dosemu2 gives the Unicode character `point` (below U+10000):
  // the page's own code for it; else a code of a character like it, as
  // dosemu2 approximates ("Ø" is "φ" on 437); else '?'.
  uint8_t CodeOf(char32_t point) const;
  // The code in upper and in lower case, as dosemu2 cases it: ASCII letters
  // alone below 128; above, the case of the code's character, put in the
  // page as CodeOf puts it ("ó" on 437 is "O", its capital being none of
  // the page's).
  uint8_t Upper(uint8_t code) const {
    if (code >= 128) return cases_->upper[code - 128];
    return code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 'a' + 'A')
                                      : code;
  }
  uint8_t Lower(uint8_t code) const {
    if (code >= 128) return cases_->lower[code - 128];
    return code >= 'A' && code <= 'Z' ? static_cast<uint8_t>(code - 'A' + 'a')
                                      : code;
  }
  // True for an upper-case letter: A to Z, or a code whose character has a
  // lower case.
  bool IsUpper(uint8_t code) const {
    if (code < 128) return code >= 'A' && code <= 'Z';
    return cases_->lower[code - 128] != code;
  }

 private:
  const CodePage& (*page_)();
  const StandIn* stand_ins_;  // sorted by character
  size_t stand_in_count_;
  const Cases* cases_;
};

// The code page dosemu2 takes for the locale in LANG (its language, before
// any "."): 858 for most of western Europe's and the Americas' languages
// ("de_DE.UTF-8", "fr_FR", "en_GB", "es_ES"), 852 for pl_PL and cs_CZ, 866
// for ru_RU, 437 for en_US and for a language it does not list.
int Dosemu2CodePageOfLanguage(std::string_view lang);

// True when `locale` (the first of LC_ALL, LC_CTYPE and LANG that is set)
// reads names as UTF-8, as "de_DE.UTF-8" and "C.utf8" do; under "C",
// "POSIX" or "de_DE.ISO-8859-1" dosemu2 gives every name that is not ASCII
// the DOS name "~00".
bool IsUtf8Locale(std::string_view locale);

// dosemu2's use of code page `number` (437, 850, 852, 858 or 866); null for
// another.
const Dosemu2CodePage* FindDosemu2CodePage(int number);

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSEMU2_CODE_PAGES_H_
