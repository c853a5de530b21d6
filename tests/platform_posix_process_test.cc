/*
 * Starts real programs through PosixProcess, for the most part short scripts given to /bin/sh, and
 * checks how their end is reported and what they were handed at the start. RunProgram waits for
 * the program, so its outcome describes one that has ended or never started; a callback is the
 * only chance to act while it runs. Signal handling belongs to the whole process, so tests that
 * change it must put it back, which TearDown does for the common signals.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix_process.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// The cleared structure leaves all flags off, so the handler is of the simple kind taking one
// argument and interrupted calls are not restarted.
void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// With no new action given, sigaction only reports the present one and changes nothing.
void (*Disposition(int signal))(int) {
  struct sigaction action;
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// Does nothing; its address is what the tests compare. Unlike an ignored signal, one with a
// handler goes back to its default when a new program is executed.
void Noticed(int) {}

class PosixProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    std::filesystem::current_path("/");
    // Signals outside this list, such as SIGUSR1, have to be put back by the test that changes
    // them.
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) {
      SetDisposition(signal, SIG_DFL);
    }
  }

  ProgramOutcome Shell(const char* script) {
    const char* argv[] = {"sh", "-c", script, nullptr};
    return process_.RunProgram("/bin/sh", argv, nullptr);
  }

  ScratchDirectory scratch_{"oqlst-process"};
  std::string root_;
  PosixProcess process_;
};

TEST_F(PosixProcessTest, OwnPathIsTheRunningProgramsFile) {
  char path[4096];
  ASSERT_TRUE(process_.OwnPath(path, sizeof(path)));
  EXPECT_EQ(std::filesystem::path(path).filename(),
            "platform_posix_process_test");
  EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::path(path));

  // A buffer too small for the whole path gets none of it.
  char cut[6] = "xxxxx";
  EXPECT_FALSE(process_.OwnPath(cut, sizeof(cut)));
  EXPECT_STREQ(cut, "");
}

TEST_F(PosixProcessTest, ReportsHowTheProgramEnded) {
  ProgramOutcome exited = Shell("exit 3");
  EXPECT_TRUE(exited.started);
  EXPECT_TRUE(exited.exited);
  EXPECT_EQ(exited.exit_status, 3);

  // Here $$ is the shell that RunProgram started, so the signal ends the very process being waited
  // for and there is no exit status.
  ProgramOutcome killed = Shell("kill -KILL $$");
  EXPECT_TRUE(killed.started);
  EXPECT_FALSE(killed.exited);
  EXPECT_EQ(killed.signal, SIGKILL);
}

TEST_F(PosixProcessTest, ProgramThatCannotBeExecutedIsNotStarted) {
  std::string text = root_ + "/ARCHIVER.EXE";
  std::ofstream(text) << "#!/bin/sh\nexit 0\n";
  ASSERT_EQ(chmod(text.c_str(), 0644), 0);
  ASSERT_EQ(chdir(root_.c_str()), 0);  // no "sh" here, only on the PATH

  // In order: no such file, a script without execute permission, a bare name that only a search of
  // the PATH would find, and a directory. Each must be told apart from a program that started and
  // then failed.
  for (const std::string& path :
       {root_ + "/missing", text, std::string("sh"), root_}) {
    const char* argv[] = {"x", nullptr};
    ProgramOutcome outcome = process_.RunProgram(path.c_str(), argv, nullptr);
    EXPECT_FALSE(outcome.started) << path;
  }
}

TEST_F(PosixProcessTest, PassesWordsWorkingDirectoryAndEnvironment) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  ASSERT_EQ(setenv("OQLST_TEST_WORD", "inherited", 1), 0);
  // After -c and the script, the shell takes the next word as $0, so "zero" is not counted and $#
  // is 2. Had "a b" been split at its space, the count would be 3.
  const char* argv[] = {
      "sh",
      "-c",
      "printf '%s|%s|%s|%s|%s' \"$0\" \"$1\" \"$#\" \"$(pwd -P)\" "
      "\"$OQLST_TEST_WORD\" > out",
      "zero",
      "a b",
      "*",
      nullptr};
  ProgramOutcome outcome = process_.RunProgram("/bin/sh", argv, nullptr);
  unsetenv("OQLST_TEST_WORD");
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(ReadFile(root_ + "/out"),
            "zero|a b|2|" + std::filesystem::canonical(root_).string() +
                "|inherited");
}

// The started program is named to the caller while it runs, and its stamp
// is that of the process: the same while it runs, none once it is gone.
TEST_F(PosixProcessTest, StartedProgramIsNamedAndStamped) {
  // The script waits for a line from this pipe, which keeps the program alive until the callback
  // has read its stamps.
  const std::string fifo = root_ + "/fifo";
  const std::string script = "read -r line < '" + fifo + "'";
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int pid = 0;
  ProcessStamp during;
  bool stamped = false;
  ProgramOutcome outcome =
      process_.RunProgram("/bin/sh", argv, [&](int started) {
        pid = started;
        stamped = process_.StampOf(pid, &during);
        // Read a second time, the stamp is the same.
        ProcessStamp again;
        EXPECT_TRUE(process_.StampOf(pid, &again));
        EXPECT_EQ(again.start_ticks, during.start_ticks);
        EXPECT_STREQ(again.boot_id, during.boot_id);
        // Must come after the stamps are taken and inside the callback: RunProgram waits for the
        // script, and the script waits for this line.
        WriteFile(fifo, "go\n");
      });
  ASSERT_TRUE(outcome.exited);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(stamped);
  EXPECT_GT(during.start_ticks, 0u);
  // The kernel's file ends with a newline; the first 36 characters are the identifier without it.
  EXPECT_EQ(std::string(during.boot_id),
            ReadFile("/proc/sys/kernel/random/boot_id").substr(0, 36));
  ProcessStamp after;
  EXPECT_FALSE(process_.StampOf(pid, &after));
  EXPECT_FALSE(process_.StampOf(-1, &after));
  ProcessStamp own;
  ASSERT_TRUE(process_.StampOf(process_.Id(), &own));
  // Adding 1 allows equality, since both processes may have started within the same tick.
  EXPECT_LT(own.start_ticks, during.start_ticks + 1);
}

TEST_F(PosixProcessTest, ProgramStartsWithEverySignalAtItsDefault) {
  // As during a run: pipes and hang-ups ignored, breaks handled; and a
  // signal blocked, as a parent may leave one.
  SetDisposition(SIGPIPE, SIG_IGN);
  SetDisposition(SIGHUP, SIG_IGN);
  SetDisposition(SIGUSR1, SIG_IGN);
  SetDisposition(SIGTERM, Noticed);
  SetDisposition(SIGINT, Noticed);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  sigset_t old_mask;
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &blocked, &old_mask), 0);

  for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGUSR1}) {
    // The shell signals itself. If the signal were still ignored, the script would go on to exit 7
    // and count as exited.
    std::string script = "kill -" + std::to_string(signal) + " $$; exit 7";
    ProgramOutcome outcome = Shell(script.c_str());
    EXPECT_FALSE(outcome.exited) << signal;
    EXPECT_EQ(outcome.signal, signal);
  }
  // SigBlk is a hexadecimal mask with one bit for each blocked signal. Any digit other than 0
  // matches the pattern and gives 9; only an empty mask gives 0.
  ProgramOutcome mask =
      Shell("case $(grep SigBlk /proc/$$/status) in *[1-9a-f]*) exit 9;; esac");
  EXPECT_TRUE(mask.exited);
  EXPECT_EQ(mask.exit_status, 0) << "the program started with signals blocked";

  // This process's own handling is back after the program.
  EXPECT_EQ(Disposition(SIGINT), Noticed);
  EXPECT_EQ(Disposition(SIGTERM), Noticed);
  EXPECT_EQ(Disposition(SIGQUIT), SIG_DFL);
  // TearDown resets handlers but not the mask, so SIGUSR2 would otherwise stay blocked for later
  // tests.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  SetDisposition(SIGUSR1, SIG_DFL);
}

TEST_F(PosixProcessTest, InterruptWhileWaitingReachesOnlyTheProgram) {
  // $PPID is this test process, where SIGINT has its default action and would end it. It must live
  // through the signal while waiting and still collect the 4.
  ProgramOutcome outcome = Shell("kill -INT $PPID; exit 4");
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 4);
}

}  // namespace
}  // namespace oqlst
