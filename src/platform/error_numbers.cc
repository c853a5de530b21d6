/*
 * Supplies the words for an error number from a constant table searched row by row; a number
 * without a row gets a fixed fallback, so the lookup has no failure result to check.
 */
#include "platform/error_numbers.h"

namespace oqlst {
namespace {

// The words view string literals, which last for the whole run, so a caller may keep the returned
// view without copying it.
struct Reason {
  int number;
  std::string_view words;
};

// One row per error number; the manual page's table of error numbers
// (docs/OQLST.1, ERROR NUMBERS) says the same.
constexpr Reason kReasons[] = {
    {kErrorFileNotFound, "no such file"},
    {kErrorPathNotFound, "path not found"},
    {kErrorTooManyOpenFiles, "too many open files"},
    {kErrorAccessDenied, "permission denied"},
    {kErrorInvalidHandle, "invalid handle"},
    {kErrorNotEnoughMemory, "not enough memory"},
    {kErrorNotAProgram, "not a program"},
    {kErrorInvalidDrive, "invalid drive"},
    {kErrorLockViolation, "locked by another run"},
    {kErrorEndOfFile, "read past the end of the file"},
    {kErrorShortWrite, "disk full"},
    {kErrorNotAssigned, "file name not assigned"},
    {kErrorNotOpen, "file not open"},
    {kErrorNotOpenForReading, "file not open for reading"},
    {kErrorNotOpenForWriting, "file not open for writing"},
    {kErrorWriteProtected, "disk write-protected"},
    {kErrorUnknownUnit, "unknown unit"},
    {kErrorDriveNotReady, "drive not ready"},
    {kErrorUnknownCommand, "unknown command"},
    {kErrorDataError, "data error"},
    {kErrorBadRequest, "bad request"},
    {kErrorSeek, "seek error"},
    {kErrorUnknownMedia, "unknown media type"},
    {kErrorSectorNotFound, "sector not found"},
    {kErrorOutOfPaper, "printer out of paper"},
    {kErrorWriteFault, "write fault"},
    {kErrorReadFault, "read fault"},
    {kErrorGeneralFailure, "general failure"},
};

}  // namespace

std::string_view ReasonWords(int number) {
  // The first matching row wins, so a second row for the same number would never be reached.
  // Number 5 passes the rows for 2, 3 and 4 and returns "permission denied".
  for (const Reason& reason : kReasons) {
    if (reason.number == number) return reason.words;
  }
  // A new error number compiles without a row and ends up here, so add its row together with the
  // constant.
  return "unknown error";
}

}  // namespace oqlst
