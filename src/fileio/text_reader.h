#ifndef OQLST_FILEIO_TEXT_READER_H_
#define OQLST_FILEIO_TEXT_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "platform/file_system.h"

namespace oqlst {

// The run's one text file, read line by line through a 128-byte buffer
// refilled by whole blocks. Each operation returns its own outcome. A read
// that failed stays with the reader until a file is opened again: from
// then on ReadLine gives an empty line without reading (and returns that
// failure), AtEnd answers true with it, and Close reports it.
class TextReader {
 public:
  static constexpr size_t kBufferSize = 128;
  static constexpr uint8_t kCtrlZ = 26;

  explicit TextReader(FileLayer* layer) : layer_(layer) {}

  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens an existing file for reading. Empty name: error 2; anything but
  // a regular file: error 5. With `whole_name` the name is not cut at 79
  // bytes (a program's name).
  FileStatus Open(std::string_view name, bool whole_name = false);
  // Opens for reading a file named by the host system (a DOS name, see
  // FileLayer::OpenHostFile), with Open's outcomes otherwise; the result
  // tells the Linux file opened or tried.
  HostOpen OpenHost(std::string_view name);
  // Reads the next line into *line: the bytes up to, not including, the
  // first CR, LF or Ctrl-Z, at most 255. Then skips the rest of the line
  // up to and including the next CR or LF, and one LF right after a CR; a
  // Ctrl-Z stops the skipping and is not consumed. At the end of the text
  // the line is empty and nothing fails. Not open: error 104.
  FileStatus ReadLine(ShortText* line);
  // *at_end: true at the physical end of the file and when the next byte
  // is a Ctrl-Z; consumes nothing. On a failure (not open: error 104)
  // *at_end is true too.
  FileStatus AtEnd(bool* at_end);
  // Closes the file; not open: error 103. After a close that succeeded, a
  // read that failed before it is the result.
  FileStatus Close();

  bool is_open() const { return open_; }

 private:
  // Opens `name` as `mode` says (kCreate is not for a reader); a file
  // still open is dropped first.
  HostOpen OpenNamed(std::string_view name, OpenMode mode);
  // Makes sure a byte is buffered; false at the end or on a failure (which
  // stays in failure_).
  bool Fill();

  FileLayer* layer_;
  bool open_ = false;
  FileHandle handle_ = -1;
  size_t next_ = 0;
  size_t size_ = 0;
  // The read that failed since the file was opened; success when none.
  FileStatus failure_;
  uint8_t buffer_[kBufferSize];
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_TEXT_READER_H_
