/*
 * Gives the run its console over two descriptors, the controlling terminal for the screen and
 * standard error for the log. A negative terminal descriptor stands for no terminal, and one
 * failed write shuts off that output alone. Breaks, margins and resuming are handed to the
 * process-wide functions of signals.h, so the destructor has to detach from those before it closes
 * the descriptor.
 */
#include "platform/tty_console_device.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/signals.h"

namespace oqlst {
namespace {

// A closed standard stream would be reused by the next open, and the log
// or the error report would then land in a file: fill each gap with
// /dev/null first.
void KeepStandardStreamsTaken() {
  // open returns the lowest free number, so going upwards fills the gap just found: with 0 and 2
  // closed, 0 is filled first, then 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      if (open("/dev/null", O_RDWR) < 0) return;
    }
  }
}

}  // namespace

TtyConsoleDevice::TtyConsoleDevice() {
  KeepStandardStreamsTaken();
  terminal_fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (terminal_fd_ >= 0 && !isatty(terminal_fd_)) {
    close(terminal_fd_);
    terminal_fd_ = -1;
  }
}

TtyConsoleDevice::~TtyConsoleDevice() {
  StopTimer();
  SetBreakFlush(nullptr, nullptr);
  if (terminal_fd_ >= 0) {
    // Must come before close, or a later break could write its reset to whatever file gets the
    // number next.
    ForgetBreakTerminal();
    close(terminal_fd_);
  }
}

TerminalSize TtyConsoleDevice::Size() const {
  TerminalSize size = {80, 25};
  struct winsize window;
  if (terminal_fd_ >= 0 && ioctl(terminal_fd_, TIOCGWINSZ, &window) == 0) {
    // A terminal that reports 0 does not know that dimension, and the default stays for it alone.
    if (window.ws_col != 0) size.columns = window.ws_col;
    if (window.ws_row != 0) size.rows = window.ws_row;
  }
  return size;
}

void TtyConsoleDevice::WriteTerminal(const char* data, size_t size) {
  if (terminal_fd_ < 0 || terminal_gone_) return;
  if (!WriteAllOrGiveUp(terminal_fd_, data, size)) terminal_gone_ = true;
}

void TtyConsoleDevice::WriteLog(const char* data, size_t size) {
  if (log_gone_) return;
  if (!WriteAllOrGiveUp(STDERR_FILENO, data, size)) log_gone_ = true;
}

void TtyConsoleDevice::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // nanosleep leaves the unslept rest in `left`, so a signal does not lengthen or shorten the
  // wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void TtyConsoleDevice::EndRunOnBreak(const char* terminal_reset) {
  EndProcessOnBreak(terminal_fd_, terminal_reset);
}

void TtyConsoleDevice::MarginsSet(int top, int bottom) {
  NoteTerminalMargins(top, bottom);
}

void TtyConsoleDevice::SetBreakFlush(bool (*settle)(void*, bool),
                                     void* context) {
  SetBreakWriter(settle, context);
}

bool TtyConsoleDevice::WaitWhileBusy(const std::atomic<bool>& busy,
                                     int milliseconds) {
  return WaitWhileSet(busy, milliseconds);
}

void TtyConsoleDevice::ProgramHasTerminal() { NoteProgramHasTerminal(); }

bool TtyConsoleDevice::TakeResumed() {
  return terminal_fd_ >= 0 && ::oqlst::TakeResumed();
}

bool TtyConsoleDevice::Resumed() const {
  return terminal_fd_ >= 0 && ::oqlst::Resumed();
}

void TtyConsoleDevice::StartTimer(void (*due)(void*), void* context) {
  if (!timer_stopped_) timer_.Start(due, context);
}

void TtyConsoleDevice::StopTimer() {
  timer_.Stop();
  // Stays set: StartTimer does nothing from here on.
  timer_stopped_ = true;
}

}  // namespace oqlst
