/*
 * Tests TtyConsoleDevice mostly in forked children, because a controlling terminal, the standard
 * streams and a run ended by a signal all belong to a whole process. RunInSession gives the child
 * a session of its own and, when asked, the far end of a PseudoTerminal. The parent then reads
 * what was drawn from the near end and what was logged from a pipe. Checks inside a child are
 * reported as its exit status, with a different number for each kind of failure. Only the sleep
 * test uses the device in the test process itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "platform/tty_console_device.h"

namespace oqlst {
namespace {

// Plain text, so that it can be looked for word for word behind the other output.
constexpr char kReset[] = "<reset>";

// Everything readable from `fd` within a short while.
std::string Drain(int fd) {
  std::string bytes;
  struct pollfd ready = {fd, POLLIN, 0};
  char buffer[256];
  // The 200 milliseconds apply to each wait, not to the whole: reading ends once nothing has come
  // for that long, or at the end of the data.
  while (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN) != 0) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// A pseudo-terminal whose far end a child process can take as its
// controlling terminal.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the test process from taking the terminal as its own. The far end can be
    // opened only after grantpt and unlockpt, and a failure at any step leaves slave_ at -1, which
    // ok() reports.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_name_ = ptsname(master_);
      // Held here too, so the terminal stays up when the child ends.
      slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    }
  }
  ~PseudoTerminal() { CloseBothEnds(); }

  bool ok() const { return slave_ >= 0; }
  int master() const { return master_; }
  const std::string& slave_name() const { return slave_name_; }
  void SetSize(unsigned short columns, unsigned short rows) {
    struct winsize size = {};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void CloseBothEnds() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    // Marks both as closed, so the destructor does nothing after an earlier call and cannot close
    // a number that has since gone to another file.
    slave_ = master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

struct ChildEnd {
  int status = -1;  // exit status, or -1 when the child did not exit
  std::string log;  // what it wrote to standard error
};

// Runs `body` in a child of its own session, with `terminal` as its
// controlling terminal when given; `body` returns the exit status.
// `meanwhile` runs in the parent before it waits.
ChildEnd RunInSession(PseudoTerminal* terminal,
                      const std::function<int()>& body,
                      const std::function<void()>& meanwhile = nullptr) {
  int log[2];
  if (pipe(log) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, and its leader gets one by opening a terminal
    // without O_NOCTTY. The open below therefore has to follow this call.
    setsid();
    dup2(log[1], STDERR_FILENO);
    if (terminal != nullptr) {
      int fd = open(terminal->slave_name().c_str(), O_RDWR);
      if (fd < 0) _exit(120);
      close(fd);  // the session keeps it as its controlling terminal
    }
    // Leaves without running exit handlers or flushing buffers, which the child has as copies of
    // the test program's own.
    _exit(body());
  }
  // Without this the parent would hold the pipe open itself, and Drain would never see its end.
  close(log[1]);
  if (meanwhile) meanwhile();
  int status = 0;
  // The log is read only after the child has ended, so it must fit into the pipe; a child that
  // wrote more would block and never end.
  waitpid(pid, &status, 0);
  ChildEnd end;
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end.log = Drain(log[0]);
  close(log[0]);
  return end;
}

TEST(TtyConsoleDeviceTest, DrawsOnTheControllingTerminalOfItsSize) {
  struct Case {
    unsigned short columns, rows;
    int expected_columns, expected_rows;
  };
  // A terminal that gives its size as 0 by 0 is taken to be 80 by 25; a small real size such as 40
  // by 12 is kept.
  for (const Case& c :
       {Case{100, 30, 100, 30}, Case{40, 12, 40, 12}, Case{0, 0, 80, 25}}) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    terminal.SetSize(c.columns, c.rows);
    ChildEnd end = RunInSession(&terminal, [&] {
      TtyConsoleDevice device;
      if (!device.HasTerminal()) return 10;
      TerminalSize size = device.Size();
      if (size.columns != c.expected_columns) return 11;
      if (size.rows != c.expected_rows) return 12;
      device.WriteTerminal("on screen", 9);
      device.WriteLog("logged", 6);
      return 0;
    });
    EXPECT_EQ(end.status, 0) << c.columns << "x" << c.rows;
    EXPECT_EQ(Drain(terminal.master()), "on screen");
    EXPECT_EQ(end.log, "logged");
  }
}

// With no terminal the size is still 80 by 25 and text for the screen is dropped, not sent to the
// log.
TEST(TtyConsoleDeviceTest, WithoutTerminalOnlyTheLogIsWritten) {
  ChildEnd end = RunInSession(nullptr, [] {
    TtyConsoleDevice device;
    if (device.HasTerminal()) return 10;
    TerminalSize size = device.Size();
    if (size.columns != 80 || size.rows != 25) return 11;
    device.WriteTerminal("lost", 4);
    device.WriteLog("line\n", 5);
    return 0;
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.log, "line\n");
}

TEST(TtyConsoleDeviceTest, ClosedStandardStreamsAreNotHandedOutAgain) {
  ChildEnd end = RunInSession(nullptr, [] {
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    TtyConsoleDevice device;
    // The system gives out the lowest free number, which would be 1 after the two closes. Getting
    // one above 2 shows that the device has filled both places, so output to a standard stream
    // cannot end up in a file opened later.
    int fd = open("/dev/null", O_RDONLY);
    return fd > STDERR_FILENO && fcntl(STDOUT_FILENO, F_GETFD) >= 0 &&
                   fcntl(STDERR_FILENO, F_GETFD) >= 0
               ? 0
               : 10;
  });
  EXPECT_EQ(end.status, 0);
}

TEST(TtyConsoleDeviceTest, BreakResetsTheTerminalAndEndsWith255) {
  for (int signal : {SIGINT, SIGTERM}) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    ChildEnd end = RunInSession(&terminal, [&] {
      TtyConsoleDevice device;
      device.EndRunOnBreak(kReset);
      raise(SIGHUP);  // ignored from now on, as is SIGPIPE
      raise(SIGPIPE);
      device.WriteTerminal("text", 4);
      // The child should end inside this call with 255. If the signal were ignored, the next line
      // would give 0.
      raise(signal);
      return 0;
    });
    EXPECT_EQ(end.status, 255) << signal;
    // The reset text has to come once, and after what was already drawn.
    EXPECT_EQ(Drain(terminal.master()), std::string("text") + kReset);
    EXPECT_EQ(end.log, "");
  }
}

TEST(TtyConsoleDeviceTest, RunGoesOnWhenTheTerminalHasGone) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  // Two pipes keep the processes in step: the child says on "ready" that it has drawn, and waits
  // on "gone" until the parent has read that and closed its ends.
  int ready[2], gone[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(gone), 0);
  ChildEnd end = RunInSession(
      &terminal,
      [&] {
        TtyConsoleDevice device;
        device.EndRunOnBreak(kReset);
        device.WriteTerminal("before", 6);
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1) return 10;
        if (read(gone[0], &byte, 1) != 1) return 11;
        for (int i = 0; i < 3; ++i) device.WriteTerminal("after", 5);
        device.WriteLog("still running", 13);
        return 0;
      },
      [&] {
        char byte = 'g';
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        // Has to be read before the ends are closed, since nothing can be read from them
        // afterwards.
        EXPECT_EQ(Drain(terminal.master()), "before");
        terminal.CloseBothEnds();  // the terminal hangs up
        EXPECT_EQ(write(gone[1], &byte, 1), 1);
      });
  for (int fd : {ready[0], ready[1], gone[0], gone[1]}) close(fd);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.log, "still running");
}

// An empty handler is enough: the signal cuts the sleep short instead of ending the process, as
// SIGALRM does by default.
void Interrupted(int) {}

TEST(TtyConsoleDeviceTest, SleepLastsItsTimeThroughInterruptions) {
  struct sigaction action = {};
  action.sa_handler = Interrupted;  // no SA_RESTART: the sleep is cut
  sigemptyset(&action.sa_mask);
  struct sigaction old;
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  // The first alarm comes after 10000 microseconds and then one every 10000, so a sleep of 80
  // milliseconds is cut several times and has to go on with the time that is left. Beginning
  // afresh each time, it would never finish.
  struct itimerval every_10ms = {{0, 10000}, {0, 10000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_10ms, nullptr), 0);

  TtyConsoleDevice device;
  auto start = std::chrono::steady_clock::now();
  device.Sleep(80);
  auto slept = std::chrono::steady_clock::now() - start;

  // A time of zero stops the timer. This must come before the old action is restored, or a late
  // alarm could end the process.
  struct itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(80));
  // The upper bound is wide so that a busy machine does not fail the test.
  EXPECT_LT(slept, std::chrono::seconds(2));
}

}  // namespace
}  // namespace oqlst
