#ifndef OQLST_RUN_HOME_DIRECTORY_H_
#define OQLST_RUN_HOME_DIRECTORY_H_

#include <string_view>

#include "fileio/short_text.h"

namespace oqlst {

inline constexpr char kHomeTag[] = "OQLST";

// The program's own path with its file name taken off at the home tag:
// 13 characters are deleted from the character before the first "OQLST";
// nothing when the tag is missing or stands at the very start.
ShortText HomeDirectoryFromPath(std::string_view own_path);

}  // namespace oqlst

#endif  // OQLST_RUN_HOME_DIRECTORY_H_
