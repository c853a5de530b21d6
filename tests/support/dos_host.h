#ifndef OQLST_TESTS_SUPPORT_DOS_HOST_H_
#define OQLST_TESTS_SUPPORT_DOS_HOST_H_

#include <string>
#include <string_view>
#include <vector>

#include "support/host_fixture.h"

namespace oqlst {

// How the emulator left the host's files on the Linux disk.
enum class DiskCase {
  kUpper,  // as DOSBox creates them
  kLower,  // as dosemu2 creates them
};

// A host system written the way a DOS host writes it: every name a DOS
// name in upper case with a drive letter and "\", every record field
// padded with blanks, line 31 of its configuration padded too. Its drive
// C: is the directory "drive/c" of the home, in `disk_case`; MASTER.DRV
// holds `drive_table`, MASTER.CFG line 1 `archiver`.
//
// Two conferences: the first has three listings, by the full name, by the
// long name that DOS cut to 8.3 and by the current drive's root; the
// second one whose name holds a code page 437 byte, one that is missing
// and one on a drive that is not mapped.
struct DosWrittenHost {
  DosWrittenHost(DiskCase disk_case, std::string_view drive_table,
                 std::string_view archiver);

  // Every field padded with blanks, every byte that is not read a blank.
  HostFixture host{HostTree::Padding::kBlanks, ' '};
  // The master list the run makes of it.
  std::string master_list;
  // The rows of stage 1 from "Stage 1 - Reading ..." on, as the log shows
  // them.
  std::vector<std::string> stage1_rows;
};

// `text` padded with blanks to `width`.
std::string Blanks(std::string_view text, size_t width);

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_DOS_HOST_H_
