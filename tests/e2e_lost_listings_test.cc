// A night that lost listings, run as the program: the archive is made, the
// status is 23, and the run ends on the areas that showed ERROR!, capped
// on the terminal's final screen and every one in the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/lost_listings.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// Must stay above kLostListingsOnScreen, or the screen has nothing to cap. The heading, the "and 3
// more" line and the closing log line spell out numbers that follow from it, so a new value means
// changing those texts too. The 23 in "status 23" is the exit status, not this count.
constexpr int kLost = 23;

// One conference: a listing that is there, then kLost that are not.
void LayOut(const std::string& home) {
  InstallProgram(home + "/OQLST");
  // Leaves a copy of the master list that the test can read after the run. Both file names are
  // relative, so it works only when started in the home.
  WriteFile(home + "/copy-archiver", "#!/bin/sh\ncat master.lst > ARCHIVED\n",
            0755);
  HostFixture host;
  host.Config(home + "/copy-archiver", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/HERE.LST", "Here");
  host.Listing("host/HERE.LST", "here\r\n");
  // These areas get no Listing() call, so their files are absent from the host and opening them
  // fails.
  for (int i = 1; i <= kLost; ++i) {
    std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    host.Area("host/AREAS0", "host/L" + n + ".LST", "Area " + n);
  }
  host.WriteTo(home);
}

// Must number as LayOut does: 7 gives "area Area 07: host/L07.LST", where the second "Area"
// belongs to the area's own name.
std::string LostLine(int i) {
  std::string n = (i < 10 ? "0" : "") + std::to_string(i);
  return "  conference SYSOPS, area Area " + n + ": host/L" + n +
         ".LST: no such file";
}

TEST(LostListingsTest, TheRunEndsOnThemCappedOnTheScreenAllInTheLog) {
  const std::string heading = "1 area added, 23 showed ERROR!:";
  {
    SCOPED_TRACE("on a terminal");
    ScratchDirectory home;
    LayOut(home.path());
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start({home / "OQLST"}, home.path()));
    ASSERT_TRUE(tmux.WaitForEnd());
    EXPECT_EQ(tmux.exit_status(), kLostListingsStatus);
    EXPECT_EQ(ReadFile(home / "ARCHIVED"), "here\r\n");
    std::vector<std::string> rows = tmux.Rows();
    auto at = std::find(rows.begin(), rows.end(), heading);
    ASSERT_NE(at, rows.end()) << Joined(rows);
    // Runs to the bottom of the screen, so a stray row after the block fails the comparison; only
    // the empty rows below it are dropped.
    std::vector<std::string> block(at, rows.end());
    while (!block.empty() && block.back().empty()) block.pop_back();
    std::vector<std::string> expected = {heading};
    for (size_t i = 1; i <= kLostListingsOnScreen; ++i) {
      expected.push_back(LostLine(static_cast<int>(i)));
    }
    // 23 lost less the 20 shown leaves 3.
    expected.push_back("  and 3 more; OQLST --check lists them all");
    EXPECT_EQ(block, expected) << Joined(rows);
  }
  {
    SCOPED_TRACE("without a terminal");
    ScratchDirectory home;
    LayOut(home.path());
    ChildResult result = RunChild({home / "OQLST"}, home.path(), true);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_status, kLostListingsStatus);
    std::vector<std::string> log = SplitLog(result.standard_error);
    auto at = std::find(log.begin(), log.end(), heading);
    ASSERT_NE(at, log.end()) << result.standard_error;
    std::vector<std::string> expected = {heading};
    for (int i = 1; i <= kLost; ++i) expected.push_back(LostLine(i));
    expected.push_back(
        "OQLST 1.0 ended with status 23: 1 area added, 23 showed ERROR!, ");
    // Checked first because the copy below would otherwise read past the end of the log.
    ASSERT_GE(log.end() - at, static_cast<long>(expected.size()));
    std::vector<std::string> block(at, at + static_cast<long>(expected.size()));
    // The closing line goes on with the seconds taken, which vary, so it is cut to the expected
    // prefix. The min keeps a shorter line from being padded with NULs.
    block.back().resize(std::min(block.back().size(), expected.back().size()));
    EXPECT_EQ(block, expected) << result.standard_error;
  }
}

}  // namespace
}  // namespace oqlst
