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

// The account's lines as the screen's rows show them: a line wider than
// the screen goes on in the rows below it.
std::vector<std::string> ScreenRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    for (size_t at = 0; at < line.size(); at += 80) {
      std::string row = line.substr(at, 80);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
    }
  }
  return rows;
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

// 30 lost areas whose lines are exactly 80 columns wide (odd ones) and 92
// (even ones, two rows) on an 80x25 terminal: the account keeps its
// heading on the screen, shows the lines that fit and gives no line as
// wide as the screen a blank row after it.
TEST(LostListingsTest, TheAccountFitsTheScreenWithItsFirstLine) {
  constexpr int kAreas = 30;
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  HostFixture host;
  host.Config("/bin/true", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/HERE.LST", "Here");
  host.Listing("host/HERE.LST", "here\r\n");
  std::vector<std::string> lines;
  for (int i = 1; i <= kAreas; ++i) {
    std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    // 20 bytes of area name; a path of 18 bytes gives 80 columns, one of
    // 30 (the field's whole width) 92.
    std::string area = "Area " + n + " of the board";
    std::string path = i % 2 == 1 ? "host/L" + n + "-xxxxx.LST"
                                  : "host/L" + n + "-xxxxxxxxxxxxxxxxx.LST";
    host.Area("host/AREAS0", path, area);
    lines.push_back("  conference SYSOPS, area " + area + ": " + path +
                    ": no such file");
    ASSERT_EQ(lines.back().size(), i % 2 == 1 ? 80u : 92u);
  }
  host.WriteTo(home.path());

  TmuxSession tmux(80, 25);
  ASSERT_TRUE(tmux.Start({home / "OQLST"}, home.path()));
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), kLostListingsStatus);
  std::vector<std::string> rows = tmux.Rows();
  const std::string heading = "1 area added, 30 showed ERROR!:";
  auto at = std::find(rows.begin(), rows.end(), heading);
  ASSERT_NE(at, rows.end()) << Joined(rows);
  std::vector<std::string> block(at, rows.end());
  while (!block.empty() && block.back().empty()) block.pop_back();
  // 24 rows below the banner: the heading, 14 lines in 21 rows, the last
  // line, and the row the cursor is left on.
  std::vector<std::string> shown(lines.begin(), lines.begin() + 14);
  shown.insert(shown.begin(), heading);
  shown.push_back("  and 16 more; OQLST --check lists them all");
  EXPECT_EQ(block, ScreenRows(shown)) << Joined(rows);
  EXPECT_EQ(at - rows.begin(), 1) << Joined(rows);
}

}  // namespace
}  // namespace oqlst
