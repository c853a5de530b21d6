#ifndef OQLST_FILEIO_ERROR_NUMBERS_H_
#define OQLST_FILEIO_ERROR_NUMBERS_H_

#include <string_view>

namespace oqlst {

// The file layer's own error numbers; the system's failures arrive already
// numbered from the platform (see platform/errno_map.h).
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorNotAProgram = 11;
inline constexpr int kErrorInvalidDrive = 15;
inline constexpr int kErrorLockViolation = 33;
inline constexpr int kErrorEndOfFile = 100;
inline constexpr int kErrorShortWrite = 101;
inline constexpr int kErrorNotOpen = 103;
inline constexpr int kErrorNotOpenForReading = 104;

// What error `number` means, in the words a sysop reads after a message
// and in the line after the run-time error report: "no such file",
// "permission denied", "read fault", ... Every number the run can end
// with has its words; any other gives "unknown error".
std::string_view ReasonWords(int number);

}  // namespace oqlst

#endif  // OQLST_FILEIO_ERROR_NUMBERS_H_
