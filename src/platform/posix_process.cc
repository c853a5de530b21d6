#include "platform/posix_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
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

ProgramOutcome PosixProcess::RunProgram(const char* path,
                                        const char* const* argv,
                                        const ProgramStarted& started) {
  ProgramOutcome outcome;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return outcome;
  // The program starts as from a fresh shell: every signal at its default
  // (SIGHUP too, which this process ignores) and none blocked.
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  bool termination_passed = false;
  {
    IgnoreInterrupts ignore_interrupts;
    // A SIGTERM from now until the program's id is known waits, and is then
    // passed on to the program.
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigset_t old_mask;
    sigprocmask(SIG_BLOCK, &termination, &old_mask);
    pid_t pid;
    // posix_spawn takes the words as non-const for historical reasons; it
    // does not change them.
    int error = posix_spawn(&pid, path, nullptr, &attributes,
                            const_cast<char* const*>(argv), environ);
    if (error == 0) PassTerminationTo(pid);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (error != 0) {
      outcome.start_error = FileErrorFromErrno(error, FileOp::kStart);
    } else {
      outcome.started = true;
      if (started) started(static_cast<int>(pid));
      int status = 0;
      pid_t waited;
      do {
        waited = waitpid(pid, &status, 0);
      } while (waited < 0 && errno == EINTR);
      if (waited == pid) {
        if (WIFEXITED(status)) {
          outcome.exited = true;
          outcome.exit_status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
          outcome.signal = WTERMSIG(status);
        }
      }
      termination_passed = StopPassingTermination();
    }
  }
  posix_spawnattr_destroy(&attributes);
  // Ended from outside (kill, a service manager): the program has been
  // told and has ended; so does the run.
  if (termination_passed) EndProcessAsBreak();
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

}  // namespace oqlst
