#ifndef OQLST_RUNSTATE_LEFTOVERS_H_
#define OQLST_RUNSTATE_LEFTOVERS_H_

#include <cstdint>
#include <string_view>

#include "fileio/file_layer.h"
#include "fileio/short_text.h"

namespace oqlst {

// What a run cut short (a closed terminal, a kill) may leave in the home,
// which stops a later run. Each looks in the working directory.

// The start of the name of the archiver adapter's private directory.
inline constexpr char kAdapterDirectoryPrefix[] = ".oqlst-zip.";

// A name the archiver adapter's directory has, into *name; false when the
// home holds none. The error of a listing that failed goes to *error (0
// otherwise).
bool FindAdapterDirectory(FileLayer& files, ShortText* name, int* error);

// The list `list` ("master.lst", "newfiles.lst") has a second name
// (another link to it, as the adapter makes): true, its count of names
// into *links. A missing list is none (*links 0); any other error is
// returned in *error (0 otherwise).
bool ListHasSecondName(FileLayer& files, std::string_view list, uint64_t* links,
                       int* error);

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_LEFTOVERS_H_
