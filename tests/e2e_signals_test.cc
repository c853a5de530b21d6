// Signals and the terminal, end to end: Ctrl-C in each stage, a terminal
// that goes away, a closed standard error and SIGTERM, on the real program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/signal_support.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// One selected conference of one area whose listing is `listing`.
HostFixture OneAreaHost(const std::string& archiver, const char* listing) {
  HostFixture host;
  host.Config(archiver, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", listing, "Uploads");
  return host;
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

// An archiver that copies the master list to ARCHIVED beside it.
void InstallCopyingArchiver(const ScratchDirectory& scratch) {
  WriteFile(scratch / "copy-archiver", "#!/bin/sh\ncat master.lst > ARCHIVED\n",
            0755);
}

// The program run in tmux from a shell that outlives a Ctrl-C (the pane's
// own shell would end on it): the shell takes the pane's place, notes the
// program's exit status, then prints 30 lines on the terminal, which show
// whether its margins and colours were reset.
class TerminalRun {
 public:
  explicit TerminalRun(const ScratchDirectory& scratch)
      : scratch_(scratch), program_(scratch / "OQLST") {
    InstallProgram(program_);
  }

  // Without `lines_after` the screen stays as the program left it.
  bool Start(bool lines_after = true) {
    std::string script = "trap : INT; '" + program_ + "' > '" +
                         scratch_ / "stdout" + "'; echo $? > '" +
                         scratch_ / "status" + "'";
    if (lines_after) {
      script +=
          "; i=1; while [ $i -le 30 ]; do echo \"after $i\"; "
          "i=$((i + 1)); done > /dev/tty";
    }
    return tmux_.Start({"exec", "/bin/sh", "-c", script}, scratch_.path());
  }

  // Presses Ctrl-C in the program's pane.
  bool PressCtrlC() {
    pid_t pid = FindProcessOf(program_);
    if (pid < 0) return false;
    return TmuxCommand(TmuxSocketOf(pid), {"send-keys", "C-c"});
  }

  int ExitStatus() const {
    std::string status = ReadFile(scratch_ / "status");
    return status.empty() ? -1 : std::stoi(status);
  }
  std::string StandardOutput() const { return ReadFile(scratch_ / "stdout"); }

  // The lines printed after the program scrolled the whole screen, banner
  // included, and are drawn in the terminal's own colours.
  void ExpectTerminalReset() const {
    std::vector<std::string> expected;
    for (int i = 7; i <= 30; ++i)
      expected.push_back("after " + std::to_string(i));
    ExpectRows(tmux_.Rows(), expected, 1);
    std::vector<std::vector<StyledCell>> styled = tmux_.StyledRows();
    for (size_t row = 0; row < expected.size(); ++row) {
      ASSERT_GE(styled[row].size(), expected[row].size());
      for (size_t column = 0; column < expected[row].size(); ++column) {
        EXPECT_EQ(styled[row][column].foreground, -1) << "row " << row + 1;
        EXPECT_EQ(styled[row][column].background, -1) << "row " << row + 1;
      }
    }
  }

  TmuxSession& tmux() { return tmux_; }
  const std::string& program() const { return program_; }

 private:
  const ScratchDirectory& scratch_;
  std::string program_;
  TmuxSession tmux_;
};

TEST(SignalsTest, CtrlCWhileStageOneWaitsForAListingEndsWith255) {
  ScratchDirectory scratch;
  OneAreaHost("/bin/true", "host/LIST1.FIFO").WriteTo(scratch.path());
  MakeFifo(scratch / "host/LIST1.FIFO");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.tmux().WaitForText("Adding: host/LIST1.FIFO"));
  ASSERT_TRUE(run.PressCtrlC());
  ASSERT_TRUE(run.tmux().WaitForEnd());

  EXPECT_EQ(run.ExitStatus(), 255);
  EXPECT_EQ(run.StandardOutput(), "");
  run.ExpectTerminalReset();
  EXPECT_TRUE(Exists(scratch / "master.lst"));
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "");
}

TEST(SignalsTest, CtrlCWhileStageTwoTestsTheArchiverEndsWith255) {
  ScratchDirectory scratch;
  // The existence test of the archiver opens it: a FIFO holds it there.
  HostFixture host = OneAreaHost("ARCHIVER.FIFO", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  MakeFifo(scratch / "ARCHIVER.FIFO");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.tmux().WaitForText("Stage 2 - Compres Master List"));
  ASSERT_TRUE(run.PressCtrlC());
  ASSERT_TRUE(run.tmux().WaitForEnd());

  EXPECT_EQ(run.ExitStatus(), 255);
  EXPECT_EQ(run.StandardOutput(), "");
  run.ExpectTerminalReset();
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "LIST1 bytes\r\n");
}

TEST(SignalsTest, CtrlCWhileTheArchiverRunsBelongsToTheArchiver) {
  ScratchDirectory scratch;
  WriteFile(scratch / "slow-archiver",
            "#!/bin/sh\necho ARCHIVER RUNNING > /dev/tty\nsleep 30\n", 0755);
  HostFixture host = OneAreaHost(scratch / "slow-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start(/*lines_after=*/false));
  ASSERT_TRUE(run.tmux().WaitForText("ARCHIVER RUNNING"));
  ASSERT_TRUE(run.PressCtrlC());
  ASSERT_TRUE(run.tmux().WaitForEnd());

  EXPECT_EQ(run.ExitStatus(), kHandledFailureStatus);
  EXPECT_EQ(run.StandardOutput(), "");
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "LIST1 bytes\r\n");
  bool shown = false;
  const std::vector<std::string> rows = run.tmux().Rows();
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    // The terminal's echo of the key may stand before it.
    shown |= rows[i].ends_with("ERROR: Archiver failed, MASTER.LST kept") &&
             rows[i + 1] ==
                 "  " + scratch / "slow-archiver" + " was ended by signal 2";
  }
  EXPECT_TRUE(shown) << Joined(rows);
}

// A hang-up, and then the terminal gone for good, while the run waits for
// a listing: the run goes on, copies it and has it archived.
TEST(SignalsTest, ClosedTerminalDoesNotStopTheRun) {
  ScratchDirectory scratch;
  InstallCopyingArchiver(scratch);
  OneAreaHost(scratch / "copy-archiver", "host/LIST1.FIFO")
      .WriteTo(scratch.path());
  MakeFifo(scratch / "host/LIST1.FIFO");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.tmux().WaitForText("Adding: host/LIST1.FIFO"));
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  const std::string socket = TmuxSocketOf(pid);
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  ASSERT_TRUE(TmuxCommand(socket, {"kill-server"}));

  int fifo = OpenFifoWhenRead(scratch / "host/LIST1.FIFO");
  ASSERT_GE(fifo, 0);
  const std::string listing = "written after the terminal went\r\n";
  ASSERT_EQ(write(fifo, listing.data(), listing.size()),
            static_cast<ssize_t>(listing.size()));
  close(fifo);
  ASSERT_TRUE(WaitForExit(pid));

  EXPECT_EQ(ReadFile(scratch / "ARCHIVED"), listing);
  EXPECT_FALSE(Exists(scratch / "master.lst"));
  EXPECT_EQ(ReadFile(scratch / "stdout"), "");
}

// Without a terminal the screen goes to standard error; a pipe nobody
// reads any more must not end the run.
TEST(SignalsTest, ClosedStandardErrorPipeDoesNotEndTheRun) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  InstallCopyingArchiver(scratch);
  HostFixture host = OneAreaHost(scratch / "copy-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  BackgroundChild child = StartInBackground({scratch / "OQLST"}, scratch.path(),
                                            scratch / "stdout", pipe_fds[1]);
  close(pipe_fds[1]);

  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ReadFile(scratch / "stdout"), "");
  EXPECT_EQ(ReadFile(scratch / "ARCHIVED"), "LIST1 bytes\r\n");
  EXPECT_FALSE(Exists(scratch / "master.lst"));
}

TEST(SignalsTest, SigtermEndsTheRunWith255) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  OneAreaHost("/bin/true", "host/LIST1.FIFO").WriteTo(scratch.path());
  MakeFifo(scratch / "host/LIST1.FIFO");
  int log =
      open((scratch / "log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  BackgroundChild child = StartInBackground({scratch / "OQLST"}, scratch.path(),
                                            scratch / "stdout", log);
  close(log);
  // Once the listing is open the run waits for its bytes.
  int fifo = OpenFifoWhenRead(scratch / "host/LIST1.FIFO");
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);

  EXPECT_EQ(child.Wait(), 255);
  close(fifo);
  EXPECT_EQ(ReadFile(scratch / "stdout"), "");
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "");
}

}  // namespace
}  // namespace oqlst
