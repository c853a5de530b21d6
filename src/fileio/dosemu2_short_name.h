#ifndef OQLST_FILEIO_DOSEMU2_SHORT_NAME_H_
#define OQLST_FILEIO_DOSEMU2_SHORT_NAME_H_

#include <string>
#include <string_view>

#include "fileio/short_name_rule.h"

namespace oqlst {

// The DOS name under which dosemu2 shows a DOS program the Linux directory
// entry `linux_name`, in code page 437 bytes and upper case. `linux_name`
// is taken in UTF-8: an ASCII byte is that character, a character that is
// code page 437's glyph for a code 128-255 (or 1-31, 127) is that code,
// and one beyond U+FFFF is "_".
//
// Returns "" when the entry is shown under its own name upper-cased: a
// name of 1 to 12 characters, each a letter, a digit, a code 128-255 or
// one of ._^$~!#%&-{}()@'` , with at most 8 before its first dot, and
// after that dot, if any, 1 to 3 characters and no other dot; "." and ".."
// too. "readme.txt" and "README.TXT" both give "".
//
// Otherwise returns the short name, which depends on the name alone, not
// on the directory:
//   - a name that is 8.3 but for one dot at its end: the name without the
//     dot ("readme." is "README"); an 8.3 name with a character beyond
//     U+FFFF: the name with "_" for it;
//   - any other name: up to 5 of its allowed characters before its last
//     dot (dots left out), "~", two characters (0-9, A-Z, _-!@#$%) of a
//     checksum of the name's bytes, and, when the name has a dot after its
//     first character, "." and up to 3 allowed characters after the last
//     dot; "___" for the extension when the only dot is the first
//     character. The checksum covers the name before its last dot when what
//     follows that dot is 1 to 3 characters without an upper-case letter,
//     else the whole name, so case counts: "newuploads-07.txt" is
//     "NEWUP~Q1.TXT", "NEWUPLOADS-07.TXT" is "NEWUP~KE.TXT".
// An entry whose name is not UTF-8, or holds a character code page 437
// lacks or a NUL, has no DOS name known here: "" as well.
std::string Dosemu2ShortName(std::string_view linux_name);

// dosemu2's names as a rule of the DOS view: each entry's DOS name is
// Dosemu2ShortName's, or its own name with ASCII letters in upper case; it
// depends on the name alone. dosemu2 numbers nothing apart, so two entries
// may share a DOS name: the one listed first is found.
const ShortNameRule& Dosemu2ShortNames();

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSEMU2_SHORT_NAME_H_
