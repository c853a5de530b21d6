#include "runstate/leftovers.h"

#include "platform/error_numbers.h"
#include "runstate/master_list_name.h"

namespace oqlst {

bool FindAdapterDirectory(FileLayer& files, ShortText* name, int* error) {
  *error = files.FindNameStartingWith(kAdapterDirectoryPrefix, name).number();
  return !name->empty();
}

bool MasterListHasSecondName(FileLayer& files, uint64_t* links, int* error) {
  *error = files.CountLinks(kMasterListName, links).number();
  if (*error == kErrorFileNotFound) *error = 0;
  return *error == 0 && *links > 1;
}

}  // namespace oqlst
