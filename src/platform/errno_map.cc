#include "platform/errno_map.h"

#include <cerrno>

namespace oqlst {

int FileErrorFromErrno(int error, FileOp op, bool directory_missing) {
  switch (error) {
    case ENOENT:
      return (directory_missing || op == FileOp::kChangeDirectory ||
              op == FileOp::kListDirectory)
                 ? 3
                 : 2;
    case ELOOP:
      // A lock file is opened without following a link.
      return op == FileOp::kLock ? 5 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 152;  // drive not ready
    case ESPIPE:
      return 156;  // seek error
    case ENOEXEC:
      return 11;  // invalid format: not a program
    case EWOULDBLOCK:
      // EAGAIN is the same number on Linux.
      return op == FileOp::kLock ? 33 : 162;  // lock violation
    case EIO:
      if (op == FileOp::kWrite) return 160;
      if (op == FileOp::kRead) return 161;
      return 162;
    default:
      return 162;  // general failure
  }
}

}  // namespace oqlst
