#include "platform/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/errno_map.h"
#include "platform/error_numbers.h"

namespace oqlst {
namespace {

// One entry of the password database by `look_up` (getpwnam_r or
// getpwuid_r with its key bound), its buffer grown while the entry does not
// fit; `take` keeps what is wanted of it. False when there is no such entry
// or `take` finds nothing in it.
template <typename LookUp, typename Take>
bool FindPasswordEntry(LookUp look_up, Take take) {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested)
                                         : 4096);
  for (;;) {
    passwd entry;
    passwd* found = nullptr;
    int error = look_up(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr && take(*found);
  }
}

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

// True when `name` exists and is something other than a regular file (a
// FIFO, socket, device or symbolic link), not following a last link.
bool IsSpecialFile(const char* name) {
  struct stat status;
  return lstat(name, &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode);
}

// Opens `name` with `flags` (O_NONBLOCK added, so that a FIFO, a terminal
// or a device cannot hold the open) and takes its status. Anything but a
// regular file is refused with 5, as a directory is; a name that cannot be
// opened because it is such a file (a socket, a FIFO with no reader when
// written, a symbolic link refused by O_NOFOLLOW) is 5 as well.
int OpenFile(const char* name, int flags, FileOp op, FileHandle* handle,
             struct stat* status_out) {
  int fd;
  do {
    fd = open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    bool refused_link = error == ELOOP && (flags & O_NOFOLLOW) != 0;
    if ((error == ENXIO || error == ENODEV || error == EOPNOTSUPP ||
         refused_link) &&
        IsSpecialFile(name)) {
      return FileErrorFromErrno(EACCES, op);
    }
    return NameError(error, op, name);
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error = errno;
    close(fd);
    return FileErrorFromErrno(error, op);
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return FileErrorFromErrno(S_ISDIR(status.st_mode) ? EISDIR : EACCES, op);
  }
  *handle = fd;
  *status_out = status;
  return 0;
}

// The lock file's open, the one test of what it opened: only a regular
// file of one name is taken (a second name would let the record land in a
// file elsewhere); 5 for anything else.
int LockFileRefusal(const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) {
    return FileErrorFromErrno(EACCES, FileOp::kLock);
  }
  return 0;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kSymbolicLink;
  if (S_ISFIFO(mode)) return EntryKind::kFifo;
  if (S_ISSOCK(mode)) return EntryKind::kSocket;
  return EntryKind::kDevice;
}

// What the lock file's holder gets: up to `holder_size` - 1 bytes from the
// start, NUL-terminated; nothing when the read fails.
void ReadHolder(int fd, char* holder, size_t holder_size) {
  if (holder_size == 0) return;
  ssize_t n;
  do {
    n = pread(fd, holder, holder_size - 1, 0);
  } while (n < 0 && errno == EINTR);
  holder[n > 0 ? n : 0] = '\0';
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  for (int i = 0; i < created_count_; ++i) {
    if (created_[i].kept >= 0) close(created_[i].kept);
  }
}

int PosixFileSystem::OpenForReading(const char* name, FileHandle* handle,
                                    uint64_t* size) {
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
  *size = static_cast<uint64_t>(status.st_size);
  return 0;
}

int PosixFileSystem::CreateForWriting(const char* name, FileHandle* handle,
                                      uint64_t* replaced_names) {
  *replaced_names = 0;
  // A file of more than one name would have the run write into the file of
  // its other names: the name is taken from it and given to a new file.
  int exclusive = 0;
  struct stat status;
  if (lstat(name, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_nlink > 1) {
    if (unlink(name) != 0) return NameError(errno, FileOp::kCreate, name);
    *replaced_names = static_cast<uint64_t>(status.st_nlink);
    exclusive = O_EXCL;
  }
  // Not emptied by the open: a file that is refused must keep its bytes.
  FileHandle fd = -1;
  int error = OpenFile(name, O_WRONLY | O_CREAT | O_NOFOLLOW | exclusive,
                       FileOp::kCreate, &fd, &status);
  if (error != 0) {
    // Another file took the name after it was removed: not the run's.
    if (exclusive != 0 && lstat(name, &status) == 0) {
      return FileErrorFromErrno(EACCES, FileOp::kCreate);
    }
    return error;
  }
  // A second name elsewhere would let the run write into another file.
  if (status.st_nlink != 1) {
    close(fd);
    return FileErrorFromErrno(EACCES, FileOp::kCreate);
  }
  int truncated;
  do {
    truncated = ftruncate(fd, 0);
  } while (truncated != 0 && errno == EINTR);
  if (truncated != 0) {
    int truncate_error = errno;
    close(fd);
    return FileErrorFromErrno(truncate_error, FileOp::kCreate);
  }
  const uint64_t device = static_cast<uint64_t>(status.st_dev);
  const uint64_t inode = static_cast<uint64_t>(status.st_ino);
  if (written_count_ < kMaxWrittenFiles) {
    written_[written_count_++] = {fd, device, inode};
  }
  size_t length = strlen(name);
  int slot = 0;
  while (slot < created_count_ && strcmp(created_[slot].name, name) != 0) {
    ++slot;
  }
  if (slot < kMaxCreatedFiles && length < sizeof(Created::name)) {
    Created& created = created_[slot];
    if (slot < created_count_ && created.kept >= 0) close(created.kept);
    memcpy(created.name, name, length + 1);
    created.device = device;
    created.inode = inode;
    // Held until the delete, so that the file's inode cannot be given to
    // another file meanwhile.
    created.kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (slot == created_count_) ++created_count_;
  }
  *handle = fd;
  return 0;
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
      // A full disk ends the write, and so does a file-size limit (with
      // SIGXFSZ ignored); the short count tells the caller.
      if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) {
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

int PosixFileSystem::CreateUniqueFile(const char* prefix, FileHandle* handle,
                                      std::string* name) {
  static constexpr char kCharacters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Names taken by other files are passed over; a directory that fills up
  // with them is not waited on for ever.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof(random), 0) != sizeof(random)) {
      return FileErrorFromErrno(errno, FileOp::kCreate);
    }
    std::string candidate = prefix;
    for (unsigned char byte : random) candidate += kCharacters[byte % 62];
    int fd;
    do {
      fd = open(candidate.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return NameError(errno, FileOp::kCreate, candidate.c_str());
    }
    // The umask may have taken bits the file must have.
    if (fchmod(fd, 0644) != 0) {
      const int error = errno;
      close(fd);
      unlink(candidate.c_str());
      return FileErrorFromErrno(error, FileOp::kCreate);
    }
    *handle = fd;
    *name = std::move(candidate);
    return 0;
  }
  return FileErrorFromErrno(EEXIST, FileOp::kCreate);
}

int PosixFileSystem::Rename(const char* from, const char* to) {
  if (rename(from, to) != 0) return NameError(errno, FileOp::kRename, to);
  return 0;
}

EntryKind PosixFileSystem::LookAtEntry(const char* name, uint32_t* owner) {
  *owner = 0;
  struct stat status;
  if (lstat(name, &status) != 0) return EntryKind::kMissing;
  *owner = static_cast<uint32_t>(status.st_uid);
  return KindOf(status.st_mode);
}

int PosixFileSystem::Delete(const char* name) {
  for (int i = 0; i < created_count_; ++i) {
    Created& created = created_[i];
    if (strcmp(created.name, name) != 0) continue;
    struct stat status;
    if (lstat(name, &status) != 0) {
      return NameError(errno, FileOp::kDelete, name);
    }
    if (created.kept < 0 ||
        static_cast<uint64_t>(status.st_dev) != created.device ||
        static_cast<uint64_t>(status.st_ino) != created.inode) {
      // Another file took the name: it is not this program's to remove.
      return FileErrorFromErrno(ENOENT, FileOp::kDelete);
    }
    close(created.kept);
    created.kept = -1;
    break;
  }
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

int PosixFileSystem::LockFile(const char* name, char* holder,
                              size_t holder_size) {
  if (holder_size > 0) holder[0] = '\0';
  int fd;
  // O_NONBLOCK: a FIFO put in the lock file's place must not hold the open.
  do {
    fd = open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
              0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return NameError(errno, FileOp::kLock, name);
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error = errno;
    close(fd);
    return FileErrorFromErrno(error, FileOp::kLock);
  }
  if (int refused = LockFileRefusal(status); refused != 0) {
    close(fd);
    return refused;
  }
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  int error = locked != 0 ? errno : 0;
  if (locked == 0 || error == EWOULDBLOCK) ReadHolder(fd, holder, holder_size);
  if (locked != 0) {
    close(fd);
    return FileErrorFromErrno(error, FileOp::kLock);
  }
  // The descriptor stays open, so the lock does too.
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = fd;
  return 0;
}

int PosixFileSystem::InspectLockFile(const char* name, LockFileEntry* entry,
                                     char* holder, size_t holder_size) {
  if (holder_size > 0) holder[0] = '\0';
  *entry = LockFileEntry();
  struct stat status;
  if (lstat(name, &status) == 0) {
    entry->kind = KindOf(status.st_mode);
    entry->links = static_cast<uint64_t>(status.st_nlink);
  }
  // As LockFile opens it, for reading only; no terminal put there becomes
  // the controlling one.
  int fd;
  do {
    fd = open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = NameError(errno, FileOp::kLock, name);
    // LockFile creates a missing file.
    return error == kErrorFileNotFound ? 0 : error;
  }
  int error = 0;
  if (fstat(fd, &status) != 0) {
    error = FileErrorFromErrno(errno, FileOp::kLock);
  } else {
    entry->kind = KindOf(status.st_mode);
    entry->links = static_cast<uint64_t>(status.st_nlink);
    error = LockFileRefusal(status);
  }
  // LockFile opens it for writing too.
  if (error == 0 && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
    error = NameError(errno, FileOp::kLock, name);
  }
  if (error == 0) ReadHolder(fd, holder, holder_size);
  close(fd);
  return error;
}

int PosixFileSystem::WriteLockRecord(const char* record, size_t size) {
  if (lock_fd_ < 0) return kErrorInvalidHandle;
  size_t stored = 0;
  while (stored < size) {
    ssize_t n = pwrite(lock_fd_, record + stored, size - stored,
                       static_cast<off_t>(stored));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileErrorFromErrno(errno, FileOp::kWrite);
    if (n == 0) return FileErrorFromErrno(ENOSPC, FileOp::kWrite);
    stored += static_cast<size_t>(n);
  }
  int cut;
  do {
    cut = ftruncate(lock_fd_, static_cast<off_t>(size));
  } while (cut != 0 && errno == EINTR);
  if (cut != 0) return FileErrorFromErrno(errno, FileOp::kWrite);
  return 0;
}

int PosixFileSystem::CountLinks(const char* name, uint64_t* links) {
  *links = 0;
  struct stat status;
  if (lstat(name, &status) != 0) return NameError(errno, FileOp::kOpen, name);
  *links = static_cast<uint64_t>(status.st_nlink);
  return 0;
}

int PosixFileSystem::ListDirectory(
    const char* path, const std::function<bool(std::string_view name)>& visit) {
  DIR* directory = opendir(path);
  if (directory == nullptr) {
    return FileErrorFromErrno(errno, FileOp::kListDirectory);
  }
  int result = 0;
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(directory);
    if (entry == nullptr) {
      if (errno != 0)
        result = FileErrorFromErrno(errno, FileOp::kListDirectory);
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

FileFacts PosixFileSystem::Inspect(const char* name) {
  FileFacts facts;
  struct stat status;
  if (stat(name, &status) != 0) return facts;
  facts.kind = S_ISDIR(status.st_mode) ? NodeKind::kDirectory : NodeKind::kFile;
  facts.regular = S_ISREG(status.st_mode);
  facts.size = static_cast<uint64_t>(status.st_size);
  // As the running user's own rights decide, not the real user's.
  facts.may_write = faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0;
  facts.may_execute = faccessat(AT_FDCWD, name, X_OK, AT_EACCESS) == 0;
  facts.owner = static_cast<uint32_t>(status.st_uid);
  return facts;
}

bool PosixFileSystem::HasEntry(const char* name) {
  struct stat status;
  return lstat(name, &status) == 0;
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

bool PosixFileSystem::HomeOfUser(const char* user, std::string* home) {
  return FindPasswordEntry(
      [user](passwd* entry, char* buffer, size_t size, passwd** found) {
        return getpwnam_r(user, entry, buffer, size, found);
      },
      [home](const passwd& found) {
        if (found.pw_dir == nullptr) return false;
        home->assign(found.pw_dir);
        return true;
      });
}

bool PosixFileSystem::LinkTarget(const char* name, std::string* target) {
  std::vector<char> buffer(PATH_MAX);
  ssize_t n = readlink(name, buffer.data(), buffer.size());
  if (n < 0 || static_cast<size_t>(n) >= buffer.size()) return false;
  target->assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

bool PosixFileSystem::UserName(uint32_t id, std::string* name) {
  return FindPasswordEntry(
      [id](passwd* entry, char* buffer, size_t size, passwd** found) {
        return getpwuid_r(static_cast<uid_t>(id), entry, buffer, size, found);
      },
      [name](const passwd& found) {
        if (found.pw_name == nullptr) return false;
        name->assign(found.pw_name);
        return true;
      });
}

uint32_t PosixFileSystem::RunningUser() {
  return static_cast<uint32_t>(geteuid());
}

int PosixFileSystem::FreeSpace(const char* path, uint64_t* bytes) {
  struct statvfs info;
  if (statvfs(path, &info) != 0)
    return FileErrorFromErrno(errno, FileOp::kOpen);
  *bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return 0;
}

}  // namespace oqlst
