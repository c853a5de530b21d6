#include "platform/signals.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace oqlst {
namespace {

// What the handlers need, set before they are installed. Lock-free atomics
// are safe to read in a signal handler.
std::atomic<int> break_terminal_fd{-1};
std::atomic<const char*> break_reset{nullptr};
std::atomic<size_t> break_reset_size{0};
std::atomic<int> margin_top{0};
std::atomic<int> margin_bottom{0};
std::atomic<pid_t> termination_target{-1};
// SIGTERM's handling before it was passed on; only touched outside
// handlers.
struct sigaction termination_before;
using BreakWriter = bool (*)(void*, bool);
std::atomic<BreakWriter> break_writer{nullptr};
// When the ending on a signal must be over, in nanoseconds of
// CLOCK_MONOTONIC; 0 while the process is not ending.
std::atomic<int64_t> ending_deadline{0};
// The program the run started (the archiver) has had the terminal.
std::atomic<bool> program_had_terminal{false};
// A SIGCONT went on with the run since TakeResumed was last asked.
std::atomic<bool> resumed{false};
std::atomic<void*> break_writer_context{nullptr};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<size_t>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int64_t>::is_always_lock_free);

// What is written at an ending, the held output and the terminal's reset,
// must be over this long after the signal.
constexpr int64_t kEndingWritesNanoseconds = 150 * 1000000LL;
// A pipe takes a write of up to this many bytes whole once poll says it
// takes any.
constexpr size_t kEndingChunk = 4096;

// Signals that end a process by default and can be caught, other than the
// breaks (SIGINT, SIGQUIT, SIGTERM) and the two that stay ignored (SIGHUP,
// SIGPIPE). The real-time signals are added where they are installed.
constexpr int kEndingSignals[] = {
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGXCPU,
    SIGSYS,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGILL, SIGSEGV, SIGSTKFLT};

static_assert(std::atomic<BreakWriter>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);

// Only async-signal-safe calls from here on, up to the functions that
// install the handlers.

int64_t MonotonicNanoseconds() {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// From now on writes give up at the ending's deadline.
void BeginEnding() {
  int64_t none = 0;
  ending_deadline.compare_exchange_strong(
      none, MonotonicNanoseconds() + kEndingWritesNanoseconds);
}

// Milliseconds left of the ending, rounded up; -1 while not ending.
int EndingMillisecondsLeft() {
  int64_t deadline = ending_deadline.load();
  if (deadline == 0) return -1;
  int64_t left = deadline - MonotonicNanoseconds();
  if (left <= 0) return 0;
  return static_cast<int>((left + 999999) / 1000000);
}

// The console settles its output for the ending: it waits a little for a
// write of the timer's thread, then writes what it holds when
// `write_held`. False when a write of another thread is still under way:
// nothing more may be written then.
bool SettleOutput(bool write_held) {
  int saved_errno = errno;
  BreakWriter settle = break_writer.load();
  bool free =
      settle == nullptr || settle(break_writer_context.load(), write_held);
  errno = saved_errno;
  return free;
}

void WriteTerminal(const char* bytes, size_t size) {
  int fd = break_terminal_fd.load();
  if (fd < 0 || bytes == nullptr) return;
  int saved_errno = errno;
  WriteAllOrGiveUp(fd, bytes, size);
  errno = saved_errno;
}

void WriteReset() {
  WriteTerminal(break_reset.load(), break_reset_size.load());
}

// Appends the decimal digits of `value` (0 to 9999) at text[*size].
void AppendNumber(int value, char* text, size_t* size) {
  char digits[4];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 4);
  while (count > 0) text[(*size)++] = digits[--count];
}

// The margins noted last, then the cursor and colours that the reset saved
// (its DECSC).
// Appends the margins noted last ("ESC [ top ; bottom r", or "ESC [ r" for
// none) and the restore of the saved cursor (DECRC). 14 bytes at the most.
void AppendMarginsAndRestore(char* text, size_t* size) {
  int top = margin_top.load();
  int bottom = margin_bottom.load();
  text[(*size)++] = '\033';
  text[(*size)++] = '[';
  if (top > 0 && bottom >= top) {
    AppendNumber(top, text, size);
    text[(*size)++] = ';';
    AppendNumber(bottom, text, size);
  }
  text[(*size)++] = 'r';
  text[(*size)++] = '\033';
  text[(*size)++] = '8';
}

void WriteResume() {
  char text[32];
  size_t size = 0;
  AppendMarginsAndRestore(text, &size);
  WriteTerminal(text, size);
}

void SetHandler(int signal_number, void (*handler)(int), const sigset_t* mask) {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = handler;
  if (mask != nullptr) {
    action.sa_mask = *mask;
  } else {
    sigemptyset(&action.sa_mask);
  }
  sigaction(signal_number, &action, nullptr);
}

// Raises `signal_number` with its default action, unblocked.
void RaiseWithDefault(int signal_number) {
  SetHandler(signal_number, SIG_DFL, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void EndOnBreak(int) { EndProcessAsBreak(); }

void EndWithDefault(int signal_number) {
  BeginEnding();
  if (SettleOutput(/*write_held=*/false)) WriteReset();
  RaiseWithDefault(signal_number);
}

// While another program has (or had) the terminal, the cursor is where it
// left it: the margins are set again around a save and restore of the
// cursor as it stands now.
void WriteResumeKeepingCursor() {
  char text[32];
  size_t size = 0;
  text[size++] = '\033';
  text[size++] = '7';
  AppendMarginsAndRestore(text, &size);
  WriteTerminal(text, size);
}

void StopOnSuspend(int) {
  int saved_errno = errno;
  WriteReset();
  RaiseWithDefault(SIGTSTP);
  // Here the process has been continued.
  SetHandler(SIGTSTP, StopOnSuspend, nullptr);
  if (program_had_terminal.load()) {
    WriteResumeKeepingCursor();
  } else {
    WriteResume();
    // The console draws the whole screen again at its next output.
    resumed.store(true);
  }
  errno = saved_errno;
}

// SIGTERM while the archiver runs: it is passed on, and the run ends as a
// break does once the archiver has ended, or once the ending's time is
// spent while it has not (an archiver held in a write to a stopped
// terminal), without waiting longer. Nothing else is killed.
void PassTermination(int) {
  BeginEnding();
  pid_t target = termination_target.load();
  if (target > 0) {
    int saved_errno = errno;
    kill(target, SIGTERM);
    int status;
    while (EndingMillisecondsLeft() > 0) {
      pid_t ended = waitpid(target, &status, WNOHANG);
      if (ended == target || (ended < 0 && errno == ECHILD)) break;
      struct timespec moment = {0, 1000000};
      nanosleep(&moment, nullptr);
    }
    errno = saved_errno;
  }
  EndProcessAsBreak();
}

sigset_t BreakMask() {
  sigset_t mask;
  sigemptyset(&mask);
  // One break at a time: the second waits while the first ends the run.
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGQUIT);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGTSTP);
  return mask;
}

bool AtDefault(int signal_number) {
  struct sigaction current;
  return sigaction(signal_number, nullptr, &current) == 0 &&
         (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

// Signals that are ignored (a parent's choice) or already handled (a
// sanitizer's report) are left as they are.
void EndWithDefaultWhereDefault(int signal_number) {
  if (AtDefault(signal_number)) {
    SetHandler(signal_number, EndWithDefault, nullptr);
  }
}

}  // namespace

bool WriteAllOrGiveUp(int fd, const char* data, size_t size) {
  while (size > 0) {
    int left = EndingMillisecondsLeft();
    size_t chunk = size;
    if (left >= 0) {
      struct pollfd ready = {fd, POLLOUT, 0};
      int n = poll(&ready, 1, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      if (chunk > kEndingChunk) chunk = kEndingChunk;
    }
    ssize_t n = write(fd, data, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (left >= 0) continue;
      // A descriptor of its own that does not block: wait as a write would.
      struct pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WaitWhileSet(const std::atomic<bool>& busy, int milliseconds) {
  int64_t until =
      MonotonicNanoseconds() + static_cast<int64_t>(milliseconds) * 1000000LL;
  while (busy.load()) {
    if (MonotonicNanoseconds() >= until) return false;
    struct timespec moment = {0, 100000};
    nanosleep(&moment, nullptr);
  }
  return true;
}

void EndProcessAsBreak() {
  BeginEnding();
  if (SettleOutput(/*write_held=*/true)) WriteReset();
  _exit(kBreakStatus);
}

void EndProcessOnBreak(int terminal_fd, const char* terminal_reset) {
  break_reset_size.store(terminal_reset == nullptr ? 0
                                                   : strlen(terminal_reset));
  break_reset.store(terminal_reset);
  break_terminal_fd.store(terminal_fd);

  SetHandler(SIGCHLD, SIG_DFL, nullptr);
  SetHandler(SIGXFSZ, SIG_IGN, nullptr);
  SetHandler(SIGPIPE, SIG_IGN, nullptr);
  SetHandler(SIGHUP, SIG_IGN, nullptr);

  const sigset_t breaks = BreakMask();
  SetHandler(SIGINT, EndOnBreak, &breaks);
  SetHandler(SIGQUIT, EndOnBreak, &breaks);
  SetHandler(SIGTERM, EndOnBreak, &breaks);
  // A parent that ignores Ctrl-Z has no job control to continue the run.
  if (AtDefault(SIGTSTP)) SetHandler(SIGTSTP, StopOnSuspend, nullptr);
  for (int signal_number : kEndingSignals) {
    EndWithDefaultWhereDefault(signal_number);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    EndWithDefaultWhereDefault(signal_number);
  }
}

void SetBreakWriter(bool (*write_held)(void*, bool), void* context) {
  break_writer.store(nullptr);
  break_writer_context.store(context);
  break_writer.store(write_held);
}

void ForgetBreakTerminal() { break_terminal_fd.store(-1); }

void NoteProgramHasTerminal() { program_had_terminal.store(true); }

bool TakeResumed() { return resumed.exchange(false); }

bool Resumed() { return resumed.load(); }

void NoteTerminalMargins(int top, int bottom) {
  margin_top.store(top);
  margin_bottom.store(bottom);
}

void PassTerminationTo(pid_t pid) {
  termination_target.store(pid);
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = PassTermination;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &termination_before);
}

void StopPassingTermination() {
  sigaction(SIGTERM, &termination_before, nullptr);
  termination_target.store(-1);
}

}  // namespace oqlst
