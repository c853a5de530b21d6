#ifndef OQLST_TESTS_FUZZ_FUZZ_CASE_H_
#define OQLST_TESTS_FUZZ_FUZZ_CASE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "platform/console_device.h"
#include "platform/errno_map.h"

namespace oqlst {

// How the fake archiver ends.
enum class ArchiverEnd { kSucceeds, kNotStarted, kExitsNonZero, kKilled };

// A failure armed on the fake file system before the run, as
// FakeFileSystem::FailCall takes it. `predictable` faults hit calls whose
// number the run's rules fix (opens, closes, the creation and the delete
// of the master list, the change of directory, the listing copier's reads
// and writes); the others may hit any call, a one-byte read of a host
// file, say, whose place depends on buffering.
struct FuzzFault {
  FileOp op;
  std::string path;  // absolute; empty: every path
  int nth;
  int error;  // errno
  bool predictable;
};

// One line of MASTER.DRV, as the case means it; the file's text says it in
// one of the forms the program reads.
struct DriveLine {
  enum Kind { kIgnored, kMapping, kCurrent, kBad };
  Kind kind = kIgnored;
  char letter = 0;   // upper case
  std::string root;  // absolute, for a mapping
};

// What MASTER.DRV is in the home.
enum class DriveTableKind { kNone, kFile, kDirectory };

// One whole home directory and the platform around one run, decoded from
// fuzz input bytes. Bytes run out as zeros, and zeros mean the plain case:
// an empty input is a normal run in a terminal of three selected
// conferences, two areas each, short listings and an archiver that works.
struct FuzzCase {
  bool has_terminal = false;
  TerminalSize terminal_size = {80, 25};
  // No byte 7, 8, 10 or 13 in any field shown on the screen, so every area
  // line is one row of the log.
  bool plain_fields = false;
  ArchiverEnd archiver_end = ArchiverEnd::kSucceeds;
  // The archiver moves master.lst away, as a wrong one might.
  bool archiver_removes_list = false;

  // Absolute paths below "/home", the home directory.
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  // Entries that are no regular file of their own: FIFOs, sockets and
  // devices; symbolic links (to their absolute target); and second names
  // of a file in `files` (which also holds them, with that file's bytes).
  std::map<std::string, FakeFileKind> special_files;
  std::map<std::string, std::string> symbolic_links;
  std::map<std::string, std::string> hard_links;

  // MASTER.DRV (its text, when a file, is in `files`) and what each of its
  // lines means.
  DriveTableKind drive_table = DriveTableKind::kNone;
  std::vector<DriveLine> drive_lines;

  std::vector<FuzzFault> faults;
  // The master list holds at most this many bytes (a full disk); -1: no
  // limit.
  int64_t master_list_limit = -1;
  // Opens fail with error 4 while this many files are open; -1: no limit.
  int open_handle_limit = -1;
  // The file system copies listings itself (FakeFileSystem::AllowCopyRange)
  // instead of the copier reading and writing them.
  bool copy_range = false;
  // The console device has a timer, so output is held for frames; the
  // timer fires before every `timer_every`-th file call (0: never, and
  // only the run's own waits send output).
  bool timer = false;
  int timer_every = 0;
};

// The home directory; the program's own file is kHome + "/OQLST".
inline constexpr char kHome[] = "/home";
// The user's home directory of the fake file system, which "~" stands for.
inline constexpr char kUserHome[] = "/users/sysop";

// Turns fuzz input into a case. Every input gives a case, with bounded
// sizes: a few hundred records and listings of at most 30,000 bytes.
FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size);

}  // namespace oqlst

#endif  // OQLST_TESTS_FUZZ_FUZZ_CASE_H_
