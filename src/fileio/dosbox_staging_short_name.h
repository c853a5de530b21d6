#ifndef OQLST_FILEIO_DOSBOX_STAGING_SHORT_NAME_H_
#define OQLST_FILEIO_DOSBOX_STAGING_SHORT_NAME_H_

#include <string>
#include <string_view>

#include "fileio/short_name_rule.h"

namespace oqlst {

// The code page 437 bytes DOSBox Staging (0.84 on) makes of a Linux name
// before it names the entry: each ASCII character as it is, each other
// character its code 128-255; a byte that starts no UTF-8 character, or a
// character cut short, one "?". Empty for a name with a control character
// (1-31, 127), or with a character that has no code 128-255 on the page
// (the pictures of the codes 1-31 among them): such an entry has no name
// of its own.
std::string StagingCodePage437Form(std::string_view linux_name);

// DOSBox Staging's names from 0.84 on. The Linux name becomes its code
// page 437 form (StagingCodePage437Form), in which only ASCII letters are
// put in upper case; then 0.74's rule follows on those bytes (see
// DosboxShortNames), but for the number: it is one more than that of the
// last of a run of entries sharing the name's beginning, as a binary
// search finds it among all the directory's entries in DOS name order,
// where an entry that keeps its own name counts 0 and an entry of another
// beginning breaks the run. So a Linux file "newupl~3.lst" gives the
// long names after it "NEWUPL~1.LST" again and again. An entry whose form
// is empty has the empty DOS name, and the next such ones "~1", "~2"...
// Staging has no second names (Wine's are gone).
const ShortNameRule& DosboxStagingShortNames();

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSBOX_STAGING_SHORT_NAME_H_
