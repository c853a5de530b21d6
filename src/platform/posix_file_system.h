#ifndef OQLST_PLATFORM_POSIX_FILE_SYSTEM_H_
#define OQLST_PLATFORM_POSIX_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace oqlst {

// The files of the running Linux system. Existing files are only ever
// opened for reading, with O_NONBLOCK; anything but a regular file fails
// every open with 5, as a directory would on the system the program was
// made for, and so does a file this object holds open for writing. Files
// are created with O_NOFOLLOW and emptied only once they are known to be
// a regular file of one link. Interrupted reads and writes are retried,
// and a write goes on until every byte is stored or the disk is full.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  ~PosixFileSystem() override;

  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  using FileSystem::OpenForReading;
  int OpenForReading(const char* name, FileHandle* handle,
                     uint64_t* size) override;
  using FileSystem::CreateForWriting;
  int CreateForWriting(const char* name, FileHandle* handle,
                       uint64_t* replaced_names) override;
  int Read(FileHandle handle, void* buffer, size_t size,
           size_t* count) override;
  int Write(FileHandle handle, const void* buffer, size_t size,
            size_t* count) override;
  int Seek(FileHandle handle, int64_t position) override;
  int Close(FileHandle handle) override;
  int Delete(const char* name) override;
  int ChangeDirectory(const char* path) override;
  // copy_file_range, which the kernel may do without a copy through the
  // program's memory.
  int CopyRange(FileHandle from, FileHandle to, size_t size,
                size_t* count) override;
  // flock on the file opened with O_NOFOLLOW and O_CLOEXEC; the
  // descriptor that holds the lock is never closed, so the lock lasts
  // until the process ends.
  int LockFile(const char* name, char* holder, size_t holder_size) override;
  int WriteLockRecord(const char* record, size_t size) override;
  // The file opened for reading only, with O_NOFOLLOW, and its rights to
  // be written asked of the system, as the running user's own.
  int InspectLockFile(const char* name, LockFileEntry* entry, char* holder,
                      size_t holder_size) override;
  // lstat.
  int CreateUniqueFile(const char* prefix, FileHandle* handle,
                       std::string* name) override;
  int Rename(const char* from, const char* to) override;
  EntryKind LookAtEntry(const char* name, uint32_t* owner) override;
  int CountLinks(const char* name, uint64_t* links) override;
  // opendir and readdir.
  int ListDirectory(
      const char* path,
      const std::function<bool(std::string_view name)>& visit) override;
  // stat.
  NodeKind Probe(const char* name) override;
  FileFacts Inspect(const char* name) override;
  // lstat.
  bool HasEntry(const char* name) override;
  // realpath.
  int RealPath(const char* path, std::string* real) override;
  // $HOME, else the home directory of the user's password entry.
  std::string UserHomeDirectory() override;
  // getpwnam_r.
  bool HomeOfUser(const char* user, std::string* home) override;
  bool LinkTarget(const char* name, std::string* target) override;
  bool UserName(uint32_t id, std::string* name) override;
  uint32_t RunningUser() override;
  int FreeSpace(const char* path, uint64_t* bytes) override;

 private:
  // A file open for writing, known by its device and inode so that no
  // other name of it can be opened for reading.
  struct WrittenFile {
    FileHandle handle;
    uint64_t device;
    uint64_t inode;
  };
  // The program writes one file at a time; more are not tracked.
  static constexpr int kMaxWrittenFiles = 4;

  // The descriptor that holds the lock of LockFile; -1 before.
  int lock_fd_ = -1;

  WrittenFile written_[kMaxWrittenFiles];
  int written_count_ = 0;

  // A file this object created, by the name it was created with, so that
  // Delete removes that file and no other that took its name since. A
  // descriptor of it is kept until then (-1 once deleted), so that its
  // inode is not given to another file.
  struct Created {
    char name[256];
    uint64_t device;
    uint64_t inode;
    int kept;
  };
  static constexpr int kMaxCreatedFiles = 4;

  Created created_[kMaxCreatedFiles];
  int created_count_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_POSIX_FILE_SYSTEM_H_
