#ifndef OQLST_PLATFORM_FILE_SYSTEM_H_
#define OQLST_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace oqlst {

// The system's handle of an open file.
using FileHandle = int;

// What a name stands for, after symbolic links.
enum class NodeKind { kMissing, kFile, kDirectory };

// The operating system's files, as the file layer needs them. Every call
// returns 0 on success or one of the file layer's error numbers (see
// errno_map.h for how the system's errors become those numbers).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading only. A directory fails with 5, and
  // so does a file that this file system holds open for writing (the
  // master list is never read while it is written: copied into itself, it
  // would grow for as long as it is read).
  virtual int OpenForReading(const char* name, FileHandle* handle) = 0;
  // Creates the file, or empties an existing one, and opens it for writing
  // only. A directory fails with 5.
  virtual int CreateForWriting(const char* name, FileHandle* handle) = 0;
  // Reads up to `size` bytes at the file's position; *count is 0 at the end.
  virtual int Read(FileHandle handle, void* buffer, size_t size,
                   size_t* count) = 0;
  // Writes `size` bytes at the file's position. A full disk is not an
  // error: *count then tells how many bytes were stored.
  virtual int Write(FileHandle handle, const void* buffer, size_t size,
                    size_t* count) = 0;
  // Moves to `position` bytes from the start; beyond the end is no error.
  virtual int Seek(FileHandle handle, int64_t position) = 0;
  virtual int Close(FileHandle handle) = 0;
  virtual int Delete(const char* name) = 0;
  // A missing directory is error 3.
  virtual int ChangeDirectory(const char* path) = 0;
  // Copies up to `size` bytes from `from` to `to` inside the system, each
  // file at its own position and both positions moving on; *count is how
  // many, 0 at the end of `from`. A failure copies nothing. It also stands
  // for files that the system cannot copy between (a pipe, a device,
  // another file system): the caller then moves the bytes through Read and
  // Write, which tell what is really wrong. A full disk is a failure here.
  // The default cannot copy at all.
  virtual int CopyRange(FileHandle from, FileHandle to, size_t size,
                        size_t* count);

  // The calls below serve the lookup of names written by a DOS host; they
  // change nothing.

  // Calls `visit` with the name of every entry of the directory `path`
  // ("." and ".." left out), in the system's order, until it returns
  // false. Returns 0, or the error number of a directory that cannot be
  // listed: 3 when it is missing or no directory, 5 when it may not be
  // read.
  virtual int ListDirectory(
      const char* path,
      const std::function<bool(std::string_view name)>& visit) = 0;
  // What `name` stands for; kMissing also when it cannot be looked at.
  // Anything that is not a directory (a device, a FIFO) is a kFile.
  virtual NodeKind Probe(const char* name) = 0;
  // The absolute form of `path` with every symbolic link, "." and ".."
  // resolved, into *real. Returns 0, or the error number (2 or 3 for a
  // path that does not exist).
  virtual int RealPath(const char* path, std::string* real) = 0;
  // The user's own home directory, the one "~" stands for; empty when the
  // system knows none.
  virtual std::string UserHomeDirectory() = 0;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_FILE_SYSTEM_H_
