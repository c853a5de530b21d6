// MASTER.INI in a whole run: the areas it leaves out, and a MASTER.INI
// that ends the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

// The keys MASTER.INI takes, as its detail lines name them.
const std::string kKeysTaken =
    "skip, headings, totals, header, footer, conference-heading-template, "
    "area-heading-template, area-footer-template, conference-footer-template, "
    "new-files, new-files-name, web-page";

using Rows = std::vector<std::string>;

// The last line of the run's log, or an empty string when nothing was logged, so a silent run
// fails the caller's comparison instead of calling back() on an empty vector.
std::string ClosingLine(const WholeRun& run) {
  std::vector<std::string> log = SplitLog(run.console_device.log());
  return log.empty() ? std::string() : log.back();
}

TEST(RunSettingsTest, SkipLinesLeaveTheirAreasOutAndTheOthersExact) {
  HostFixture host = TwoConferenceHost("/home/PACK");
  host.File("PACK", "#!/bin/sh\n");
  // The same setting in several spellings: after a byte order mark and a comment, the key in
  // either case, with and without blanks around the value, the name in lower and upper case. The
  // fourth value matches no area, so three skip lines follow the two that count.
  host.File("MASTER.INI",
            "\xEF\xBB\xBF# the CD's areas\r\n"
            "skip =  host/sysop.lst \r\n"
            "SKIP=HOST/CPP.LST\r\n"
            "skip = host/NOT-THERE.LST\r\n");
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  // Only the first area's bytes, exactly.
  EXPECT_EQ(run.archived_list, "UPLOAD.ZIP   12345  New upload\r\n");
  const Rows rows = run.LogRows();
  for (const std::string& row : rows) {
    EXPECT_EQ(row.find("SYSOP.LST"), std::string::npos) << row;
    EXPECT_EQ(row.find("CPP.LST"), std::string::npos) << row;
  }
  // The conference keeps its heading row although its one area is left out, so a skip line takes
  // away areas and never the conference around them.
  EXPECT_EQ(std::count(rows.begin(), rows.end(),
                       " Prosessing conference, PROGRAMMING"),
            1);
  // Two are left out, not three: the count is of areas, not of skip lines. Only the start is
  // compared, up to the comma before the rest of the line.
  EXPECT_TRUE(ClosingLine(run).starts_with(
      "OQLST 1.0 ended with status 0: 1 area added, 0 showed ERROR!, 2 left "
      "out, "))
      << ClosingLine(run);
  // Their listings are not opened.
  for (const FakeFileCall& call : run.file_system.calls()) {
    // The rows alone would not show a listing that was opened and then dropped, so the recorded
    // calls are searched too.
    EXPECT_FALSE(
        call.op == FileOp::kOpen &&
        (call.path.ends_with("SYSOP.LST") || call.path.ends_with("CPP.LST")))
        << call.path;
  }
}

TEST(RunSettingsTest, WithoutALeftOutAreaTheClosingLineSaysNothingOfIt) {
  HostFixture host = TwoConferenceHost("/home/PACK");
  host.File("PACK", "#!/bin/sh\n");
  host.File("MASTER.INI", "skip = host/NOT-THERE.LST\n");
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  // All three listings in the order of the walk. The Ctrl-Z at the end is the third listing's own
  // byte, copied like the others.
  EXPECT_EQ(run.archived_list,
            "UPLOAD.ZIP   12345  New upload\r\n"
            "SYSOP.ARJ     999  Sysop tools\r\n"
            "CPPTUT.ZIP  54321  A tutorial\r\n\x1a");
  EXPECT_TRUE(ClosingLine(run).starts_with(
      "OQLST 1.0 ended with status 0: 3 areas added, 0 showed ERROR!, "))
      << ClosingLine(run);
  EXPECT_EQ(ClosingLine(run).find("left out"), std::string::npos);
}

TEST(RunSettingsTest, AMasterIniThatIsNoSettingEndsTheRunAsMasterDrvDoes) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(FakeFileSystem&)> arm;
    std::string message;
    std::string detail;
  };
  const Case cases[] = {
      {"an unknown key",
       "skip = A.LST\r\ncolours = blue\r\n",
       {},
       "ERROR: MASTER.INI line 2 is not a setting",
       "  /home/MASTER.INI line 2: \"colours\" is no key of MASTER.INI, which "
       "takes " +
           kKeysTaken},
      {"cannot be read", "skip = A.LST\r\n",
       [](FakeFileSystem& fs) {
         fs.FailCall(FileOp::kOpen, "/home/MASTER.INI", 1, EACCES);
       },
       "ERROR: MASTER.INI cannot be read",
       "  /home/MASTER.INI: permission denied"},
      {"more than 1 MiB",
       std::string((1 << 20) + 1, '#'),
       {},
       "ERROR: MASTER.INI cannot be read",
       "  /home/MASTER.INI: more than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    HostFixture host = TwoConferenceHost("/home/PACK");
    host.File("PACK", "#!/bin/sh\n");
    host.File("MASTER.INI", c.text);
    WholeRun run(host, c.arm);
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    const Rows rows = run.LogRows();
    // An ASSERT, since rows.size() - 2 would wrap around on a shorter log.
    ASSERT_GE(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[rows.size() - 2], c.message) << c.what;
    EXPECT_EQ(rows.back(), c.detail) << c.what;
    EXPECT_FALSE(run.archived) << c.what;
    // The run leaves a master list with nothing in it: it ends before an area is added.
    EXPECT_TRUE(run.ListExists()) << c.what;
    EXPECT_EQ(run.List(), "") << c.what;
  }
}

}  // namespace
}  // namespace oqlst
