#ifndef OQLST_RUNSTATE_FATAL_EXIT_H_
#define OQLST_RUNSTATE_FATAL_EXIT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "fileio/file_layer.h"
#include "fileio/file_status.h"
#include "runstate/home_directory.h"

namespace oqlst {

// Thrown by FatalExit to end the run in an orderly way with
// `exit_status`. The normal end is no throw: the run returns.
struct RunEnd {
  int exit_status;
};

// The exit status of every ending that shows one of the run's messages.
inline constexpr int kHandledFailureStatus = 1;

// The line after a message that names the file and the reason in words,
// built in a fixed buffer; what does not fit is dropped.
class Detail {
 public:
  static constexpr size_t kMaxSize = 400;

  Detail& Text(std::string_view text);
  Detail& Number(uint64_t number);
  // A name as a record or a line stores it: up to its first NUL, trailing
  // blanks dropped; in double quotes when it starts with a blank.
  Detail& Name(std::string_view stored);
  // `name` as it stands, in double quotes when a blank starts or ends it,
  // so that the blank can be seen.
  Detail& Shown(std::string_view name);
  // `name` in the home directory: "/srv/bbs/util/MASTER.CFG".
  Detail& HomeFile(const HomePath& home, std::string_view name);
  // A Linux path: as it stands when absolute, else in the home directory.
  Detail& LinuxFile(const HomePath& home, std::string_view path);
  // A file name on line `line` of `file` that could not be opened:
  // "line 3 of MASTER.CFG: /srv/bbs/HOST.CFG: no such file", or "line 3 of
  // MASTER.CFG is empty" when it names no file. The name is shown as the
  // file layer takes it.
  Detail& NameOnLine(std::string_view file, int line, std::string_view value,
                     int error);
  // The same for a name of the host system, with the reason HostReason
  // gives.
  Detail& HostNameOnLine(FileLayer& files, std::string_view file, int line,
                         std::string_view value, int error);
  // ": " and the words of error `number`.
  Detail& Reason(int number);
  // ": " and why the host name `stored` could not be opened with error
  // `number`: the words of the error and, for an invalid drive (15), which
  // drive and what MASTER.DRV says of it: "invalid drive, D: is not mapped
  // in MASTER.DRV", "invalid drive, D: is not mapped: there is no
  // MASTER.DRV", "invalid drive, D: is a disk image".
  Detail& HostReason(FileLayer& files, std::string_view stored, int number);

  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  char data_[kMaxSize];
  size_t size_ = 0;
};

// Writes `message` at the console's position, ends the line, writes the
// detail line (two blanks, then `detail`) and ends it, pauses 100 ms when
// `pause` is asked for, and ends the run with kHandledFailureStatus. Both
// lines are drawn glyph by glyph, so no byte of a name acts on the screen.
// Nothing is closed, deleted or rolled back first.
[[noreturn]] void FatalExit(Console& console, std::string_view message,
                            const Detail& detail, bool pause);

// The check after opening a file the run cannot go on without, as CheckIo
// is after a checked operation: when the open failed (`opened`), the run
// ends through FatalExit with `message`, the detail line that
// `detail_of(error)` makes of its error, and the pause when `pause`.
template <typename DetailOf>
void CheckOpened(FileStatus opened, Console& console, std::string_view message,
                 bool pause, DetailOf detail_of) {
  if (!opened) FatalExit(console, message, detail_of(opened.number()), pause);
}

// The messages of FatalExit, exactly as the sysop sees them.
inline constexpr std::string_view kCantFindConfig =
    "ERROR: Cant find MASTER.CFG";
inline constexpr std::string_view kConfigIncorrect =
    "ERROR: MASTER.CFG is incorect please correct!";
inline constexpr std::string_view kCantFindSelection =
    "ERROR: Cant find MASTER.DAT";
inline constexpr std::string_view kAreaFileNotFound =
    "Error File Area file not found";
inline constexpr std::string_view kArchiverFailed =
    "ERROR: Archiver failed, MASTER.LST kept";
// Another run holds the lock of the home; the home and the holder follow:
// "ERROR: OQLST is already running in /srv/bbs/util (process 4711, since
// 2026-12-22 04:30:02)".
inline constexpr std::string_view kAlreadyRunning =
    "ERROR: OQLST is already running in ";
// Areas were walked and every listing showed "ERROR!".
inline constexpr std::string_view kNoListingAdded =
    "ERROR: No listing could be added";
// A run as root in a home that is another user's.
inline constexpr std::string_view kRunsAsOwner =
    "ERROR: OQLST runs as the owner of its home";
// Followed by the other file's name.
inline constexpr std::string_view kOtherMasterList =
    "ERROR: Another master list is in the home directory, remove it: ";

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_FATAL_EXIT_H_
