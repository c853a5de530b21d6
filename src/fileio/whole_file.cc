/*
 * Loads a file into a string block by block and stops as soon as the text passes the caller's
 * limit.
 */
#include "fileio/whole_file.h"

#include "fileio/byte_file.h"

namespace oqlst {

WholeFileText ReadWholeFile(FileLayer& files, std::string_view name,
                            size_t max_size) {
  WholeFileText read;
  ByteFile file(&files);
  read.error = file.Open(name).number();
  if (read.error != 0) return read;
  char buffer[ByteFile::kBufferSize];
  size_t count = 0;
  FileStatus status;
  while ((status = file.ReadBlock(buffer, sizeof(buffer), &count)) &&
         count > 0) {
    read.text.append(buffer, count);
    // Exactly max_size bytes still fit: with a limit of 100, a file of 100 bytes passes and one of
    // 101 sets too_big.
    if (read.text.size() > max_size) {
      read.too_big = true;
      read.text.resize(max_size);
      break;
    }
  }
  read.error = status.number();
  const FileStatus closed = file.Close();
  if (read.error == 0 && !read.too_big) read.error = closed.number();
  return read;
}

}  // namespace oqlst
