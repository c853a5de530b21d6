/*
 * Reduces a Linux errno to one error number of the file layer in a single switch that keeps no
 * state; the operation and the missing-directory flag count just where one errno covers several
 * cases.
 */
#include "platform/errno_map.h"

#include <cerrno>

#include "platform/error_numbers.h"

namespace oqlst {

int FileErrorFromErrno(int error, FileOp op, bool directory_missing) {
  switch (error) {
    // ENOENT alone does not tell a missing file from a missing directory: an open gives 2, or 3
    // when the caller passes `directory_missing`.
    case ENOENT:
      return (directory_missing || op == FileOp::kChangeDirectory ||
              op == FileOp::kListDirectory)
                 ? kErrorPathNotFound
                 : kErrorFileNotFound;
    case ELOOP:
      // A lock file is opened without following a link.
      return op == FileOp::kLock ? kErrorAccessDenied : kErrorPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kErrorDriveNotReady;
    case ESPIPE:
      return kErrorSeek;
    case ENOEXEC:
      return kErrorNotAProgram;
    // A second label for EAGAIN would be a duplicate case and would not compile.
    case EWOULDBLOCK:
      // EAGAIN is the same number on Linux.
      return op == FileOp::kLock ? kErrorLockViolation : kErrorGeneralFailure;
    case EIO:
      if (op == FileOp::kWrite) return kErrorWriteFault;
      if (op == FileOp::kRead) return kErrorReadFault;
      return kErrorGeneralFailure;
    // An errno of 0 also lands here, so call this only after a failure.
    default:
      return kErrorGeneralFailure;
  }
}

}  // namespace oqlst
