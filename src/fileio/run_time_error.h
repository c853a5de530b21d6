#ifndef OQLST_FILEIO_RUN_TIME_ERROR_H_
#define OQLST_FILEIO_RUN_TIME_ERROR_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileio/file_status.h"
#include "fileio/place.h"

namespace oqlst {

// Thrown when a checked operation failed: the run ends with the run-time
// error report for `number` at `place`, and exit status number & 0xFF.
struct RunTimeError {
  int number;
  Place place;
  // The line or record number the place's words name; -1 for none.
  int64_t subject = -1;
  // A path the words name after the place's own words ("changing to the
  // home directory /srv/bbs/listmaker"), and a note that follows the
  // reason ("...(error 3); the program's file name must ..."); empty for
  // none.
  std::string path = {};
  std::string note = {};
  // Said after the place's words: which file, where its name came from.
  std::string about = {};
  // Said in place of the error's own words when not empty.
  std::string reason = {};
};

// The check after a checked operation: its failure (`status`) ends the
// run with the report for it at `place`. `subject` is the line or record
// number that the place's words name with '#'.
void CheckIo(FileStatus status, Place place, int64_t subject = -1);

// "Runtime error NNN at SSSS:OOOO." and CR LF into `buffer` (at least
// kReportSize bytes); returns the length. The number has three decimal
// digits (more when it is over 999), the place upper-case hex.
constexpr size_t kReportSize = 48;
size_t FormatRunTimeErrorReport(int number, Place place, char* buffer);
// How the report of error `number` starts, "Runtime error 100": the part
// that names no place.
std::string RunTimeErrorHeading(int number);
// The report's first line without its full stop and line end, "Runtime
// error 005 at 0001:0018".
std::string RunTimeErrorShown(int number, Place place);

// What the failed check was doing, as the words say it before " failed":
// "reading line 4 of MASTER.DAT", with the error's `path` and `about`.
std::string RunTimeErrorDoing(const RunTimeError& error);

// The same failure in words, for standard error, with a line end:
// "OQLST: reading line 4 of MASTER.DAT failed: read fault (error 161)",
// the error's `path` and `about` after the place's words, its `reason` in
// place of the error's words when given, and its `note` after the number.
std::string RunTimeErrorWords(const RunTimeError& error);

}  // namespace oqlst

#endif  // OQLST_FILEIO_RUN_TIME_ERROR_H_
