// OQLST --check run as the program on real trees: a good home and a DOS
// host with faults, each left exactly as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/dos_host.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

namespace fs = std::filesystem;

// What a run could change of one entry: its kind and rights, its size and
// bytes, its times of change. The time of the last read is left out: a
// read may set it (relatime), and the check reads.
struct Entry {
  mode_t mode;
  off_t size;
  int64_t modified_ns;
  int64_t changed_ns;
  std::string bytes;  // a regular file's; a link's target

  bool operator==(const Entry&) const = default;
};

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Every entry below `root`, and the root itself, by relative path.
std::map<std::string, Entry> Snapshot(const std::string& root) {
  std::map<std::string, Entry> entries;
  auto add = [&](const fs::path& path) {
    struct stat status;
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    Entry entry{status.st_mode, status.st_size, Nanoseconds(status.st_mtim),
                Nanoseconds(status.st_ctim), ""};
    if (S_ISREG(status.st_mode)) entry.bytes = ReadFile(path);
    if (S_ISLNK(status.st_mode)) entry.bytes = fs::read_symlink(path);
    entries[fs::relative(path, root).string()] = entry;
  };
  add(root);
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root)) {
    add(entry.path());
  }
  return entries;
}

TEST(CheckTest, WritesNothingOnAGoodHomeOrOnAFaultyHost) {
  struct Case {
    const char* what;
    int status;
    // Lines the report must hold; "%s" is the home, "%w" the warnings:
    // none, but for the one of a check as root.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a good home",
       0,
       {"ok      home %s: the running user may create files in it",
        "ok      area New uploads (conference SYSOPS, area record 0): "
        "host/UPLOADS.LST is %s/host/UPLOADS.LST, 32 bytes",
        "ok      archiver %s/PACK (line 1 of MASTER.CFG): a regular file the "
        "running user may execute",
        "ok      check: 0 faults, %w, 3 areas looked at; a run would go "
        "through"}},
      {"a DOS host with a listing missing and one on drive D:",
       1,
       {"ok      drive C: %s/drive/c (the current drive)",
        "ok      area Long name, cut by DOS (conference MAIN BOARD, area "
        "record 1): C:\\FILES\\MAIN\\NEWUPLOADS.LIST is "
        "%s/drive/c/FILES/MAIN/NEWUPLOA.LIS, 18 bytes",
        "FAULT   area On drive D: (conference GAMES, area record 2): "
        "D:\\GAMES.LST: invalid drive, D: is not mapped in MASTER.DRV; a run "
        "shows ERROR!",
        "FAULT   check: 2 faults, %w, 6 areas looked at"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory home;
    InstallProgram(home / "OQLST");
    WriteFile(home / "PACK", "#!/bin/sh\nexit 0\n", 0755);
    if (c.status == 0) {
      HostFixture host = TwoConferenceHost(home / "PACK");
      host.WriteTo(home.path());
    } else {
      DosWrittenHost dos(DiskCase::kUpper, "C: drive/c\nC:\n", home / "PACK");
      dos.host.WriteTo(home.path());
    }
    // What a run leaves or finds: an archive and a lock of an earlier run.
    WriteFile(home / "MASTER.ZIP", "PK\x05\x06", 0644);
    WriteFile(home / "MASTER.LCK", "4711 2026-12-22 04:30:02\n", 0644);
    const std::map<std::string, Entry> before = Snapshot(home.path());

    ChildResult result =
        RunChild({home / "OQLST", "--check"}, home.path(), true);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_status, c.status) << result.standard_output;
    EXPECT_EQ(result.standard_error, "");
    const std::vector<std::string> lines = SplitLog(result.standard_output);
    for (std::string line : c.lines) {
      for (size_t at; (at = line.find("%s")) != std::string::npos;) {
        line.replace(at, 2, home.path());
      }
      if (size_t at = line.find("%w"); at != std::string::npos) {
        line.replace(at, 2, geteuid() == 0 ? "1 warning" : "0 warnings");
      }
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << line << "\nin\n"
          << result.standard_output;
    }
    EXPECT_EQ(Snapshot(home.path()), before);
  }
}

// A MASTER.LCK that every run refuses is a fault of the check, in the
// words the run then ends with, and the check leaves it as it was.
TEST(CheckTest, FaultsAMasterLckEveryRunRefuses) {
  const std::string runs_end =
      "; a run ends with Runtime error 005 at 0001:0018: locking MASTER.LCK "
      "failed: permission denied (error 5)";
  struct Case {
    const char* what;
    std::function<void(const std::string& home)> make;
    std::string fault;  // after "FAULT   HOME/MASTER.LCK: "
  };
  const Case cases[] = {
      {"a FIFO",
       [](const std::string& home) {
         ASSERT_EQ(mkfifo((home + "/MASTER.LCK").c_str(), 0644), 0);
       },
       "a FIFO, not a regular file"},
      {"a directory",
       [](const std::string& home) {
         fs::create_directory(home + "/MASTER.LCK");
       },
       "a directory, not a regular file"},
      {"a link to a file the running user may write",
       [](const std::string& home) {
         WriteFile(home + "/lock.txt", "", 0644);
         fs::create_symlink(home + "/lock.txt", home + "/MASTER.LCK");
       },
       "a symbolic link, which the lock does not follow"},
      {"a file with a second name",
       [](const std::string& home) {
         WriteFile(home + "/old.lck", "4711 2026-12-22 04:30:02\n", 0644);
         fs::create_hard_link(home + "/old.lck", home + "/MASTER.LCK");
       },
       "has 2 names, and the lock takes a file of one name only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory home;
    InstallProgram(home / "OQLST");
    WriteFile(home / "PACK", "#!/bin/sh\nexit 0\n", 0755);
    TwoConferenceHost(home / "PACK").WriteTo(home.path());
    c.make(home.path());
    const std::map<std::string, Entry> before = Snapshot(home.path());

    ChildResult check =
        RunChild({home / "OQLST", "--check"}, home.path(), true);
    ASSERT_TRUE(check.ended);
    EXPECT_EQ(check.exit_status, 1);
    const std::vector<std::string> lines = SplitLog(check.standard_output);
    const std::string fault =
        "FAULT   " + home / "MASTER.LCK" + ": " + c.fault + runs_end;
    EXPECT_NE(std::find(lines.begin(), lines.end(), fault), lines.end())
        << fault << "\nin\n"
        << check.standard_output;
    EXPECT_EQ(Snapshot(home.path()), before);

    ChildResult run = RunChild({home / "OQLST"}, home.path(), true);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.standard_output, "Runtime error 005 at 0001:0018.\r\n");
  }
}

}  // namespace
}  // namespace oqlst
