#ifndef OQLST_FILEIO_BYTE_FILE_H_
#define OQLST_FILEIO_BYTE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fileio/file_layer.h"
#include "platform/file_system.h"

namespace oqlst {

// A file of one-byte records: the host's conference and area files, the
// listings, and the master list. Each operation returns its own outcome;
// nothing here ever stops the run. A write or a copy that failed stays
// with the file until it is opened again: failure() tells it and Close
// reports it, so that a copy that failed is reported at the close after
// it. A failed seek or read is told by its own status alone.
//
// One-byte reads are served from a buffer of the file, and a seek that
// stays inside what is buffered makes no system call; nor does a one-byte
// read at an end of the file that the last read found.
class ByteFile {
 public:
  static constexpr size_t kBufferSize = 4096;

  explicit ByteFile(FileLayer* layer) : layer_(layer) {}
  // One-byte reads served from `buffer`, `capacity` bytes that outlive the
  // file, read from the system a block of that size at a time.
  ByteFile(FileLayer* layer, uint8_t* buffer, size_t capacity)
      : layer_(layer), buffer_(buffer), capacity_(capacity) {}

  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Opens an existing file for reading (the program never writes to
  // these). Empty name: error 2. A directory: error 5.
  FileStatus Open(std::string_view name);
  // Opens for reading a file named by the host system (a DOS name, see
  // FileLayer::OpenHostFile), with Open's outcomes otherwise; the result
  // tells the Linux file opened or tried.
  HostOpen OpenHost(std::string_view name);
  // The same into *opened, written over; the room of its Linux path is
  // kept for the next name.
  void OpenHost(std::string_view name, HostOpen* opened);
  // Creates the file or empties an existing one, open for writing. A file
  // of more than one name gives its name to a new file; *replaced_names
  // (when given) is then its count of names, else 0 (see
  // FileSystem::CreateForWriting).
  FileStatus Create(std::string_view name, uint64_t* replaced_names = nullptr);
  // Moves to byte `position`; at or beyond the end is no failure. Not
  // open: 103.
  FileStatus Seek(int64_t position);
  // Reads one byte into *last_byte. At the end nothing is read, *last_byte
  // keeps its value and the error is 100. Not open: 103. Succeeds when a
  // byte was read.
  FileStatus ReadByte(uint8_t* last_byte);
  // When the `size` bytes at the position are all buffered, moves past
  // them and returns them, exactly as `size` one-byte reads would have read
  // them (none of which could fail); otherwise returns nothing and changes
  // nothing. The bytes stay valid until the next operation on the file.
  [[nodiscard]] std::string_view TakeBuffered(size_t size);
  // Reads up to `size` bytes; *count is how many (0 at the end). On a
  // failure *count is 0. Not open: 103.
  FileStatus ReadBlock(void* buffer, size_t size, size_t* count);
  // Writes `size` bytes; *count is how many were stored. A count below
  // `size` (a full disk) is a failure with error 101. A size of 0 writes
  // nothing and does not touch the file. Not open: 103. A failure stays
  // with the file.
  FileStatus WriteBlock(const void* buffer, size_t size, size_t* count);
  // Moves bytes from `source`, at its position, to this file with the same
  // outcome as source->ReadBlock(buffer, size) followed by
  // WriteBlock(buffer, that count): *read is the count taken from the
  // source and *written the count stored, with the same failures and
  // error numbers. The system copies the bytes itself where it can, up to
  // `system_size` of them in one request (and maybe fewer before the end);
  // `buffer` (`size` bytes) carries up to `size` where it cannot. A
  // failure, of either side, stays with both files.
  FileStatus CopyBlockFrom(ByteFile* source, void* buffer, size_t size,
                           size_t system_size, size_t* read, size_t* written);
  // Closes the file; not open: 103. The file is closed even when the
  // system reports a failure. After a close that succeeded, a failure that
  // stayed with the file is the result.
  FileStatus Close();

  bool is_open() const { return open_; }
  // The write or copy that failed since the file was opened, the newest
  // one; success when none did.
  FileStatus failure() const { return failure_; }
  // Whether the last CopyBlockFrom from this host file was a copy by the
  // system that moved some bytes, fewer than asked, and left the position at
  // the size the file had when it was opened: its end, unless it grew at that
  // very moment. A copy that goes past that size finds a file that grows,
  // and only a count of 0 tells its end.
  bool copied_to_size_at_open() const { return copied_to_size_at_open_; }

 private:
  // Opens `name` as `mode` says; a handle still open is closed first.
  HostOpen OpenNamed(std::string_view name, OpenMode mode,
                     uint64_t* replaced_names = nullptr);
  // Closes a handle still open and forgets what the file held.
  void Reset();
  // Keeps a failure of a write or a copy; returns `status`.
  FileStatus Keep(FileStatus status) {
    if (!status) failure_ = status;
    return status;
  }
  // Moves the system's position to position_ if it is elsewhere.
  FileStatus SyncSystemPosition();
  void DropBuffer();
  // True when the system's position is the file's and nothing is buffered
  // there.
  bool AtSystemPosition() const;

  FileLayer* layer_;
  bool open_ = false;
  // See failure().
  FileStatus failure_;
  FileHandle handle_ = -1;
  // The file position the run sees, and where the system's is.
  int64_t position_ = 0;
  int64_t system_position_ = 0;
  // buffer_[0, buffer_size_) holds the bytes from buffer_start_ on.
  int64_t buffer_start_ = 0;
  size_t buffer_size_ = 0;
  // A read found the end of the file at buffer_start_ (the buffer then
  // holds nothing): one-byte reads there fail without asking again.
  bool end_seen_ = false;
  // Cleared once the system could not copy from this file to another:
  // CopyBlockFrom then reads and writes until the file is opened again.
  bool system_copy_ = true;
  // The size of a host file when it was opened; -1 for other files.
  int64_t size_at_open_ = -1;
  // See copied_to_size_at_open().
  bool copied_to_size_at_open_ = false;
  uint8_t own_buffer_[kBufferSize];
  uint8_t* buffer_ = own_buffer_;
  size_t capacity_ = kBufferSize;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_BYTE_FILE_H_
