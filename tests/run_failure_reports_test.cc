// Where each failure of a file operation is reported: which failure, made
// by the fake file system at which call, ends a run with which report and
// leaves which row last, and which line a check gives for it. A failure
// may be reported later than the call that failed (a failed copy at the
// close of its listing), or not at all (the end of an area file); these
// tables hold each such place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "run/lost_listings.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using Arm = std::function<void(FakeFileSystem&)>;

HostFixture Host() {
  HostFixture host = TwoConferenceHost("/home/PACK");
  host.File("PACK", "#!/bin/sh\n");
  return host;
}

// The `nth` call of `op` on `path` (below /home) fails with `error`.
Arm Fail(FileOp op, const std::string& path, int nth, int error) {
  return [=](FakeFileSystem& files) {
    files.FailCall(op, "/home/" + path, nth, error);
  };
}

Arm Both(Arm first, Arm second) {
  return [=](FakeFileSystem& files) {
    first(files);
    second(files);
  };
}

Arm WithSystemCopy(Arm then) {
  return [=](FakeFileSystem& files) {
    files.AllowCopyRange();
    if (then) then(files);
  };
}

const std::string kUploadsOpen = AreaRow("host/UPLOADS.LST", "New uploads", "");
const std::string kUploadsDone =
    AreaRow("host/UPLOADS.LST", "New uploads", " done.");
const std::string kSysopDone =
    AreaRow("host/SYSOP.LST", "Sysop files", " done.");
const std::string kStage2 = "Stage 2 - Compres Master List";

TEST(FailureReportsTest, EachFailureIsReportedWhereItWas) {
  struct Case {
    const char* what;
    Arm arm;
    // The report on standard output (empty for none), the exit status and
    // the screen's last row.
    std::string report;
    int status;
    std::string last_row;
    std::function<void(HostFixture&)> change = {};
  };
  const std::string kSysops = " Prosessing conference, SYSOPS old123";
  const Case cases[] = {
      // A failed copy shows no " done." and is reported at the close of
      // its listing; a failed close after it is what the report names.
      {"a listing's read fails",
       Fail(FileOp::kRead, "host/UPLOADS.LST", 1, EIO),
       "Runtime error 161 at 0004:0010.\r\n", 161, kUploadsOpen},
      {"a listing's read fails, then its close",
       Both(Fail(FileOp::kRead, "host/UPLOADS.LST", 1, EIO),
            Fail(FileOp::kClose, "host/UPLOADS.LST", 1, EIO)),
       "Runtime error 162 at 0004:0010.\r\n", 162, kUploadsOpen},
      {"master.lst's write fails", Fail(FileOp::kWrite, "master.lst", 1, EIO),
       "Runtime error 160 at 0004:0010.\r\n", 160, kUploadsOpen},
      {"master.lst full in the second listing",
       [](FakeFileSystem& files) {
         files.LimitFileSize("/home/master.lst", 40);
       },
       "Runtime error 101 at 0004:0010.\r\n", 101,
       AreaRow("host/SYSOP.LST", "Sysop files", "")},
      {"a listing's close fails after a whole copy",
       Fail(FileOp::kClose, "host/UPLOADS.LST", 1, EIO),
       "Runtime error 162 at 0004:0010.\r\n", 162, kUploadsDone},
      // A copy by the system that fails is no failure: reading and writing
      // the same bytes tells.
      {"a system copy fails",
       WithSystemCopy(Fail(FileOp::kCopy, "host/UPLOADS.LST", 1, EIO)), "", 0,
       kStage2},
      {"a system copy fails, then the read",
       WithSystemCopy(Both(Fail(FileOp::kCopy, "host/UPLOADS.LST", 1, EIO),
                           Fail(FileOp::kRead, "host/UPLOADS.LST", 1, EIO))),
       "Runtime error 161 at 0004:0010.\r\n", 161, kUploadsOpen},
      {"master.lst full during a system copy",
       WithSystemCopy([](FakeFileSystem& files) {
         files.LimitFileSize("/home/master.lst", 40);
       }),
       "Runtime error 101 at 0004:0010.\r\n", 101,
       AreaRow("host/SYSOP.LST", "Sysop files", "")},
      // An area file's failed read ends its walk as its end does, and
      // nothing of it reaches a later check.
      {"an area file's read fails", Fail(FileOp::kRead, "host/AREAS0", 1, EIO),
       "", 0, kStage2},
      {"an area file's read fails, then its close",
       Both(Fail(FileOp::kRead, "host/AREAS0", 1, EIO),
            Fail(FileOp::kClose, "host/AREAS0", 1, EIO)),
       "Runtime error 162 at 0003:0080.\r\n", 162, kSysops},
      {"an empty area file, then MASTER.DAT read on",
       {},
       "",
       0,
       kStage2,
       [](HostFixture& host) { host.File("host/AREAS0", ""); }},
      {"an area record cut in its name, then MASTER.DAT read on",
       {},
       "",
       0,
       kStage2,
       [](HostFixture& host) {
         host.File("host/AREAS0", std::string(70, 'x'));
       }},
      // The conference file's reads and seeks are checked at once.
      {"a conference name's read fails",
       Fail(FileOp::kRead, "host/CONF.@@@", 1, EIO),
       "Runtime error 161 at 0003:0050.\r\n", 161, " Prosessing conference,"},
      {"the seek to a conference name fails",
       Fail(FileOp::kSeek, "host/CONF.@@@", 1, EIO),
       "Runtime error 162 at 0003:0040.\r\n", 162,
       "Stage 1 - Reading host/CONF.@@@"},
      // The text files' reads and every close.
      {"a line of MASTER.CFG", Fail(FileOp::kRead, "MASTER.CFG", 1, EIO),
       "Runtime error 161 at 0002:0010.\r\n", 161, ""},
      {"line 1 of MASTER.CFG at stage 2",
       Fail(FileOp::kRead, "MASTER.CFG", 2, EIO),
       "Runtime error 161 at 0002:0040.\r\n", 161, kStage2},
      {"a line of the host configuration",
       Fail(FileOp::kRead, "host/HOST.CFG", 1, EIO),
       "Runtime error 161 at 0003:0010.\r\n", 161, ""},
      {"the test for the end of MASTER.DAT",
       Fail(FileOp::kRead, "MASTER.DAT", 2, EIO),
       "Runtime error 161 at 0002:0060.\r\n", 161,
       AreaRow("host/CPP.LST", "C and C++", " done.")},
      {"MASTER.CFG's close", Fail(FileOp::kClose, "MASTER.CFG", 1, EIO),
       "Runtime error 162 at 0002:0020.\r\n", 162, ""},
      {"MASTER.CFG's close at stage 2",
       Fail(FileOp::kClose, "MASTER.CFG", 2, EIO),
       "Runtime error 162 at 0002:0050.\r\n", 162, kStage2},
      {"the host configuration's close",
       Fail(FileOp::kClose, "host/HOST.CFG", 1, EIO),
       "Runtime error 162 at 0003:0020.\r\n", 162, ""},
      {"MASTER.DAT's close", Fail(FileOp::kClose, "MASTER.DAT", 1, EIO),
       "Runtime error 162 at 0002:0080.\r\n", 162,
       AreaRow("host/CPP.LST", "C and C++", " done.")},
      {"the conference file's close",
       Fail(FileOp::kClose, "host/CONF.@@@", 1, EIO),
       "Runtime error 162 at 0001:0030.\r\n", 162,
       AreaRow("host/CPP.LST", "C and C++", " done.")},
      {"master.lst's close", Fail(FileOp::kClose, "master.lst", 1, EIO),
       "Runtime error 162 at 0001:0050.\r\n", 162,
       AreaRow("host/CPP.LST", "C and C++", " done.")},
      {"the archiver's file's close", Fail(FileOp::kClose, "PACK", 1, EIO),
       "Runtime error 162 at 0005:0010.\r\n", 162, kStage2},
      // The home and its lock.
      {"the home cannot be listed",
       [](FakeFileSystem& files) {
         files.FailCall(FileOp::kListDirectory, "/home", 1, EACCES);
       },
       "Runtime error 005 at 0001:0015.\r\n", 5, ""},
      {"the lock cannot be taken", Fail(FileOp::kLock, "MASTER.LCK", 1, EIO),
       "Runtime error 162 at 0001:0018.\r\n", 162, ""},
      {"the lock's record cannot be written",
       Fail(FileOp::kWrite, "MASTER.LCK", 1, EIO), "", 0, kStage2},
      // Opens the run goes on without, and the drive table.
      {"a listing cannot be opened",
       Fail(FileOp::kOpen, "host/UPLOADS.LST", 1, EACCES), "",
       kLostListingsStatus,
       "  conference SYSOPS, area New uploads: host/UPLOADS.LST: permission "
       "denied"},
      {"MASTER.DRV's read", Fail(FileOp::kRead, "MASTER.DRV", 1, EIO), "",
       kHandledFailureStatus, "  /home/MASTER.DRV: read fault",
       [](HostFixture& host) { host.File("MASTER.DRV", "C: /home\n"); }},
      {"MASTER.DRV's close", Fail(FileOp::kClose, "MASTER.DRV", 1, EIO), "",
       kHandledFailureStatus, "  /home/MASTER.DRV: general failure",
       [](HostFixture& host) { host.File("MASTER.DRV", "C: /home\n"); }},
  };
  for (const Case& c : cases) {
    HostFixture host = Host();
    if (c.change) c.change(host);
    WholeRun run(host, c.arm);
    EXPECT_EQ(run.process.standard_output(), c.report) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    std::vector<std::string> rows = run.LogRows();
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(rows.back(), c.last_row) << c.what;
  }
}

// The check reads the same files through the same layer: where a failure
// is told there, and where it is no fault of its own.
TEST(FailureReportsTest, EachFailureHasItsCheckLine) {
  struct Case {
    const char* what;
    Arm arm;
    // A line the report must hold; the status.
    std::string line;
    int status;
    std::function<void(HostFixture&)> change = {};
  };
  const std::string kClean =
      "ok      check: 0 faults, 0 warnings, 3 areas looked at; a run would go "
      "through";
  const Case cases[] = {
      {"a conference record's read",
       Fail(FileOp::kRead, "host/CONF.@@@", 1, EIO),
       "FAULT   conference (MASTER.DAT line 1, record 0): reading the record "
       "failed: read fault",
       1},
      {"an area file's read", Fail(FileOp::kRead, "host/AREAS0", 1, EIO),
       "ok      check: 0 faults, 0 warnings, 1 area looked at; a run would go "
       "through",
       0},
      {"an empty area file, then the next conference",
       {},
       "ok      check: 0 faults, 0 warnings, 1 area looked at; a run would go "
       "through",
       0,
       [](HostFixture& host) { host.File("host/AREAS0", ""); }},
      {"a line of MASTER.DAT", Fail(FileOp::kRead, "MASTER.DAT", 1, EIO),
       "FAULT   reading line 1 of MASTER.DAT failed: read fault", 1},
      {"a line of MASTER.CFG", Fail(FileOp::kRead, "MASTER.CFG", 1, EIO),
       "FAULT   reading line 1 of MASTER.CFG failed: read fault", 1},
      {"a line of the host configuration",
       Fail(FileOp::kRead, "host/HOST.CFG", 1, EIO),
       "FAULT   reading line 1 of the host configuration file failed: read "
       "fault",
       1},
      {"a listing's open", Fail(FileOp::kOpen, "host/UPLOADS.LST", 1, EACCES),
       "FAULT   area New uploads (conference SYSOPS, area record 0): "
       "host/UPLOADS.LST, tried as /home/host/UPLOADS.LST: permission "
       "denied; a run shows ERROR!",
       1},
      // Failures the check looks past.
      {"the lock's record", Fail(FileOp::kRead, "MASTER.LCK", 1, EIO), kClean,
       0,
       [](HostFixture& host) {
         host.File("MASTER.LCK", "4711 2026-12-22 04:30:02\n");
       }},
      {"the conference file's close",
       Fail(FileOp::kClose, "host/CONF.@@@", 1, EIO), kClean, 0},
      {"an area file's close", Fail(FileOp::kClose, "host/AREAS0", 1, EIO),
       kClean, 0},
      {"MASTER.DAT's close", Fail(FileOp::kClose, "MASTER.DAT", 1, EIO), kClean,
       0},
      {"the home's first listing (the adapter's directory)",
       [](FakeFileSystem& files) {
         files.FailCall(FileOp::kListDirectory, "/home", 1, EACCES);
       },
       kClean, 0},
      {"the home's second listing (another master list)",
       [](FakeFileSystem& files) {
         files.FailCall(FileOp::kListDirectory, "/home", 2, EACCES);
       },
       "FAULT   home: cannot be listed: permission denied", 1},
  };
  for (const Case& c : cases) {
    HostFixture host = Host();
    if (c.change) c.change(host);
    FakeFileSystem file_system;
    FakeConsoleDevice console_device;
    FakeProcess process{&file_system};
    host.WriteTo(file_system, "/home");
    file_system.SetExecutable("/home/PACK");
    if (c.arm) c.arm(file_system);
    const char* check[] = {"--check"};
    int status = RunProgram({&file_system, &console_device, &process}, check);
    std::vector<std::string> lines = SplitLog(process.standard_output());
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << c.what << ":\n"
        << Joined(lines);
    EXPECT_EQ(status, c.status) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
