#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

  struct Case {
    std::string path;
    int start_error;
  };
  for (const Case& c : {Case{root_ + "/missing", 2}, Case{text, 5},
                        Case{"sh", 2}, Case{root_, 5}}) {
    const char* argv[] = {"x", nullptr};
    int noted = 0;
    ProgramOutcome outcome = process_.RunProgram(c.path.c_str(), argv,
                                                 [&](int pid) { noted = pid; });
    EXPECT_FALSE(outcome.started) << c.path;
    EXPECT_EQ(outcome.start_error, c.start_error) << c.path;
    // The child was named before its execve failed; it has been reaped.
    EXPECT_GT(noted, 0) << c.path;
    EXPECT_EQ(kill(noted, 0), -1) << c.path;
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

// The program is named to the caller before it starts, and starts only
// once the caller has noted it; its stamp is that of the process the
// program then runs in: the same while it runs, none once it is gone.
TEST_F(PosixProcessTest, ProgramIsNamedAndStampedBeforeItStarts) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  const char* argv[] = {"sh", "-c",
                        "echo $$ > pid; cut -d' ' -f22 /proc/$$/stat > ticks",
                        nullptr};
  int pid = 0;
  ProcessStamp during;
  bool stamped = false;
  bool started_early = true;
  ProgramOutcome outcome =
      process_.RunProgram("/bin/sh", argv, [&](int started) {
        pid = started;
        stamped = process_.StampOf(pid, &during);
        // Read a second time, the stamp is the same.
        ProcessStamp again;
        EXPECT_TRUE(process_.StampOf(pid, &again));
        EXPECT_EQ(again.start_ticks, during.start_ticks);
        EXPECT_STREQ(again.boot_id, during.boot_id);
        usleep(100000);
        started_early = Exists(root_ + "/pid");
      });
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_FALSE(started_early) << "the program ran before it was noted";
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(stamped);
  EXPECT_EQ(ReadFile(root_ + "/pid"), std::to_string(pid) + "\n");
  EXPECT_EQ(ReadFile(root_ + "/ticks"),
            std::to_string(during.start_ticks) + "\n");
  EXPECT_EQ(std::string(during.boot_id),
            ReadFile("/proc/sys/kernel/random/boot_id").substr(0, 36));
  ProcessStamp after;
  EXPECT_FALSE(process_.StampOf(pid, &after));
  EXPECT_FALSE(process_.StampOf(-1, &after));
  ProcessStamp own;
  ASSERT_TRUE(process_.StampOf(process_.Id(), &own));
  EXPECT_LT(own.start_ticks, during.start_ticks + 1);
}

// A run killed after the fork and before it noted the program (SIGKILL,
// the OOM killer): the child ends with 127 and the program never starts.
// The test adopts the orphan to see how it ended.
TEST_F(PosixProcessTest, ProgramOfAStarterKilledBeforeItNotedItNeverStarts) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string marker = root_ + "/started";
  int ids[2];
  ASSERT_EQ(pipe(ids), 0);
  pid_t starter = fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    close(ids[0]);
    PosixProcess process;
    const char* argv[] = {"touch", marker.c_str(), nullptr};
    process.RunProgram("/usr/bin/touch", argv, [&](int pid) {
      if (write(ids[1], &pid, sizeof(pid)) != sizeof(pid)) _exit(1);
      kill(getpid(), SIGKILL);
      pause();
    });
    _exit(0);
  }
  close(ids[1]);
  int child = 0;
  ssize_t got = read(ids[0], &child, sizeof(child));
  close(ids[0]);
  int status = 0;
  ASSERT_EQ(waitpid(starter, &status, 0), starter);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof(child)));
  ASSERT_GT(child, 0);
  // Orphaned, the child is this process's to wait for.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 127);
  EXPECT_FALSE(Exists(marker));
}

// A process that has ended and that its parent has not reaped yet (one
// that never reaps, as the first process of some containers) is no longer
// running: it has no stamp.
TEST_F(PosixProcessTest, AnEndedProcessNotYetReapedHasNoStamp) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  const std::string stat = "/proc/" + std::to_string(child) + "/stat";
  bool zombie = false;
  for (int i = 0; i < 500 && !zombie; ++i) {
    std::string text = ReadFile(stat);
    size_t name_end = text.rfind(')');
    zombie = name_end != std::string::npos && text.size() > name_end + 2 &&
             text[name_end + 2] == 'Z';
    if (!zombie) usleep(10000);
  }
  ProcessStamp stamp;
  bool has_stamp = process_.StampOf(child, &stamp);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(zombie);
  EXPECT_FALSE(has_stamp);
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
