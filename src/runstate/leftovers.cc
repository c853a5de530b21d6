/*
 * Two probes of the working directory that hand back a yes or no and put the file layer's error
 * number in *error.
 */
#include "runstate/leftovers.h"

#include "platform/error_numbers.h"

namespace oqlst {

bool FindAdapterDirectory(FileLayer& files, ShortText* name, int* error) {
  *error = files.FindNameStartingWith(kAdapterDirectoryPrefix, name).number();
  return !name->empty();
}

bool ListHasSecondName(FileLayer& files, std::string_view list, uint64_t* links,
                       int* error) {
  *error = files.CountLinks(list, links).number();
  // A missing list is an answer, not a failure.
  if (*error == kErrorFileNotFound) *error = 0;
  return *error == 0 && *links > 1;
}

}  // namespace oqlst
