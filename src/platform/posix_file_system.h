#ifndef OQLST_PLATFORM_POSIX_FILE_SYSTEM_H_
#define OQLST_PLATFORM_POSIX_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"

namespace oqlst {

// The files of the running Linux system. Existing files are only ever
// opened for reading; a directory fails every open with 5, as it would on
// the system the program was made for. Interrupted reads and writes are
// retried, and a write goes on until every byte is stored or the disk is
// full.
class PosixFileSystem : public FileSystem {
 public:
  int OpenForReading(const char* name, FileHandle* handle) override;
  int CreateForWriting(const char* name, FileHandle* handle) override;
  int Read(FileHandle handle, void* buffer, size_t size,
           size_t* count) override;
  int Write(FileHandle handle, const void* buffer, size_t size,
            size_t* count) override;
  int Seek(FileHandle handle, int64_t position) override;
  int Close(FileHandle handle) override;
  int Delete(const char* name) override;
  int ChangeDirectory(const char* path) override;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_POSIX_FILE_SYSTEM_H_
