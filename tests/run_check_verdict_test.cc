// The check's verdict held to the run's on homes with no fault from outside
// (no failing call, room on the disk, an archiver that works): each home is
// checked and then run; a check without a fault means a run that ends 0,
// and the listings the check marks "a run shows ERROR!" are those the run
// shows ERROR! for.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fuzz/run_check.h"
#include "fuzz/run_model.h"
#include "run/lost_listings.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

using Endings = std::vector<AreaEnding>;
constexpr AreaEnding kDone = AreaEnding::kDone;
constexpr AreaEnding kError = AreaEnding::kError;
// Used in one case below, the area record cut short, which ends neither in done nor in ERROR!.
constexpr AreaEnding kOpen = AreaEnding::kOpen;

// The program once on a fresh copy of the home, checked or run, without a
// terminal.
struct Once {
  // The whole program runs inside this constructor, so status and the fakes are ready to read once
  // it returns. The arming step comes after the home is written because it edits that home: it
  // deletes files or appends to their contents. An empty one is skipped, since calling an empty
  // std::function throws.
  Once(const HostFixture& host, const std::function<void(FakeFileSystem&)>& arm,
       bool check) {
    console.set_has_terminal(false);
    host.WriteTo(file_system, "/home");
    file_system.SetExecutable("/home/PACK");
    if (arm) arm(file_system);
    const char* arguments[] = {"--check"};
    status = check ? RunProgram({&file_system, &console, &process}, arguments)
                   : RunProgram({&file_system, &console, &process});
  }
  FakeFileSystem file_system;
  FakeConsoleDevice console;
  // Takes the address of file_system, so it must stay declared after it: members are initialised
  // in the order of their declaration.
  FakeProcess process{&file_system};
  int status = -1;
};

// Each row fixes both exit statuses as well as comparing the two programs, so a mistake that check
// and run share still fails the test.
TEST(CheckVerdictTest, TheCheckHoldsToTheRun) {
  struct Case {
    const char* what;
    std::function<void(HostFixture&)> shape;
    std::function<void(FakeFileSystem&)> arm;
    int check_status;
    int run_status;
    // Left empty, the endings are not compared for that case; only the statuses and the verdict
    // are.
    Endings areas;  // as the check and the run both end them
  };
  const auto remove = [](std::vector<std::string> paths) {
    // The paths are captured by value because the parameter is gone by the time the returned
    // function is called.
    return [paths](FakeFileSystem& fs) {
      for (const std::string& path : paths) fs.Delete(path.c_str());
    };
  };
  const Case cases[] = {
      {"a good home", {}, {}, 0, 0, {kDone, kDone, kDone}},
      {"a listing missing",
       {},
       remove({"/home/host/SYSOP.LST"}),
       1,
       kLostListingsStatus,
       {kDone, kError, kDone}},
      {"a listing of an empty name and one on an unmapped drive",
       [](HostFixture& host) {
         host.Area("host/AREAS2", std::string(30, '\0'), "Nothing");
         host.Area("host/AREAS2", "D:\\CD\\FILES.LST", "CD-ROM");
       },
       {},
       1,
       kLostListingsStatus,
       {kDone, kDone, kDone, kError, kError}},
      {"every listing missing",
       {},
       remove({"/home/host/UPLOADS.LST", "/home/host/SYSOP.LST",
               "/home/host/CPP.LST"}),
       1,
       kHandledFailureStatus,
       {}},
      {"an area record cut in its name",
       {},
       [](FakeFileSystem& fs) {
         // The 12 bytes of host/CUT.LST and 28 NULs add a tail of 40 bytes after the two records
         // of AREAS0, hence the open ending in third place. The check faults it while the run
         // still ends 0: a fault does not promise a failed run, only a faultless check promises a
         // good one.
         fs.AddFile("/home/host/AREAS0", fs.Contents("/home/host/AREAS0") +
                                             "host/CUT.LST" +
                                             std::string(40 - 12, '\0'));
       },
       1,
       0,
       {kDone, kDone, kOpen, kDone}},
      {"a listing found only by the last resort",
       [](HostFixture& host) {
         // With C: mapped to /home/host, the name differs from the stored long.name.lst in case,
         // yet the listing must be found.
         host.Area("host/AREAS2", "C:\\LONG.NAME.LST", "Long");
         host.Listing("host/long.name.lst", "long\r\n");
         host.File("MASTER.DRV", "C: /home/host\n");
       },
       {},
       0,
       0,
       {kDone, kDone, kDone, kDone}},
      {"look-alike selections and lines past the records",
       [](HostFixture& host) {
         host.Selection({"1", "1 ", "1", "0", "Y"});
       },
       {},
       0,
       0,
       {kDone, kDone, kDone}},
      {"an area file missing",
       {},
       remove({"/home/host/AREAS2"}),
       1,
       kHandledFailureStatus,
       {}},
      {"master.lst a symbolic link",
       {},
       [](FakeFileSystem& fs) {
         // The link leads to a listing that the run has to read, so writing through it would
         // destroy input.
         fs.AddSymbolicLink("/home/master.lst", "/home/host/UPLOADS.LST");
       },
       1,
       5,
       {}},
      {"master.lst a dangling symbolic link",
       {},
       [](FakeFileSystem& fs) {
         // The target does not exist, so a test that follows the link would find nothing there;
         // the link itself has to be noticed.
         fs.AddSymbolicLink("/home/master.lst", "/elsewhere/list");
       },
       1,
       5,
       {}},
      {"master.lst a FIFO",
       {},
       [](FakeFileSystem& fs) {
         fs.AddSpecialFile("/home/master.lst", FakeFileKind::kFifo);
       },
       1,
       5,
       {}},
      {"master.lst a directory",
       {},
       [](FakeFileSystem& fs) { fs.AddDirectory("/home/master.lst"); },
       1,
       5,
       {}},
      {"no conference selected",
       [](HostFixture& host) {
         host.Selection({"0", "0"});
       },
       {},
       0,
       0,
       {}},
      {"a conference past the end of the file",
       [](HostFixture& host) {
         host.Selection({"1", "0", "1", "0", "1"});
       },
       {},
       1,
       100,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFixture host = TwoConferenceHost("/home/PACK");
    host.File("PACK", "#!/bin/sh\n");
    if (c.shape) c.shape(host);
    // Check and run each get their own copy of the home, so nothing one of them writes can affect
    // the other.
    Once check(host, c.arm, /*check=*/true);
    Once run(host, c.arm, /*check=*/false);
    const std::string& report = check.process.standard_output();
    EXPECT_EQ(check.status, c.check_status) << report;
    EXPECT_EQ(run.status, c.run_status) << run.console.log();
    // The comparison returns an empty string for agreement, otherwise text that tells the
    // disagreement.
    EXPECT_EQ(CheckVerdictAgrees(check.status, report, run.status,
                                 run.console.log(), /*plain_fields=*/true),
              "")
        << report;
    if (!c.areas.empty()) {
      EXPECT_EQ(AreaEndingsOfCheck(report), c.areas);
    }
  }
}

// The comparison itself finds each kind of disagreement.
TEST(CheckVerdictTest, TheComparisonCatchesADisagreement) {
  const std::string ok_area =
      "ok      area A (conference C, area record 0): L is /home/L, 1 byte\n";
  const std::string error_area =
      "FAULT   area B (conference C, area record 1): M, tried as /home/M: no "
      "such file; a run shows ERROR!\n";
  const auto log = [](int status, int errors, const std::string& rows) {
    return "OQLST 1.0 started\n" + rows + "OQLST 1.0 ended with status " +
           std::to_string(status) + ": 1 area added, " +
           std::to_string(errors) + " showed ERROR!, 0.1 seconds\n";
  };
  // The names fill their fields, 30 and 25 characters, while the report says just L and A; the
  // first expectation below shows that this alone is no disagreement.
  const std::string done_row = "   Adding: " + std::string(30, 'L') + " - " +
                               std::string(25, 'A') + " done.\n";
  const std::string error_row = "   Adding: " + std::string(30, 'M') + " - " +
                                std::string(25, 'B') + "ERROR!\n";
  EXPECT_EQ(CheckVerdictAgrees(1, ok_area + error_area, 23,
                               log(23, 1, done_row + error_row), true),
            "");
  // A check that ends 0 is contradicted by a run that ends 23, even though the one row shown is
  // done.
  EXPECT_NE(CheckVerdictAgrees(0, ok_area, 23, log(23, 1, done_row), true), "");
  // The check marks area B for ERROR!, but the run shows both rows done and ends 0.
  EXPECT_NE(CheckVerdictAgrees(1, ok_area + error_area, 0,
                               log(0, 0, done_row + done_row), false),
            "");
  // Both sides have one good area and one ERROR!, but in opposite order, so comparing counts alone
  // would miss it.
  EXPECT_NE(CheckVerdictAgrees(1, error_area + ok_area, 23,
                               log(23, 1, done_row + error_row), true),
            "");
  // A run that stopped before the end of the walk is held to nothing more.
  EXPECT_EQ(CheckVerdictAgrees(1, ok_area + error_area, 1, log(1, 0, ""), true),
            "");
}

}  // namespace
}  // namespace oqlst
