// One run per home: the lock of MASTER.LCK, taken before any other file of
// the home is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "platform/errno_map.h"
#include "runstate/fatal_exit.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using Rows = std::vector<std::string>;

constexpr char kBannerRow[] =
    "  OQLST 1.0  -  Master List builder for the file areas of your BBS";
constexpr char kLock[] = "/home/MASTER.LCK";
constexpr char kList[] = "/home/master.lst";
// What a run of FakeProcess's id and clock leaves in the lock file.
constexpr char kOwnRecord[] = "4242 2026-01-02 03:04:05\n";

HostFixture OneListingHost() {
  HostFixture host;
  host.Config("PACK", "HOST.CFG");
  host.File("PACK", "");
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "AREAS0.DAT");
  host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
  host.Listing("LIST1.TXT", "one\r\n");
  return host;
}

TEST(HomeLockTest, AnotherRunsLockIsRefusedBeforeAnyFileIsTouched) {
  struct Case {
    const char* what;
    std::string record;  // what the other run's lock file holds
    const char* message;
  };
  // Today is 2026-01-02 for the fake process.
  // A refused run that finds no holder in the record looks again, ten
  // times 20 ms, before it says so.
  const std::vector<int> looked_again = {20, 20, 20, 20, 20, 20,
                                         20, 20, 20, 20, 100};
  const Case cases[] = {
      {"a record of ours, today", "4711 2026-01-02 03:00:59\n",
       "ERROR: OQLST is already running in /home (process 4711, since "
       "03:00:59)"},
      {"a record of ours, of another day", "4711 2025-12-31 23:59:59\n",
       "ERROR: OQLST is already running in /home (process 4711, since "
       "2025-12-31 23:59:59)"},
      {"a record without its time", "4711\n",
       "ERROR: OQLST is already running in /home (process not known)"},
      {"a record of garbage", "\x1b]0;x\a 2026\n",
       "ERROR: OQLST is already running in /home (process not known)"},
      {"an empty file", "",
       "ERROR: OQLST is already running in /home (process not known)"},
  };
  for (const Case& c : cases) {
    WholeRun run(OneListingHost(), [&c](FakeFileSystem& files) {
      files.AddFile(kLock, c.record);
      files.HoldLock(kLock);
      // The other run's master list and archive, half made.
      files.AddFile(kList, "one");
      files.AddFile("/home/MASTER.ZIP", "zip");
      files.ClearCalls();
    });
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    Rows rows = {kBannerRow, ""};
    for (const std::string& row : WholeLine(c.message)) rows.push_back(row);
    rows.push_back("  /home/MASTER.LCK: locked by another run");
    EXPECT_EQ(run.LogRows(), rows) << c.what;
    const bool named =
        std::string(c.message).find("(process not known)") == std::string::npos;
    EXPECT_EQ(run.console_device.sleeps(),
              named ? std::vector<int>{100} : looked_again)
        << c.what;
    std::vector<FakeFileCall> calls = {{FileOp::kChangeDirectory, "/home"}};
    for (int i = 0; i < (named ? 1 : 11); ++i) {
      calls.push_back({FileOp::kLock, kLock});
    }
    EXPECT_EQ(run.file_system.calls(), calls) << c.what;
    EXPECT_EQ(run.file_system.Contents(kLock), c.record) << c.what;
    EXPECT_EQ(run.List(), "one") << c.what;
    EXPECT_EQ(run.file_system.Contents("/home/MASTER.ZIP"), "zip") << c.what;
    EXPECT_TRUE(run.process.runs().empty()) << c.what;
  }
}

TEST(HomeLockTest, ALockFileLeftBehindIsNoObstacleAndGetsThisRunsRecord) {
  for (bool left_behind : {false, true}) {
    WholeRun run(OneListingHost(), [&](FakeFileSystem& files) {
      if (left_behind) files.AddFile(kLock, "4711 2026-12-21 04:30:02\n");
    });
    EXPECT_EQ(run.status, 0) << left_behind;
    EXPECT_EQ(run.archived_list, "one\r\n") << left_behind;
    EXPECT_EQ(run.file_system.Contents(kLock), kOwnRecord) << left_behind;
    // The lock comes after the change to the home, before the look for
    // another master list and the create of master.lst.
    const std::vector<FakeFileCall>& calls = run.file_system.calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[1], (FakeFileCall{FileOp::kLock, kLock}));
    EXPECT_EQ(calls[2], (FakeFileCall{FileOp::kWrite, kLock}));
    EXPECT_EQ(calls[3].op, FileOp::kListDirectory);
    EXPECT_EQ(calls[4], (FakeFileCall{FileOp::kCreate, kList}));
  }
}

// Two runs started together: the holder writes its record a moment after it
// takes the lock, and the refused run waits for it to name the holder.
TEST(HomeLockTest, ARefusedRunWaitsForTheHoldersRecord) {
  for (int late : {0, 3, 9}) {
    WholeRun run(OneListingHost(), [late](FakeFileSystem& files) {
      files.AddFile(kLock, "");
      files.HoldLock(kLock);
      files.WriteRecordAfterRefusals(kLock, late, "4711 2026-01-02 03:00:59\n");
    });
    EXPECT_EQ(run.status, kHandledFailureStatus) << late;
    Rows rows = {kBannerRow, ""};
    for (const std::string& row :
         WrappedRows("ERROR: OQLST is already running in /home (process "
                     "4711, since 03:00:59)")) {
      rows.push_back(row);
    }
    rows.push_back("  /home/MASTER.LCK: locked by another run");
    EXPECT_EQ(run.LogRows(), rows) << late;
    std::vector<int> sleeps(static_cast<size_t>(late), 20);
    sleeps.push_back(100);
    EXPECT_EQ(run.console_device.sleeps(), sleeps) << late;
  }
}

constexpr char kRecordWithArchiver[] =
    "4711 2026-01-01 23:00:00\n"
    "4712 2026-01-02 03:01:10 5550 0f1e-boot\n";

// The run before was killed while its archiver ran. The archiver named in
// the record, when that very process still runs, refuses the run; the
// record and every file stay as they were. A process that only has its id
// (another start, another boot), one that is gone, or a second line out of
// form, is no obstacle.
TEST(HomeLockTest, ALiveArchiverOfTheRunBeforeRefusesTheRun) {
  struct Case {
    const char* what;
    std::string record;
    bool has_stamp;
    ProcessStamp stamp;  // of process 4712
    bool refused;
  };
  const Case cases[] = {
      {.what = "the archiver runs",
       .record = kRecordWithArchiver,
       .has_stamp = true,
       .stamp = {5550, "0f1e-boot"},
       .refused = true},
      {.what = "another process took its id",
       .record = kRecordWithArchiver,
       .has_stamp = true,
       .stamp = {5551, "0f1e-boot"},
       .refused = false},
      {.what = "the machine was started again",
       .record = kRecordWithArchiver,
       .has_stamp = true,
       .stamp = {5550, "2a3b-boot"},
       .refused = false},
      {.what = "the archiver is gone",
       .record = kRecordWithArchiver,
       .has_stamp = false,
       .stamp = {},
       .refused = false},
      {.what = "a second line out of form",
       .record = "4711 2026-01-01 23:00:00\n4712 x 5550\n",
       .has_stamp = true,
       .stamp = {5550, "0f1e-boot"},
       .refused = false},
  };
  for (const Case& c : cases) {
    WholeRun run(
        OneListingHost(),
        [&c](FakeFileSystem& files) {
          files.AddFile(kLock, c.record);
          files.AddFile(kList, "one");
          files.AddFile("/home/MASTER.ZIP", "zip");
        },
        /*has_terminal=*/false, /*has_timer=*/false,
        [&c](FakeProcess& process) {
          if (c.has_stamp) process.set_stamp(4712, c.stamp);
        });
    if (!c.refused) {
      EXPECT_EQ(run.status, 0) << c.what;
      EXPECT_EQ(run.archived_list, "one\r\n") << c.what;
      continue;
    }
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    Rows rows = {kBannerRow, ""};
    for (const std::string& row :
         WholeLine("ERROR: OQLST is already running in /home (its "
                   "archiver, process 4712, since 03:01:10)")) {
      rows.push_back(row);
    }
    rows.push_back("  /home/MASTER.LCK: locked by another run");
    EXPECT_EQ(run.LogRows(), rows) << c.what;
    EXPECT_EQ(run.file_system.Contents(kLock), c.record) << c.what;
    EXPECT_EQ(run.List(), "one") << c.what;
    EXPECT_EQ(run.file_system.Contents("/home/MASTER.ZIP"), "zip") << c.what;
    EXPECT_TRUE(run.process.runs().empty()) << c.what;
  }
}

// While the archiver runs the record has its second line; afterwards the
// run's line alone again. Without a stamp of the archiver no second line
// is written.
TEST(HomeLockTest, TheRecordNamesTheArchiverWhileItRuns) {
  for (bool stamped : {true, false}) {
    WholeRun run(OneListingHost(), {}, false, false, [&](FakeProcess& process) {
      if (stamped) process.set_stamp(4343, {777, "9c-boot"});
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lock_at_archiver,
              std::string(kOwnRecord) +
                  (stamped ? "4343 2026-01-02 03:04:05 777 9c-boot\n" : ""))
        << stamped;
    EXPECT_EQ(run.file_system.Contents(kLock), kOwnRecord) << stamped;
  }
}

// An archiver named in the record before its execve failed: the record is
// the run's line alone again, so that no later run waits for it.
TEST(HomeLockTest, AnArchiverThatCouldNotStartLeavesTheRunsLineAlone) {
  WholeRun run(OneListingHost(), {}, false, false, [&](FakeProcess& process) {
    process.set_stamp(4343, {777, "9c-boot"});
    process.set_outcome({.started = false, .start_error = 5});
  });
  EXPECT_EQ(run.status, kHandledFailureStatus);
  EXPECT_FALSE(run.archived);
  // The run's line, the archiver's, then the run's line alone again.
  EXPECT_EQ(
      std::count(run.file_system.calls().begin(), run.file_system.calls().end(),
                 FakeFileCall{FileOp::kWrite, kLock}),
      3);
  EXPECT_EQ(run.file_system.Contents(kLock), kOwnRecord);
}

// The words of a lock that was denied name the home, its owner and the
// run's user; those of another failure the home alone.
TEST(HomeLockTest, ALockFileThatCannotBeOpenedEndsWithTheReport) {
  struct Case {
    int error;
    int status;
    const char* report;
    const char* words;
  };
  const Case cases[] = {
      {EACCES, 5, "Runtime error 005 at 0001:0018.\r\n",
       "OQLST: locking MASTER.LCK in /home failed: permission denied (error "
       "5); /home is owned by root, and the run's user is bbs\n"},
      {EMFILE, 4, "Runtime error 004 at 0001:0018.\r\n",
       "OQLST: locking MASTER.LCK in /home failed: too many open files (error "
       "4)\n"},
  };
  for (const Case& c : cases) {
    WholeRun run(OneListingHost(), [&](FakeFileSystem& files) {
      files.AddUser("root", "/root", 0);
      files.AddUser("bbs", "/srv/bbs", kFakeUser);
      files.SetOwner("/home", 0);
      files.FailCall(FileOp::kLock, kLock, 1, c.error);
    });
    EXPECT_EQ(run.status, c.status) << c.words;
    EXPECT_EQ(run.process.standard_output(), c.report);
    EXPECT_EQ(run.process.standard_error(), c.words);
    EXPECT_FALSE(run.ListExists());
  }
}

// Root runs only in a home of root's: in another user's it is refused
// after the banner, before the lock, with the command that runs it as that
// user, and nothing is made; any other user is left to the lock.
TEST(HomeOwnerTest, RootIsRefusedInAHomeOfAnotherUser) {
  struct Case {
    const char* what;
    uint32_t running_user;
    uint32_t owner;
    // The detail line of the refusal; null: the run goes through.
    const char* detail;
  };
  const Case cases[] = {
      {"root in bbs's home", 0, kFakeUser,
       "  the home /home is bbs's: run it as bbs, sudo -u bbs /home/OQLST"},
      {"root in the home of an unnamed user", 0, 1234,
       "  the home /home is user 1234's: run it as user 1234, sudo -u '#1234' "
       "/home/OQLST"},
      {"root in root's home", 0, 0, nullptr},
      {"bbs in root's home", kFakeUser, 0, nullptr},
      {"bbs in its own home", kFakeUser, kFakeUser, nullptr},
  };
  for (const Case& c : cases) {
    WholeRun run(OneListingHost(), [&](FakeFileSystem& files) {
      files.AddUser("root", "/root", 0);
      files.AddUser("bbs", "/srv/bbs", kFakeUser);
      files.set_running_user(c.running_user);
      files.SetOwner("/home", c.owner);
    });
    if (c.detail == nullptr) {
      EXPECT_EQ(run.status, 0) << c.what;
      EXPECT_TRUE(run.archived) << c.what;
      continue;
    }
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    EXPECT_EQ(run.LogRows(),
              (Rows{kBannerRow, "", std::string(kRunsAsOwner), c.detail}))
        << c.what;
    EXPECT_FALSE(run.file_system.Exists(kLock)) << c.what;
    EXPECT_FALSE(run.ListExists()) << c.what;
    EXPECT_FALSE(run.archived) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
