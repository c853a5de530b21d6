#ifndef OQLST_FILEIO_DOSEMU2_SHORT_NAME_H_
#define OQLST_FILEIO_DOSEMU2_SHORT_NAME_H_

#include <string>
#include <string_view>

#include "fileio/short_name_rule.h"

namespace oqlst {

// The code pages dosemu2's rule knows, which a drive table may name.
inline constexpr int kDosemu2CodePages[] = {437, 850, 852, 858, 866};

// The DOS name under which dosemu2 shows a DOS program the Linux directory
// entry `linux_name` when it runs with code page `code_page` (437, 850,
// 852, 858 or 866; 437 for another), in that page's bytes and upper case.
// `linux_name` is taken in UTF-8, each character as dosemu2 puts it in the
// page: an ASCII byte is that character, a character of the page (one of
// its pictures 1-31 too) is its code, one the page lacks the code of a
// character like it where dosemu2 knows one ("Ø" is "φ" on 437), else "?",
// and one beyond U+FFFF is "_". A name that is not UTF-8 is "~00", as
// dosemu2 makes an empty name.
//
// Returns "" when the entry is shown under its own name with ASCII letters
// upper-cased: an ASCII name of 1 to 12 characters, each a letter, a digit
// or one of ._^$~!#%&-{}()@'` , with at most 8 before its first dot, and
// after that dot, if any, 1 to 3 characters and no other dot; "." and ".."
// too. "readme.txt" and "README.TXT" both give "".
//
// Otherwise returns the short name, which depends on the name alone, not
// on the directory, every letter in upper case as dosemu2 cases it through
// the page ("résumé.doc" is "R\x90SUM\x90.DOC" on 437, "ó" is "O"):
//   - a name that is 8.3 in the page's codes (any code 128-255 counts as a
//     letter) is that name; one that is 8.3 but for one dot at its end is
//     the name without the dot ("readme." is "README");
//   - any other name: up to 5 of its allowed characters before its last
//     dot (dots left out), "~", two characters (0-9, A-Z, _-!@#$%) of a
//     checksum of the name's codes, and, when the name has a dot after its
//     first character, "." and up to 3 allowed characters after the last
//     dot; "___" for the extension when the only dot is the first
//     character. The checksum covers the name before its last dot when what
//     follows that dot is 1 to 3 characters without an upper-case letter,
//     else the whole name, so case counts: "newuploads-07.txt" is
//     "NEWUP~Q1.TXT", "NEWUPLOADS-07.TXT" is "NEWUP~KE.TXT".
std::string Dosemu2ShortName(std::string_view linux_name, int code_page = 437);

// dosemu2's names as a rule of the DOS view, under code page `code_page`
// (437 for one dosemu2's rule does not know). Each entry's DOS name is
// Dosemu2ShortName's, or its own name with ASCII letters in upper case; it
// depends on the name alone. An entry whose name equals, but for the case
// of ASCII letters, that of one listed before it has none: dosemu2 hides
// it. A DOS name is first tried as the Linux name it is in lower case
// (through the page, in UTF-8), before any entry's DOS name, as dosemu2
// does; dosemu2 numbers nothing apart, so two entries may share a DOS
// name: the one listed first is found.
const ShortNameRule& Dosemu2ShortNames(int code_page = 437);

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSEMU2_SHORT_NAME_H_
