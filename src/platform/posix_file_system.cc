#include "platform/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/errno_map.h"

namespace oqlst {
namespace {

static_assert(sizeof(off_t) >= sizeof(int64_t),
              "file positions need a 64-bit off_t");

// True when the directory that `name` would be in does not exist (or is
// no directory).
bool DirectoryMissing(const char* name) {
  const char* slash = strrchr(name, '/');
  if (slash == nullptr) return false;  // the working directory
  char directory[PATH_MAX];
  size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
  if (length >= sizeof(directory)) return true;
  memcpy(directory, name, length);
  directory[length] = '\0';
  struct stat status;
  return stat(directory, &status) != 0 || !S_ISDIR(status.st_mode);
}

// The error number of a failed call on `name`, from the errno it left.
int NameError(int error, FileOp op, const char* name) {
  return FileErrorFromErrno(error, op,
                            error == ENOENT && DirectoryMissing(name));
}

int OpenFile(const char* name, int flags, FileOp op, FileHandle* handle,
             struct stat* status_out) {
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return NameError(errno, op, name);
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error = errno;
    close(fd);
    return FileErrorFromErrno(error, op);
  }
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    return FileErrorFromErrno(EISDIR, op);
  }
  *handle = fd;
  *status_out = status;
  return 0;
}

}  // namespace

int PosixFileSystem::OpenForReading(const char* name, FileHandle* handle) {
  struct stat status;
  FileHandle fd = -1;
  int error = OpenFile(name, O_RDONLY, FileOp::kOpen, &fd, &status);
  if (error != 0) return error;
  for (int i = 0; i < written_count_; ++i) {
    if (written_[i].device == status.st_dev &&
        written_[i].inode == status.st_ino) {
      close(fd);
      return FileErrorFromErrno(EACCES, FileOp::kOpen);
    }
  }
  *handle = fd;
  return 0;
}

int PosixFileSystem::CreateForWriting(const char* name, FileHandle* handle) {
  struct stat status;
  int error = OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC, FileOp::kCreate,
                       handle, &status);
  if (error == 0 && written_count_ < kMaxWrittenFiles) {
    written_[written_count_++] = {*handle, static_cast<uint64_t>(status.st_dev),
                                  static_cast<uint64_t>(status.st_ino)};
  }
  return error;
}

int PosixFileSystem::Read(FileHandle handle, void* buffer, size_t size,
                          size_t* count) {
  *count = 0;
  ssize_t n;
  do {
    n = read(handle, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FileErrorFromErrno(errno, FileOp::kRead);
  *count = static_cast<size_t>(n);
  return 0;
}

int PosixFileSystem::Write(FileHandle handle, const void* buffer, size_t size,
                           size_t* count) {
  const char* bytes = static_cast<const char*>(buffer);
  size_t stored = 0;
  int result = 0;
  while (stored < size) {
    ssize_t n = write(handle, bytes + stored, size - stored);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk ends the write; the short count tells the caller.
      if (errno != ENOSPC && errno != EDQUOT) {
        result = FileErrorFromErrno(errno, FileOp::kWrite);
      }
      break;
    }
    if (n == 0) break;
    stored += static_cast<size_t>(n);
  }
  *count = stored;
  return result;
}

int PosixFileSystem::Seek(FileHandle handle, int64_t position) {
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) {
    return FileErrorFromErrno(errno, FileOp::kSeek);
  }
  return 0;
}

int PosixFileSystem::Close(FileHandle handle) {
  for (int i = 0; i < written_count_; ++i) {
    if (written_[i].handle == handle) {
      written_[i] = written_[--written_count_];
      break;
    }
  }
  // On Linux the handle is released even when close reports EINTR, so it
  // must not be closed again.
  if (close(handle) != 0 && errno != EINTR) {
    return FileErrorFromErrno(errno, FileOp::kClose);
  }
  return 0;
}

int PosixFileSystem::Delete(const char* name) {
  if (unlink(name) != 0) return NameError(errno, FileOp::kDelete, name);
  return 0;
}

int PosixFileSystem::ChangeDirectory(const char* path) {
  if (chdir(path) != 0) {
    return FileErrorFromErrno(errno, FileOp::kChangeDirectory);
  }
  return 0;
}

int PosixFileSystem::CopyRange(FileHandle from, FileHandle to, size_t size,
                               size_t* count) {
  *count = 0;
  ssize_t n;
  do {
    n = copy_file_range(from, nullptr, to, nullptr, size, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FileErrorFromErrno(errno, FileOp::kCopy);
  *count = static_cast<size_t>(n);
  return 0;
}

int PosixFileSystem::ListDirectory(
    const char* path, const std::function<bool(std::string_view name)>& visit) {
  DIR* directory = opendir(path);
  if (directory == nullptr) {
    return FileErrorFromErrno(errno, FileOp::kList);
  }
  int result = 0;
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(directory);
    if (entry == nullptr) {
      if (errno != 0) result = FileErrorFromErrno(errno, FileOp::kList);
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) break;
  }
  closedir(directory);
  return result;
}

NodeKind PosixFileSystem::Probe(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0) return NodeKind::kMissing;
  return S_ISDIR(status.st_mode) ? NodeKind::kDirectory : NodeKind::kFile;
}

int PosixFileSystem::RealPath(const char* path, std::string* real) {
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return NameError(errno, FileOp::kOpen, path);
  real->assign(resolved);
  free(resolved);
  return 0;
}

std::string PosixFileSystem::UserHomeDirectory() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return std::string();
}

}  // namespace oqlst
