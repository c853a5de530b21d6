#ifndef OQLST_PLATFORM_CONSOLE_DEVICE_H_
#define OQLST_PLATFORM_CONSOLE_DEVICE_H_

#include <atomic>
#include <cstddef>

namespace oqlst {

struct TerminalSize {
  int columns;
  int rows;
};

// Where the console's text goes: the controlling terminal when there is
// one, standard error otherwise. Writes never fail; when the terminal has
// gone they are dropped.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // True when the process has a controlling terminal to draw on.
  virtual bool HasTerminal() const = 0;
  // The terminal's size; 80 by 25 when it cannot be told.
  virtual TerminalSize Size() const = 0;
  // Bytes for the terminal (UTF-8 text and ECMA-48 sequences).
  virtual void WriteTerminal(const char* data, size_t size) = 0;
  // Plain text lines for the log on standard error (no terminal).
  virtual void WriteLog(const char* data, size_t size) = 0;
  // Waits the given milliseconds; 0 returns at once.
  virtual void Sleep(int milliseconds) = 0;
  // From now on Ctrl-C (SIGINT) and SIGTERM end the process at once with
  // exit status 255 after writing `terminal_reset` to the terminal; SIGPIPE
  // and SIGHUP no longer end it. `terminal_reset` must outlive the process.
  virtual void EndRunOnBreak(const char* terminal_reset) = 0;
  // The terminal is given the scrolling margins `top` to `bottom` (0 and 0:
  // the whole screen); a run stopped by Ctrl-Z sets them again when it goes
  // on. The default does nothing.
  virtual void MarginsSet(int /*top*/, int /*bottom*/) {}

  // An ending on a signal first calls `settle(context, write_held)`, which
  // must be async-signal-safe: true when the terminal reset may follow,
  // false when a write of another thread is still under way and nothing
  // more may be written (see SetBreakWriter in signals.h); null calls
  // nothing.
  virtual void SetBreakFlush(bool (*settle)(void*, bool), void* context) = 0;
  // At an ending: waits while `busy` is set, at most `milliseconds`; false
  // when it still is. Async-signal-safe.
  virtual bool WaitWhileBusy(const std::atomic<bool>& busy,
                             int milliseconds) = 0;

  // The archiver is about to have the terminal; from now on a run that goes
  // on after Ctrl-Z leaves the cursor where it finds it. The default does
  // nothing.
  virtual void ProgramHasTerminal() {}
  // True once after each Ctrl-Z and continue while the run had the
  // terminal: the whole screen is to be drawn again. The default: never.
  virtual bool TakeResumed() { return false; }
  // Whether TakeResumed would now be true, without taking it. Safe on any
  // thread, without the console's lock.
  virtual bool Resumed() const { return false; }

  // A timer for output held on its way to the device. When there is one,
  // each ArmTimer that finds it idle has `due(context)` called once, about
  // 10 ms later, on a thread of the timer's own on which no signal handler
  // runs. StopTimer waits for a `due` that is running; after it, `due` is
  // not called again and HasTimer is false. Without a timer (the default)
  // the caller sends its output itself.
  virtual bool HasTimer() const { return false; }
  virtual void StartTimer(void (*)(void*), void*) {}
  virtual void ArmTimer() {}
  virtual void StopTimer() {}
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_CONSOLE_DEVICE_H_
