// Signals and the terminal, end to end: Ctrl-C, Ctrl-\\, Ctrl-Z and SIGUSR1
// in each stage, a terminal that goes away, a closed standard error, SIGTERM
// (also while the archiver runs) and SIGCHLD ignored, on the real program.
// The run is held in an open of a listing or of the archiver's file, which
// the test lets go (fanotify; skipped where the system refuses it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/file_hold.h"
#include "support/host_fixture.h"
#include "support/signal_support.h"
#include "support/test_system.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// How soon an ending signal ends a run, in milliseconds: the manual's
// 200 ms. A sanitizer's build of the program takes longer to end a process
// of its size (its shadow memory goes with it), so there the bound is the
// manual's plus that.
constexpr int64_t kEndsWithinMs = kSanitizedBuild ? 400 : 200;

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

// Holds the `nth` open of `path`, or skips the test.
#define HOLD_OPEN(hold, path, ...)                             \
  FileHold hold((path), FileHold::Call::kOpen, ##__VA_ARGS__); \
  if (!hold.armed()) GTEST_SKIP() << hold.why_not()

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

  // Without `lines_after` the screen stays as the program left it. `then`
  // is more of the shell's script, run after the status is noted.
  bool Start(bool lines_after = true, const std::string& then = "") {
    std::string script = "trap : INT QUIT TSTP; '" + program_ + "' > '" +
                         scratch_ / "stdout" + "'; echo $? > '" +
                         scratch_ / "status" + "'" + then;
    if (lines_after) {
      script +=
          "; i=1; while [ $i -le 30 ]; do echo \"after $i\"; "
          "i=$((i + 1)); done > /dev/tty";
    }
    return tmux_.Start({"exec", "/bin/sh", "-c", script}, scratch_.path());
  }

  // Starts the program as a job of a shell with job control, as a sysop's
  // shell runs it (a job stopped in an orphaned process group would not
  // stop at all): when the program has stopped, the shell waits for Go()
  // and then continues it in the foreground (`fg`, which sends SIGCONT).
  bool StartAsJob() {
    std::string script = "set -m; '" + program_ + "' > '" +
                         scratch_ / "stdout" + "'; while [ ! -e '" +
                         scratch_ / "go" + "' ]; do sleep 0.05; done; fg; " +
                         "echo $? > '" + scratch_ / "status" + "'";
    return tmux_.Start({"exec", "/bin/sh", "-c", script}, scratch_.path());
  }
  void Go() const { WriteFile(scratch_ / "go", ""); }

  // Presses Ctrl-C (or another key) in the program's pane.
  bool PressCtrlC(const char* key = "C-c") {
    pid_t pid = FindProcessOf(program_);
    if (pid < 0) return false;
    return TmuxCommand(TmuxSocketOf(pid), {"send-keys", key});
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

// A signal that arrives while the run waits in the open of a listing:
// Ctrl-C and Ctrl-\\ end it with 255, SIGUSR1 with its own default action;
// each time the terminal is reset first.
TEST(SignalsTest, BreaksWhileStageOneWaitsForAListingResetTheTerminal) {
  struct Case {
    const char* what;
    const char* key;  // pressed in the pane, or
    int signal;       // sent to the program
    int status;       // as the shell reports it
  };
  const Case cases[] = {
      {.what = "Ctrl-C", .key = "C-c", .signal = 0, .status = 255},
      {.what = "Ctrl-\\", .key = "C-\\", .signal = 0, .status = 255},
      {.what = "SIGUSR1",
       .key = nullptr,
       .signal = SIGUSR1,
       .status = 128 + SIGUSR1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    HostFixture host = OneAreaHost("/bin/true", "host/LIST1.LST");
    host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
    host.WriteTo(scratch.path());
    HOLD_OPEN(hold, scratch / "host/LIST1.LST");
    TerminalRun run(scratch);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(hold.WaitUntilHeld());
    ASSERT_TRUE(run.tmux().WaitForText("Adding: host/LIST1.LST"));
    pid_t pid = FindProcessOf(run.program());
    ASSERT_GT(pid, 0);
    if (c.key != nullptr) {
      ASSERT_TRUE(run.PressCtrlC(c.key));
      // The held open lets the signal in only once it is released: it must
      // be there before.
      ASSERT_TRUE(
          WaitForPendingSignal(pid, c.key[2] == 'c' ? SIGINT : SIGQUIT));
    } else {
      ASSERT_EQ(kill(pid, c.signal), 0);
    }
    hold.Release();
    ASSERT_TRUE(run.tmux().WaitForEnd());

    EXPECT_EQ(run.ExitStatus(), c.status);
    EXPECT_EQ(run.StandardOutput(), "");
    run.ExpectTerminalReset();
    EXPECT_EQ(ReadFile(scratch / "master.lst"), "");
  }
}

// Ctrl-Z while stage 1 runs in a window below the banner: the run stops
// with the whole screen scrolling in the terminal's own colours, and when
// the shell continues it, sets its margins again and goes on.
TEST(SignalsTest, CtrlZResetsTheTerminalAndContinueSetsTheMarginsAgain) {
  ScratchDirectory scratch;
  InstallCopyingArchiver(scratch);
  HostFixture host;
  host.Config(scratch / "copy-archiver", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  // Enough rows to scroll the window, so that its margins are set.
  for (int i = 0; i < 30; ++i) host.Area("host/AREAS0", "host/A.LST", "A");
  host.Area("host/AREAS0", "host/STOP.LST", "Stop here");
  host.Area("host/AREAS0", "host/GO.LST", "Go on");
  host.Listing("host/A.LST", "a\r\n");
  host.Listing("host/STOP.LST", "stop\r\n");
  host.Listing("host/GO.LST", "go\r\n");
  host.WriteTo(scratch.path());
  HOLD_OPEN(stop_hold, scratch / "host/STOP.LST");
  HOLD_OPEN(go_hold, scratch / "host/GO.LST");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.StartAsJob());
  ASSERT_TRUE(stop_hold.WaitUntilHeld());
  ASSERT_TRUE(run.tmux().WaitForText("Stop here"));
  const std::string margins = "#{scroll_region_upper} #{scroll_region_lower}";
  EXPECT_EQ(run.tmux().Format(margins), "1 24");
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.PressCtrlC("C-z"));
  ASSERT_TRUE(WaitForPendingSignal(pid, SIGTSTP));
  stop_hold.Release();
  ASSERT_TRUE(WaitForStop(pid));

  EXPECT_EQ(run.tmux().Format(margins), "0 24");
  // What the shell prints now is in the terminal's own colours.
  WriteFile(run.tmux().Format("#{pane_tty}"), "\r\nSTOPPED\r\n");
  ASSERT_TRUE(run.tmux().WaitForText("STOPPED"));
  bool seen = false;
  for (const std::vector<StyledCell>& row : run.tmux().StyledRows()) {
    if (row.empty() || row[0].glyph != "S") continue;
    seen = true;
    EXPECT_EQ(row[0].foreground, -1);
    EXPECT_EQ(row[0].background, -1);
  }
  EXPECT_TRUE(seen);

  run.Go();
  ASSERT_TRUE(go_hold.WaitUntilHeld());
  EXPECT_EQ(run.tmux().Format(margins), "1 24");
  go_hold.Release();
  ASSERT_TRUE(run.tmux().WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  std::string list;
  for (int i = 0; i < 30; ++i) list += "a\r\n";
  EXPECT_EQ(ReadFile(scratch / "ARCHIVED"), list + "stop\r\ngo\r\n");
}

TEST(SignalsTest, CtrlCWhileStageTwoTestsTheArchiverEndsWith255) {
  ScratchDirectory scratch;
  // The existence test of the archiver opens it: that open is held.
  InstallCopyingArchiver(scratch);
  HostFixture host = OneAreaHost(scratch / "copy-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  HOLD_OPEN(hold, scratch / "copy-archiver");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(hold.WaitUntilHeld());
  ASSERT_TRUE(run.tmux().WaitForText("Stage 2 - Compres Master List"));
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.PressCtrlC());
  ASSERT_TRUE(WaitForPendingSignal(pid, SIGINT));
  hold.Release();
  ASSERT_TRUE(run.tmux().WaitForEnd());

  EXPECT_EQ(run.ExitStatus(), 255);
  EXPECT_EQ(run.StandardOutput(), "");
  run.ExpectTerminalReset();
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "LIST1 bytes\r\n");
  EXPECT_FALSE(Exists(scratch / "ARCHIVED"));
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
  const std::string listing = "read after the terminal went\r\n";
  HostFixture host = OneAreaHost(scratch / "copy-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", listing);
  host.WriteTo(scratch.path());
  HOLD_OPEN(hold, scratch / "host/LIST1.LST");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(hold.WaitUntilHeld());
  ASSERT_TRUE(run.tmux().WaitForText("Adding: host/LIST1.LST"));
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  const std::string socket = TmuxSocketOf(pid);
  const pid_t shell = ParentOf(pid);
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  ASSERT_TRUE(TmuxCommand(socket, {"kill-server"}));
  // Once the pane's shell is gone the terminal has hung up for good; the
  // archiver, which starts later, has SIGHUP at its default.
  ASSERT_TRUE(WaitForExit(shell));

  hold.Release();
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
  HostFixture host = OneAreaHost("/bin/true", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  HOLD_OPEN(hold, scratch / "host/LIST1.LST");
  int log =
      open((scratch / "log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  BackgroundChild child = StartInBackground({scratch / "OQLST"}, scratch.path(),
                                            scratch / "stdout", log);
  close(log);
  ASSERT_TRUE(hold.WaitUntilHeld());
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  hold.Release();

  EXPECT_EQ(child.Wait(), 255);
  EXPECT_EQ(ReadFile(scratch / "stdout"), "");
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "");
}

// SIGTERM while the archiver runs (a service manager stopping the job):
// the archiver is told and waited for, then the run ends as a break does.
TEST(SignalsTest, SigtermWhileTheArchiverRunsEndsTheArchiverToo) {
  ScratchDirectory scratch;
  WriteFile(scratch / "slow-archiver",
            "#!/bin/sh\necho $$ > archiver.pid\n"
            "echo ARCHIVER RUNNING > /dev/tty\nexec sleep 60\n",
            0755);
  HostFixture host = OneAreaHost(scratch / "slow-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.tmux().WaitForText("ARCHIVER RUNNING"));
  const pid_t archiver = std::stoi(ReadFile(scratch / "archiver.pid"));
  ASSERT_EQ(kill(FindProcessOf(run.program()), SIGTERM), 0);
  ASSERT_TRUE(run.tmux().WaitForEnd());

  EXPECT_EQ(run.ExitStatus(), 255);
  EXPECT_TRUE(WaitForExit(archiver, std::chrono::milliseconds(0)))
      << "the archiver runs on";
  run.ExpectTerminalReset();
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "LIST1 bytes\r\n");
}

// A parent that ignores SIGCHLD (as some daemons leave it) must not make a
// good archiver look failed.
TEST(SignalsTest, IgnoredSigchldStillKnowsTheArchiversStatus) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  InstallCopyingArchiver(scratch);
  HostFixture host = OneAreaHost(scratch / "copy-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  int log =
      open((scratch / "log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  BackgroundChild child = StartInBackground(
      {"/bin/sh", "-c", "trap '' CHLD; exec \"$0\"", scratch / "OQLST"},
      scratch.path(), scratch / "stdout", log);
  close(log);

  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ReadFile(scratch / "log").find("Archiver failed"),
            std::string::npos)
      << ReadFile(scratch / "log");
  EXPECT_EQ(ReadFile(scratch / "ARCHIVED"), "LIST1 bytes\r\n");
  EXPECT_FALSE(Exists(scratch / "master.lst"));
}

// A host of `areas` areas of one small listing each: enough rows to fill
// a pipe or a stopped terminal.
HostFixture ManyAreaHost(const std::string& archiver, int areas) {
  HostFixture host;
  host.Config(archiver, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  for (int i = 0; i < areas; ++i) host.Area("host/AREAS0", "host/A.LST", "A");
  host.Listing("host/A.LST", "a\r\n");
  return host;
}

// The milliseconds from now until the process `pid` is gone; -1 after 5 s.
int64_t MillisecondsUntilGone(BackgroundChild& child, int* status) {
  auto start = std::chrono::steady_clock::now();
  *status = child.Wait(std::chrono::seconds(5));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return *status < 0 ? -1 : took.count();
}

// The log on standard error, a pipe nobody reads: the run is held in a
// write of the log. An ending signal still ends it at once (within 200 ms),
// with its own status.
TEST(SignalsTest, EndingSignalsDoNotWaitForAPipeNobodyReads) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  ManyAreaHost("/bin/true", 3000).WriteTo(scratch.path());
  for (auto [signal_number, status] :
       {std::pair{SIGTERM, 255}, std::pair{SIGQUIT, 255},
        std::pair{SIGUSR1, 128 + SIGUSR1}}) {
    SCOPED_TRACE(signal_number);
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    BackgroundChild child = StartInBackground(
        {scratch / "OQLST"}, scratch.path(), scratch / "stdout", pipe_fds[1]);
    close(pipe_fds[1]);
    // The pipe is full and the run waits on it: what the pipe holds stops
    // growing. A pipe's pages are not all filled to their ends (a write
    // that does not fit the last page takes a new one), so how much it
    // holds when full depends on the sizes of the run's writes.
    int held = 0;
    int steady = 0;
    for (int i = 0; i < 1000 && steady < 30; ++i) {
      usleep(10000);
      int now = 0;
      ioctl(pipe_fds[0], FIONREAD, &now);
      steady = now == held ? steady + 1 : 0;
      held = now;
    }
    ASSERT_EQ(steady, 30);
    ASSERT_GE(held, 32768);
    ASSERT_EQ(kill(child.pid, signal_number), 0);
    int ended = -1;
    int64_t took = MillisecondsUntilGone(child, &ended);
    EXPECT_EQ(ended, status);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, kEndsWithinMs);
    close(pipe_fds[0]);
  }
}

// Output stopped with Ctrl-S while stage 1 writes its rows: SIGTERM ends
// the run at once, with 255. When output flows again the screen shows what
// the terminal took before it stopped, and nothing of the run after it.
TEST(SignalsTest, SigtermEndsARunWhoseTerminalIsStopped) {
  ScratchDirectory scratch;
  InstallCopyingArchiver(scratch);
  HostFixture host = ManyAreaHost(scratch / "copy-archiver", 3000);
  host.Area("host/AREAS0", "host/STOP.LST", "Stop here");
  for (int i = 0; i < 3000; ++i) host.Area("host/AREAS0", "host/A.LST", "A");
  host.Listing("host/STOP.LST", "stop\r\n");
  host.WriteTo(scratch.path());
  HOLD_OPEN(hold, scratch / "host/STOP.LST");
  TerminalRun run(scratch);
  ASSERT_TRUE(run.Start(/*lines_after=*/false));
  ASSERT_TRUE(hold.WaitUntilHeld());
  ASSERT_TRUE(run.tmux().WaitForText("Stop here"));
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  const std::string socket = TmuxSocketOf(pid);
  ASSERT_TRUE(run.PressCtrlC("C-s"));
  usleep(200000);  // the key has reached the terminal
  hold.Release();
  usleep(300000);
  // The run is held in its output, not ended.
  ASSERT_EQ(kill(pid, 0), 0);
  EXPECT_FALSE(Exists(scratch / "status"));

  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(WaitForExit(pid, std::chrono::seconds(5)));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_LT(took.count(), kEndsWithinMs);
  ASSERT_TRUE(TmuxCommand(socket, {"send-keys", "C-q"}));
  ASSERT_TRUE(run.tmux().WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 255);
  EXPECT_FALSE(Exists(scratch / "ARCHIVED"));
}

// Output stopped with Ctrl-S while the archiver runs, an archiver that
// writes to the terminal when it is told to end (as zip does): SIGTERM
// still ends the run within 200 ms, with 255, and leaves the archiver to
// end by itself. The lock's record still names it, so a run started
// meanwhile is refused; once output flows again the archiver ends.
TEST(SignalsTest, SigtermEndsARunWhoseArchiverIsHeldByAStoppedTerminal) {
  ScratchDirectory scratch;
  WriteFile(scratch / "stuck-archiver",
            "#!/bin/sh\n"
            "trap 'i=0; while [ $i -lt 500 ]; do "
            "echo \"told to end, line $i\" > /dev/tty; i=$((i + 1)); done; "
            "exit 1' TERM\n"
            "echo $$ > archiver.pid\n"
            "echo ARCHIVER RUNNING > /dev/tty\n"
            "while :; do sleep 0.05; done\n",
            0755);
  HostFixture host = OneAreaHost(scratch / "stuck-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  TerminalRun run(scratch);
  // The pane's shell stays until the archiver has ended: a terminal that
  // closes would end it with SIGHUP.
  ASSERT_TRUE(run.Start(/*lines_after=*/false,
                        "; while kill -0 $(cat archiver.pid); do sleep 0.05; "
                        "done"));
  ASSERT_TRUE(run.tmux().WaitForText("ARCHIVER RUNNING"));
  const pid_t archiver = std::stoi(ReadFile(scratch / "archiver.pid"));
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  const std::string socket = TmuxSocketOf(pid);
  const std::string record = ReadFile(scratch / "MASTER.LCK");
  ASSERT_NE(record.find("\n" + std::to_string(archiver) + " "),
            std::string::npos)
      << record;
  ASSERT_TRUE(run.PressCtrlC("C-s"));
  usleep(200000);  // the key has reached the terminal

  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(WaitForExit(pid, std::chrono::seconds(5)));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_LT(took.count(), kEndsWithinMs);
  // The archiver was told and runs on, held in its write; nothing has
  // touched the record.
  EXPECT_EQ(kill(archiver, 0), 0);
  EXPECT_EQ(ReadFile(scratch / "MASTER.LCK"), record);
  ChildResult next = RunChild({run.program()}, scratch.path(), true);
  ASSERT_TRUE(next.ended);
  EXPECT_EQ(next.exit_status, kHandledFailureStatus);
  EXPECT_NE(next.standard_error.find("(its archiver, process"),
            std::string::npos)
      << next.standard_error;

  ASSERT_TRUE(TmuxCommand(socket, {"send-keys", "C-q"}));
  ASSERT_TRUE(run.tmux().WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 255);
  EXPECT_TRUE(WaitForExit(archiver, std::chrono::seconds(10)));
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "LIST1 bytes\r\n");
}

// Ctrl-Z and fg in stage 1 and in stage 2 before the archiver: the shell's
// lines are gone again and the screen at the end is that of the same run
// without the stop.
TEST(SignalsTest, CtrlZAndFgLeaveTheScreenOfARunWithoutTheStop) {
  struct Case {
    const char* what;
    const char* held;  // the open the run is stopped in
  };
  std::vector<std::string> unstopped;
  for (const Case& c :
       {Case{"no stop", nullptr}, Case{"stage 1", "host/STOP.LST"},
        Case{"stage 2", "copy-archiver"}}) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    InstallCopyingArchiver(scratch);
    HostFixture host;
    host.Config(scratch / "copy-archiver", "host/HOST.CFG");
    host.HostConfig("host/HOST.CFG", "host/CONF");
    host.Selection({"1"});
    host.Conference(0, "SYSOPS", "host/AREAS0");
    for (int i = 0; i < 30; ++i) host.Area("host/AREAS0", "host/A.LST", "A");
    host.Area("host/AREAS0", "host/STOP.LST", "Stop here");
    host.Listing("host/A.LST", "a\r\n");
    host.Listing("host/STOP.LST", "stop\r\n");
    host.WriteTo(scratch.path());
    TerminalRun run(scratch);
    if (c.held == nullptr) {
      ASSERT_TRUE(run.Start(/*lines_after=*/false));
      ASSERT_TRUE(run.tmux().WaitForEnd());
      EXPECT_EQ(run.ExitStatus(), 0);
      unstopped = run.tmux().Rows();
      continue;
    }
    HOLD_OPEN(hold, scratch / c.held);
    ASSERT_TRUE(run.StartAsJob());
    ASSERT_TRUE(hold.WaitUntilHeld());
    pid_t pid = FindProcessOf(run.program());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(run.PressCtrlC("C-z"));
    ASSERT_TRUE(WaitForPendingSignal(pid, SIGTSTP));
    hold.Release();
    ASSERT_TRUE(WaitForStop(pid));
    // What the sysop's shell prints at the stop and at fg, scrolling the
    // whole screen when the cursor is on its last row.
    WriteFile(run.tmux().Format("#{pane_tty}"),
              "\r\n[1]+  Stopped\r\n$ fg\r\nOQLST\r\n");
    ASSERT_TRUE(run.tmux().WaitForText("Stopped"));
    run.Go();
    ASSERT_TRUE(run.tmux().WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 0);
    EXPECT_EQ(run.tmux().Rows(), unstopped) << Joined(run.tmux().Rows());
    EXPECT_TRUE(IsBannerRow(run.tmux().StyledRows()[0]));
  }
}

// Ctrl-Z and fg while the archiver runs: the archiver has the cursor, so
// the shell's lines stay and what the archiver writes next comes below
// them, not over them.
TEST(SignalsTest, CtrlZAndFgDuringTheArchiverLeaveTheCursorToIt) {
  ScratchDirectory scratch;
  WriteFile(scratch / "held-archiver",
            "#!/bin/sh\n"
            "echo ARCHIVER STARTED > /dev/tty\n"
            "while [ ! -e release ]; do sleep 0.05; done\n"
            "echo ARCHIVER DONE > /dev/tty\n",
            0755);
  HostFixture host = OneAreaHost(scratch / "held-archiver", "host/LIST1.LST");
  host.Listing("host/LIST1.LST", "LIST1 bytes\r\n");
  host.WriteTo(scratch.path());
  TerminalRun run(scratch);
  ASSERT_TRUE(run.StartAsJob());
  ASSERT_TRUE(run.tmux().WaitForText("ARCHIVER STARTED"));
  pid_t pid = FindProcessOf(run.program());
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.PressCtrlC("C-z"));
  ASSERT_TRUE(WaitForStop(pid));
  // What the sysop's shell prints at the stop.
  WriteFile(run.tmux().Format("#{pane_tty}"), "\r\n[1]+  Stopped\r\n$ fg\r\n");
  ASSERT_TRUE(run.tmux().WaitForText("Stopped"));
  WriteFile(scratch / "release", "");
  run.Go();
  ASSERT_TRUE(run.tmux().WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  const std::vector<std::string> rows = run.tmux().Rows();
  int started = -1, stopped = -1, done = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[static_cast<size_t>(i)].find("ARCHIVER STARTED") !=
        std::string::npos)
      started = i;
    if (rows[static_cast<size_t>(i)].find("Stopped") != std::string::npos)
      stopped = i;
    if (rows[static_cast<size_t>(i)].find("ARCHIVER DONE") != std::string::npos)
      done = i;
  }
  EXPECT_GE(started, 0) << Joined(rows);
  EXPECT_GT(stopped, started) << Joined(rows);
  EXPECT_GT(done, stopped) << Joined(rows);
}

}  // namespace
}  // namespace oqlst
