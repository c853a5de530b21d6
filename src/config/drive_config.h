#ifndef OQLST_CONFIG_DRIVE_CONFIG_H_
#define OQLST_CONFIG_DRIVE_CONFIG_H_

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fileio/drive_table.h"
#include "fileio/file_layer.h"
#include "fileio/whole_file.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {

// The drive table's messages: "ERROR: MASTER.DRV line 3 is not a drive
// mapping", "ERROR: MASTER.DRV line 4 maps drive C: again", "ERROR:
// MASTER.DRV cannot be read".
inline constexpr std::string_view kDriveTableLine = "ERROR: MASTER.DRV line ";
inline constexpr std::string_view kNotADriveMapping = " is not a drive mapping";
inline constexpr std::string_view kDriveMappedAgain = " maps drive ";
inline constexpr std::string_view kDriveMappedAgainEnd = ": again";
inline constexpr std::string_view kDriveTableUnreadable =
    "ERROR: MASTER.DRV cannot be read";
inline constexpr std::string_view kDriveTableTooBig =
    "ERROR: MASTER.DRV is too big";
// "ERROR: MASTER.DRV line 5 names the emulator again".
inline constexpr std::string_view kEmulatorNamedAgain =
    " names the emulator again";
inline constexpr std::string_view kDriveTableMapsNoDrive =
    "ERROR: MASTER.DRV maps no drive";

// What is wrong with a drive table, and where.
struct DriveTableProblem {
  enum Kind {
    kNone,
    kNotAMapping,
    kMappedAgain,
    kUnknownEmulator,     // "emulator" with a name not in the list
    kBadOqlstComment,     // "# oqlst:" and no "emulator NAME" after it
    kEmulatorAgain,       // a second "emulator" line
    kNoDrive,             // a configuration that mounts no directory
    kUnknownUser,         // "~NAME" for a user the system does not know
    kOverlayWithoutBase,  // "-t overlay" on a drive without a directory
    kUnknownCodePage,     // "codepage" with no page dosemu2's rule knows
    kCodePageAgain,       // a second "codepage" line
  };
  Kind kind = kNone;
  // Counted from 1; for kNoDrive the first [autoexec] header's, 0 for none.
  int line = 0;
  char letter = 0;   // the drive mapped again or overlaid, in upper case
  std::string user;  // for kUnknownUser, the NAME of "~NAME"
};

// The home directory of the user `user` into *home; false for a user the
// system does not know.
using UserHomeLookup =
    std::function<bool(std::string_view user, std::string* home)>;

// Reads the text of a drive table into *table. A UTF-8 byte-order mark at
// its start is passed over; lines end at CR LF, LF or CR; a Ctrl-Z ends the
// text; blanks and tabs around a line do not count.
//
// The line form, one entry a line:
//   "C: /srv/bbs/c"            drive C: is that directory;
//   "mount c /srv/bbs/c -t dir" the same, as DOSBox's command has it: the
//                              first word that is no option is the drive,
//                              the second the directory, further words are
//                              passed over (a "#" comment too); the options
//                              are ignored, a directory in double quotes
//                              may hold blanks; "@mount" too);
//   "mount c /srv/ov -t overlay" lays that directory over C:'s, which an
//                              earlier line maps (see DriveTable::SetOverlay);
//   "C:"                       C: is the current drive (the last such
//                              line counts);
//   "emulator dosemu2"         the host sees dosemu2's short names
//                              ("dosbox": DOSBox 0.74's, as without the
//                              line; "dosbox-staging": DOSBox Staging's
//                              current line's; "dosbox-x": DOSBox-X's;
//                              both words either case; one such line);
//   "codepage 850"             the code page dosemu2 (or DOSBox-X) runs
//                              with, whose characters its short names are
//                              made of: 437, 850, 852, 858 or 866 (437
//                              without the line; "codepage" either case;
//                              one such line).
// Empty lines and lines starting with "#", ";" or the word "rem" are
// passed over. Stops at the first line that is none of these, that maps a
// drive mapped before or names the emulator or the code page again, and
// tells which.
//
// A text whose first line that is not empty and no "#" or ";" comment
// starts with "[" is a DOSBox configuration (dosbox.conf): only the lines
// of its [autoexec] section count, and of these only "mount" lines as
// above ("mount -u c" takes C: out again), "imgmount" lines (the drive is
// a disk image), the drive switch "c:", and the same with "@" in front.
// Every other line, and a mount line that maps nothing (an overlay of a
// drive without a directory among them), is passed over; a letter mounted
// while it is mounted is refused as in the line form, and a configuration
// that mounts no directory is kNoDrive. The emulator is the one a comment
// "# oqlst: emulator NAME" names (NAME as in the line form; one such
// comment), else the one the first comment line names as the emulators
// write it ("# This is the configuration file for DOSBox Staging
// (0.83.0)."; before 0.84 Staging's 0.83 rule, from 0.84 or without a
// version its current one; DOSBox-X's own for DOSBox-X, with its [dos]
// lfn and ver and its [config] country), else DOSBox 0.74.
//
// A relative directory is relative to `home`; "~" and "~/" at its start
// stand for `user_home`, "~NAME" for what `home_of_user` gives for NAME
// (kUnknownUser when it gives nothing, as for an empty lookup).
DriveTableProblem ParseDriveTable(std::string_view text, std::string_view home,
                                  std::string_view user_home, DriveTable* table,
                                  const UserHomeLookup& home_of_user = {});
// The same with the user's home and the password database as `files` has
// them.
DriveTableProblem ParseDriveTable(std::string_view text, std::string_view home,
                                  FileLayer& files, DriveTable* table);

// The most MASTER.DRV may hold.
inline constexpr size_t kMaxDriveTableSize = 1 << 20;

// MASTER.DRV's text as read from the working directory: `error` is the
// read's error number (0 for none), `too_big` tells that it holds more
// than kMaxDriveTableSize bytes (then `text` is cut there).
using DriveTableText = WholeFileText;
DriveTableText ReadDriveTableText(FileLayer& files);

// The detail line of a MASTER.DRV that cannot be read with error `error`:
// "/srv/bbs/util/MASTER.DRV: permission denied", or for a symbolic link the
// file it names: "MASTER.DRV is a link to
// /home/sysop/.dosbox/dosbox-0.74-3.conf, which cannot be read: permission
// denied" (a relative target in the home).
Detail DriveTableUnreadable(FileLayer& files, const HomePath& home, int error);

// What a run says of a problem ParseDriveTable found: the message
// ("ERROR: MASTER.DRV line 3 is not a drive mapping") and what follows
// MASTER.DRV's name in its detail line (" line 3: not \"C: DIR\", ...", or
// ": its [autoexec] section mounts no directory").
std::string DriveTableMessage(const DriveTableProblem& problem);
std::string DriveTableDetail(const DriveTableProblem& problem);
// Why a line that is no drive mapping is none, when more is known than
// that (an emulator not known, a user not known, an overlay without its
// drive); else empty.
std::string DriveTableReason(const DriveTableProblem& problem);

// The words of a rule: "DOSBox Staging 0.83's short names".
std::string EmulatorRuleWords(DriveTable::Emulator emulator);
// The emulator a table names, why, and its rule, as the check shows it:
// "DOSBox Staging 0.83.0 (from the first line of MASTER.DRV): DOSBox
// Staging 0.83's short names".
std::string EmulatorWords(const DriveTable& table);

// Reads MASTER.DRV in the home directory and hands its drives to the
// lookup of host names. No MASTER.DRV means no drives. A MASTER.DRV that
// cannot be read, one with a bad line, or a configuration that maps no
// drive ends the run with a message of its own (that names the line, for a
// bad one), and the pause. `home` is the run's home directory, the working
// one.
void ReadDriveTable(FileLayer& files, Console& console, const HomePath& home);

}  // namespace oqlst

#endif  // OQLST_CONFIG_DRIVE_CONFIG_H_
