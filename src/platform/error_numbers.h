#ifndef OQLST_PLATFORM_ERROR_NUMBERS_H_
#define OQLST_PLATFORM_ERROR_NUMBERS_H_

#include <string_view>

namespace oqlst {

// The run's error numbers, the one table of them: the platform returns
// them for the system's failures (see errno_map.h), the file layer for its
// own checks, and every layer above names them from here.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorInvalidHandle = 6;
inline constexpr int kErrorNotEnoughMemory = 8;
inline constexpr int kErrorNotAProgram = 11;
inline constexpr int kErrorInvalidDrive = 15;
inline constexpr int kErrorLockViolation = 33;
inline constexpr int kErrorEndOfFile = 100;
// A write that stored fewer bytes than given: the disk is full.
inline constexpr int kErrorShortWrite = 101;
inline constexpr int kErrorNotAssigned = 102;
inline constexpr int kErrorNotOpen = 103;
inline constexpr int kErrorNotOpenForReading = 104;
inline constexpr int kErrorNotOpenForWriting = 105;
inline constexpr int kErrorWriteProtected = 150;
inline constexpr int kErrorUnknownUnit = 151;
inline constexpr int kErrorDriveNotReady = 152;
inline constexpr int kErrorUnknownCommand = 153;
inline constexpr int kErrorDataError = 154;
inline constexpr int kErrorBadRequest = 155;
inline constexpr int kErrorSeek = 156;
inline constexpr int kErrorUnknownMedia = 157;
inline constexpr int kErrorSectorNotFound = 158;
inline constexpr int kErrorOutOfPaper = 159;
inline constexpr int kErrorWriteFault = 160;
inline constexpr int kErrorReadFault = 161;
inline constexpr int kErrorGeneralFailure = 162;

// What error `number` means, in the words a sysop reads after a message
// and in the line after the run-time error report: "no such file",
// "permission denied", "read fault", ... Every number the run can end
// with has its words; any other gives "unknown error".
std::string_view ReasonWords(int number);

}  // namespace oqlst

#endif  // OQLST_PLATFORM_ERROR_NUMBERS_H_
