// A listing whose open waits (held by the test through fanotify, as a slow
// disk or a network file system would hold it): the area's line must
// already be on the terminal while the program waits in the open, not only
// once the open has returned; without a terminal, the rows before it must
// be in the log.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/e2e_support.h"
#include "support/file_hold.h"
#include "support/host_fixture.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// A home whose second listing's open the test holds.
void LayOutPipeHost(ScratchDirectory& home) {
  InstallProgram(home / "OQLST");
  WriteFile(home / "keep.sh", "#!/bin/sh\ncp master.lst kept.lst\n", 0755);
  HostFixture host;
  host.Config(home / "keep.sh", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "PIPES", "host/AREAS");
  host.Area("host/AREAS", "host/BEFORE.LST", "Before the pipe");
  host.Area("host/AREAS", "host/PIPE.LST", "Pipe listing");
  host.Area("host/AREAS", "host/AFTER.LST", "After the pipe");
  host.Listing("host/BEFORE.LST", "before\r\n");
  host.Listing("host/PIPE.LST", "from the held file\r\n");
  host.Listing("host/AFTER.LST", "after\r\n");
  host.WriteTo(home.path());
}

TEST(BlockingOpenTest, AreaLineIsShownWhileItsListingOpenWaits) {
  ScratchDirectory home;
  ASSERT_NO_FATAL_FAILURE(LayOutPipeHost(home));
  FileHold hold(home / "host/PIPE.LST", FileHold::Call::kOpen);
  if (!hold.armed()) GTEST_SKIP() << hold.why_not();

  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start({home / "OQLST"}, home.path()));
  const std::string waiting_row = AreaRow("host/PIPE.LST", "Pipe listing", "");
  ASSERT_TRUE(hold.WaitUntilHeld());
  ASSERT_TRUE(tmux.WaitForText(waiting_row)) << Joined(tmux.Rows());

  // The program is still in its open: the row is whole, the area before
  // it is done, nothing after it shows.
  std::vector<std::string> rows = tmux.Rows();
  EXPECT_EQ(tmux.exit_status(), -1);
  EXPECT_NE(std::find(rows.begin(), rows.end(), waiting_row), rows.end())
      << Joined(rows);
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      AreaRow("host/BEFORE.LST", "Before the pipe", " done.")),
            rows.end())
      << Joined(rows);
  EXPECT_EQ(Joined(rows).find("After the pipe"), std::string::npos)
      << Joined(rows);

  // Let the open return: the file's bytes go into the master list and the
  // run goes on to its end.
  hold.Release();
  ASSERT_TRUE(tmux.WaitForEnd()) << Joined(tmux.Rows());
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(ReadFile(home / "kept.lst"),
            "before\r\nfrom the held file\r\nafter\r\n");
}

// Without a terminal the rows are held for a moment, but not while the run
// waits: the rows before the waiting open reach the log while it waits.
TEST(BlockingOpenTest, RowsBeforeAWaitingOpenReachTheLog) {
  ScratchDirectory home;
  ASSERT_NO_FATAL_FAILURE(LayOutPipeHost(home));
  FileHold hold(home / "host/PIPE.LST", FileHold::Call::kOpen);
  if (!hold.armed()) GTEST_SKIP() << hold.why_not();
  const std::string log = home / "log.txt";
  // A session of its own: no controlling terminal.
  BackgroundChild child = StartInBackground({home / "OQLST"}, home.path(), log);
  ASSERT_GT(child.pid, 0);
  const std::string before_row =
      AreaRow("host/BEFORE.LST", "Before the pipe", " done.");
  // Polled, with a generous bound that only a fault reaches.
  bool shown = false;
  for (int i = 0; i < 1000 && !shown; ++i) {
    std::vector<std::string> rows = SplitLog(ReadFile(log));
    shown = std::find(rows.begin(), rows.end(), before_row) != rows.end();
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shown) << ReadFile(log);
  int status = 0;
  EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0);  // still in the open
  hold.Release();
  EXPECT_EQ(child.Wait(), 0);
  std::vector<std::string> rows = SplitLog(ReadFile(log));
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      AreaRow("host/AFTER.LST", "After the pipe", " done.")),
            rows.end())
      << ReadFile(log);
  EXPECT_EQ(ReadFile(home / "kept.lst"),
            "before\r\nfrom the held file\r\nafter\r\n");
}

}  // namespace
}  // namespace oqlst
