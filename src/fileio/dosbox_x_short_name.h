#ifndef OQLST_FILEIO_DOSBOX_X_SHORT_NAME_H_
#define OQLST_FILEIO_DOSBOX_X_SHORT_NAME_H_

#include "fileio/short_name_rule.h"

namespace oqlst {

// DOSBox-X's names, under its loaded code page `code_page` (437, 850, 852,
// 858 or 866; 437 for another) and with its long names on (`lfn`) or off.
//
// A Linux name is first put in the page: a name that is not UTF-8, or holds
// a character the page lacks, is not shown at all (DOSBox-X hides it). The
// rest follow DOSBox 0.74's rule with three differences. In upper case
// (ASCII letters only), a name whose part before its first dot, after any
// leading dots, is empty or longer than 8, whose extension is longer than
// 3, which has a second dot, or holds a code up to 32, 127 or one of
// " + = , ; : < > [ ] | \ ? * is numbered, those characters as "_":
// "a+b.txt" is "A_B~1.TXT", "files.." is "FILES~1". Leading dots go, and
// the name is numbered, before an extension of more than 3 characters and
// before a short one too: ".ab" is "AB~1". The check whether an 8.3 name
// is taken already is DOSBox-X's search of the entries named before it in
// the order listed (a binary search on a list that is not sorted, with "."
// and ".." first), which may miss a name given before or meet one; with
// long names on, an entry whose name equals the new one but for ASCII case
// counts too. The names are then sorted as DOSBox-X sorts them, which does
// not keep the order of two entries of one DOS name.
//
// A DOS name finds the entry of that name as DOSBox-X's binary search over
// the sorted list meets it; else, with long names on, the first entry in
// that list whose name in the page equals it but for ASCII case (a long
// name too: "NEWUPLOADS.LIST"); else the one whose Wine hash it is.
const ShortNameRule& DosboxXShortNames(int code_page, bool lfn);

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSBOX_X_SHORT_NAME_H_
