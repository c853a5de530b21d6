#ifndef OQLST_RUNSTATE_LIST_NAMES_H_
#define OQLST_RUNSTATE_LIST_NAMES_H_

#include <string>
#include <string_view>

#include "fileio/short_text.h"

namespace oqlst {

// The names of a list the run writes in the home and the archiver packs,
// all made from one base name of 1 to 8 characters ("MASTER", "NEWFILES").
struct ListNames {
  ShortText file;     // the file the run creates: "newfiles.lst"
  ShortText listed;   // as the archiver is given it: "NEWFILES.LST"
  ShortText archive;  // the archive the archiver makes: "NEWFILES.ZIP"
};

// The names made from `base`, in any letter case.
ListNames ListNamesOf(std::string_view base);

// The archiver's command tail for the list: "NEWFILES.ZIP NEWFILES.LST -EX".
std::string ArchiverArgumentsOf(const ListNames& names);

// "ERROR: Archiver failed, NEWFILES.LST kept".
std::string ArchiverFailedMessageOf(const ListNames& names);

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_LIST_NAMES_H_
