#include "platform/signals.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace oqlst {
namespace {

// What the handler needs, set before it is installed. Lock-free atomics are
// safe to read in a signal handler.
std::atomic<int> break_terminal_fd{-1};
std::atomic<const char*> break_reset{nullptr};
std::atomic<size_t> break_reset_size{0};
using BreakWriter = void (*)(void*);
std::atomic<BreakWriter> break_writer{nullptr};
std::atomic<void*> break_writer_context{nullptr};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<size_t>::is_always_lock_free);
static_assert(std::atomic<BreakWriter>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);

// Only async-signal-safe calls from here on.
void EndOnBreak(int) {
  int saved_errno = errno;
  BreakWriter write_held = break_writer.load();
  if (write_held != nullptr) write_held(break_writer_context.load());
  errno = saved_errno;
  int fd = break_terminal_fd.load();
  const char* reset = break_reset.load();
  size_t size = break_reset_size.load();
  size_t written = 0;
  while (fd >= 0 && reset != nullptr && written < size) {
    ssize_t n = write(fd, reset + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  _exit(255);
}

}  // namespace

void EndProcessOnBreak(int terminal_fd, const char* terminal_reset) {
  break_reset_size.store(terminal_reset == nullptr ? 0
                                                   : strlen(terminal_reset));
  break_reset.store(terminal_reset);
  break_terminal_fd.store(terminal_fd);

  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = EndOnBreak;
  sigemptyset(&action.sa_mask);
  // One break at a time: the second waits while the first ends the run.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  struct sigaction ignore;
  memset(&ignore, 0, sizeof(ignore));
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGHUP, &ignore, nullptr);
}

void SetBreakWriter(void (*write_held)(void*), void* context) {
  break_writer.store(nullptr);
  break_writer_context.store(context);
  break_writer.store(write_held);
}

void ForgetBreakTerminal() { break_terminal_fd.store(-1); }

}  // namespace oqlst
