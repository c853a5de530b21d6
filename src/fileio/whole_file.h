#ifndef OQLST_FILEIO_WHOLE_FILE_H_
#define OQLST_FILEIO_WHOLE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "fileio/file_layer.h"

namespace oqlst {

// A small text file as read whole: `error` is the open's, the read's or
// the close's error number (0 for none), `too_big` tells that it holds
// more than the most asked for (then `text` is cut there, and the close's
// outcome is not looked at).
struct WholeFileText {
  int error = 0;
  bool too_big = false;
  std::string text;
};

// Reads the file `name` of the working directory whole, up to `max_size`
// bytes.
WholeFileText ReadWholeFile(FileLayer& files, std::string_view name,
                            size_t max_size);

}  // namespace oqlst

#endif  // OQLST_FILEIO_WHOLE_FILE_H_
