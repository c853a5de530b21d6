#ifndef OQLST_PLATFORM_ERRNO_MAP_H_
#define OQLST_PLATFORM_ERRNO_MAP_H_

namespace oqlst {

// The kind of file operation that failed; a few system errors mean
// different things for different operations.
enum class FileOp {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kSeek,
  kClose,
  kDelete,
  kChangeDirectory,
  // A copy from one open file to another inside the system.
  kCopy,
  // Taking the lock of a lock file.
  kLock,
  // Starting a program.
  kStart,
  // Reading the names in a directory.
  kListDirectory,
  // Giving a file another name.
  kRename,
};

// Maps a Linux errno to the file layer's error number:
//   ENOENT 2 (3 when `directory_missing`, always 3 for kChangeDirectory
//   and kListDirectory),
//   ENOTDIR, ENAMETOOLONG 3, ELOOP 3 (5 for kLock: a lock file is opened
//   without following a link), EMFILE, ENFILE 4,
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY 5, EBADF 6, ENOMEM 8,
//   ENOEXEC 11 (not a program), EWOULDBLOCK (EAGAIN) 33 for kLock (held
//   by another process), 162 otherwise,
//   ENXIO, ENODEV, ENOMEDIUM 152 (drive not ready), ESPIPE 156 (seek error),
//   EIO 160 on a write, 161 on a read, 162 otherwise,
//   anything else 162 (general failure).
// Never returns 0.
int FileErrorFromErrno(int error, FileOp op, bool directory_missing = false);

}  // namespace oqlst

#endif  // OQLST_PLATFORM_ERRNO_MAP_H_
