#include "platform/posix_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/errno_map.h"
#include "platform/signals.h"

extern char** environ;

namespace oqlst {
namespace {

// How the child of the fork ends when it starts no program, as a shell
// ends for a command it cannot run.
constexpr int kNotStartedStatus = 127;

// Ignores SIGINT and SIGQUIT for as long as it lives, as a shell does
// while it waits for a program in the foreground: the keys reach the
// program, which decides.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore;
    memset(&ignore, 0, sizeof(ignore));
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &old_interrupt_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }

  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction old_interrupt_;
  struct sigaction old_quit_;
};

}  // namespace

bool PosixProcess::OwnPath(char* buffer, size_t size) {
  if (size == 0) return false;
  // A path that fills the whole buffer may have been cut: not the path.
  ssize_t n = readlink("/proc/self/exe", buffer, size);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    buffer[0] = '\0';
    return false;
  }
  buffer[n] = '\0';
  return true;
}

namespace {

// The child of the fork, until it is the program: only async-signal-safe
// calls. Its signals are set as a fresh shell has them, every one at its
// default (SIGHUP too, which the run ignores) and none blocked; then it
// waits for the one byte on `go` that says the run has recorded it. When
// `go` closes without it (the run was killed first), it ends with 127 and
// starts nothing. A failed execve sends its errno on `report`, which the
// execve closes when it succeeds.
[[noreturn]] void BecomeProgram(const char* path, const char* const* argv,
                                int go, int report) {
  struct sigaction default_action;
  memset(&default_action, 0, sizeof(default_action));
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number == SIGKILL || signal_number == SIGSTOP) continue;
    sigaction(signal_number, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  char byte = 0;
  ssize_t n;
  do {
    n = read(go, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) _exit(kNotStartedStatus);
  close(go);
  // execve takes the words as non-const for historical reasons; it does
  // not change them.
  execve(path, const_cast<char* const*>(argv), environ);
  int error = errno;
  ssize_t written;
  do {
    written = write(report, &error, sizeof(error));
  } while (written < 0 && errno == EINTR);
  _exit(kNotStartedStatus);
}

void CloseBoth(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

ProgramOutcome PosixProcess::RunProgram(const char* path,
                                        const char* const* argv,
                                        const ProgramStarted& started) {
  ProgramOutcome outcome;
  int go[2];
  int report[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    outcome.start_error = FileErrorFromErrno(errno, FileOp::kStart);
    return outcome;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.start_error = FileErrorFromErrno(errno, FileOp::kStart);
    CloseBoth(go);
    return outcome;
  }

  IgnoreInterrupts ignore_interrupts;
  // Every signal waits over the fork, so that the child runs none of this
  // process's handlers; SIGTERM goes on waiting until the child's id is
  // known, and is then passed on to it.
  sigset_t all;
  sigfillset(&all);
  sigset_t old_mask;
  sigprocmask(SIG_SETMASK, &all, &old_mask);
  pid_t pid = fork();
  if (pid == 0) {
    close(go[1]);
    close(report[0]);
    BecomeProgram(path, argv, go[0], report[1]);
  }
  int fork_error = errno;
  close(go[0]);
  close(report[1]);
  if (pid > 0) PassTerminationTo(pid);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (pid < 0) {
    close(go[1]);
    close(report[0]);
    outcome.start_error = FileErrorFromErrno(fork_error, FileOp::kStart);
    return outcome;
  }

  // The child waits for the byte until the caller has noted it.
  if (started) started(static_cast<int>(pid));
  const char byte = 'g';
  ssize_t n;
  do {
    n = write(go[1], &byte, 1);
  } while (n < 0 && errno == EINTR);
  close(go[1]);
  // Nothing comes on the report once the program runs: its execve closed
  // the pipe.
  int exec_error = 0;
  size_t got = 0;
  while (got < sizeof(exec_error)) {
    n = read(report[0], reinterpret_cast<char*>(&exec_error) + got,
             sizeof(exec_error) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(report[0]);

  // Waited for without being reaped, so that a SIGTERM from now on never
  // reaches another process given the id.
  siginfo_t ended;
  int waited;
  do {
    memset(&ended, 0, sizeof(ended));
    waited = waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT);
  } while (waited < 0 && errno == EINTR);
  sigset_t termination;
  sigemptyset(&termination);
  sigaddset(&termination, SIGTERM);
  sigprocmask(SIG_BLOCK, &termination, nullptr);
  StopPassingTermination();
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  // A SIGTERM that came meanwhile now ends the run as it does in stage 1.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);

  if (got == sizeof(exec_error)) {
    outcome.start_error = FileErrorFromErrno(exec_error, FileOp::kStart);
  } else if (reaped == pid) {
    outcome.started = true;
    if (WIFEXITED(status)) {
      outcome.exited = true;
      outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
    }
  } else {
    outcome.started = true;
  }
  return outcome;
}

namespace {

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

void PosixProcess::WriteStandardOutput(const char* data, size_t size) {
  WriteAll(STDOUT_FILENO, data, size);
}

void PosixProcess::WriteStandardError(const char* data, size_t size) {
  WriteAll(STDERR_FILENO, data, size);
}

namespace {

// Reads at most size - 1 bytes of the file `path`, NUL-terminated; the
// count, or -1 when it cannot be read.
ssize_t ReadSmallFile(const char* path, char* buffer, size_t size) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  size_t count = 0;
  while (count + 1 < size) {
    ssize_t n = read(fd, buffer + count, size - 1 - count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    count += static_cast<size_t>(n);
  }
  close(fd);
  buffer[count] = '\0';
  return static_cast<ssize_t>(count);
}

}  // namespace

bool PosixProcess::StampOf(int pid, ProcessStamp* stamp) {
  if (pid <= 0) return false;
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/stat", pid);
  char text[1024];
  if (ReadSmallFile(path, text, sizeof(text)) <= 0) return false;
  // The command name, field 2, may hold blanks and parentheses: the fields
  // after it follow its last ')'.
  const char* field = strrchr(text, ')');
  if (field == nullptr) return false;
  ++field;
  // Field 3, the state: a zombie (Z) or a dead process (X) runs no more,
  // whatever keeps its entry.
  while (*field == ' ') ++field;
  if (*field == 'Z' || *field == 'X' || *field == '\0') return false;
  // Field 22 is the 20th after the name: 19 are skipped.
  for (int skipped = 0; skipped < 19; ++skipped) {
    while (*field == ' ') ++field;
    while (*field != ' ' && *field != '\0') ++field;
    if (*field == '\0') return false;
  }
  while (*field == ' ') ++field;
  if (*field < '0' || *field > '9') return false;
  uint64_t ticks = 0;
  for (; *field >= '0' && *field <= '9'; ++field) {
    ticks = ticks * 10 + static_cast<uint64_t>(*field - '0');
  }
  char boot[sizeof(stamp->boot_id)];
  ssize_t n =
      ReadSmallFile("/proc/sys/kernel/random/boot_id", boot, sizeof(boot));
  if (n <= 0) return false;
  size_t size = static_cast<size_t>(n);
  while (size > 0 && (boot[size - 1] == '\n' || boot[size - 1] == ' ')) --size;
  boot[size] = '\0';
  stamp->start_ticks = ticks;
  memcpy(stamp->boot_id, boot, size + 1);
  return true;
}

int PosixProcess::Id() { return static_cast<int>(getpid()); }

LocalTime PosixProcess::Now() {
  LocalTime now;
  time_t seconds = time(nullptr);
  struct tm fields;
  if (localtime_r(&seconds, &fields) == nullptr) return now;
  now.year = fields.tm_year + 1900;
  now.month = fields.tm_mon + 1;
  now.day = fields.tm_mday;
  now.hour = fields.tm_hour;
  now.minute = fields.tm_min;
  now.second = fields.tm_sec;
  return now;
}

int64_t PosixProcess::Milliseconds() {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool PosixProcess::EnvironmentValue(const char* name, std::string* value) {
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  *value = found;
  return true;
}

}  // namespace oqlst
