#ifndef OQLST_CONFIG_DRIVE_CONFIG_H_
#define OQLST_CONFIG_DRIVE_CONFIG_H_

#include <string_view>

#include "fileio/drive_table.h"
#include "runstate/run_state.h"

namespace oqlst {

inline constexpr char kDriveTableName[] = "MASTER.DRV";

// What is wrong with a drive table, and where.
struct DriveTableProblem {
  enum Kind { kNone, kNotAMapping, kMappedAgain };
  Kind kind = kNone;
  int line = 0;     // counted from 1
  char letter = 0;  // the drive mapped again, in upper case
};

// Reads the text of a drive table into *table. One entry a line (ended by
// CR LF, LF or CR; a Ctrl-Z ends the text; blanks and tabs around it do not
// count):
//   "C: /srv/bbs/c"            drive C: is that directory;
//   "mount c /srv/bbs/c -t dir" the same, as DOSBox's command has it (its
//                              options are ignored; a directory in double
//                              quotes may hold blanks; "@mount" too);
//   "C:"                       C: is the current drive (the last such
//                              line counts).
// Empty lines and lines starting with "#", ";" or the word "rem" are
// passed over. A relative directory is relative to `home`; "~" and "~/" at
// its start stand for `user_home`. Stops at the first line that is none
// of these, or that maps a drive mapped before, and tells which.
DriveTableProblem ParseDriveTable(std::string_view text, std::string_view home,
                                  std::string_view user_home,
                                  DriveTable* table);

// Reads MASTER.DRV in the home directory and hands its drives to the
// lookup of host names. No MASTER.DRV means no drives. A MASTER.DRV that
// cannot be read, or one with a bad line, ends the run with a message of
// its own that names the line, and the pause.
void ReadDriveTable(RunState& run);

}  // namespace oqlst

#endif  // OQLST_CONFIG_DRIVE_CONFIG_H_
