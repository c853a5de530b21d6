#ifndef OQLST_FAKES_FAKE_CONSOLE_DEVICE_H_
#define OQLST_FAKES_FAKE_CONSOLE_DEVICE_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console_device.h"

namespace oqlst {

// A console device for tests: an 80 by 25 terminal unless told otherwise,
// recording everything it is given.
class FakeConsoleDevice : public ConsoleDevice {
 public:
  FakeConsoleDevice() = default;
  explicit FakeConsoleDevice(bool has_terminal) : has_terminal_(has_terminal) {}

  bool HasTerminal() const override { return has_terminal_; }
  TerminalSize Size() const override { return size_; }
  void WriteTerminal(const char* data, size_t size) override;
  void WriteLog(const char* data, size_t size) override;
  void Sleep(int milliseconds) override;
  void EndRunOnBreak(const char* terminal_reset) override;
  void SetBreakFlush(bool (*settle)(void*, bool), void* context) override;
  // Notes the wait's milliseconds, calls what set_while_waiting gave (once),
  // then waits as the real device does.
  bool WaitWhileBusy(const std::atomic<bool>& busy, int milliseconds) override;
  void ProgramHasTerminal() override { program_has_terminal_ = true; }
  bool TakeResumed() override { return resumed_.exchange(false); }
  bool Resumed() const override { return resumed_.load(); }
  // No timer unless set_has_timer(true); then it fires only at FireTimer.
  bool HasTimer() const override { return has_timer_; }
  void StartTimer(void (*due)(void*), void* context) override;
  void ArmTimer() override;
  void StopTimer() override;

  void set_has_timer(bool has_timer) { has_timer_ = has_timer; }
  // Calls `due` when the timer is armed, as its thread would 10 ms after
  // the arming; false when it was not armed. Only where the real thread
  // could take the console: between a blocking call's announcement and the
  // next console operation (elsewhere the call waits for the run's thread,
  // which is the caller here).
  bool FireTimer();
  bool timer_armed() const { return timer_armed_; }
  // What an ending on a signal does before it ends the process: the held
  // output (a break's, `write_held`), then the reset on the terminal unless
  // the console says a write is still under way; true when the reset was
  // written. The process goes on here.
  bool Break(bool write_held = true);
  // Ctrl-Z and continue, as the real device takes them: while the run has
  // the terminal, TakeResumed is true once.
  void Resume() {
    if (!program_has_terminal_) resumed_ = true;
  }

  // From now on a WriteTerminal, on whatever thread, waits before it
  // writes until ReleaseWrites (a terminal stopped by Ctrl-S).
  void HoldWrites();
  void ReleaseWrites();
  // Waits until a WriteTerminal is held; false after 10 seconds.
  bool WaitUntilWriteHeld();
  // Called at the start of the next WaitWhileBusy.
  void set_while_waiting(std::function<void()> hook) {
    while_waiting_ = std::move(hook);
  }
  // The milliseconds of every WaitWhileBusy, in order.
  const std::vector<int>& waits() const { return waits_; }

  void set_has_terminal(bool has_terminal) { has_terminal_ = has_terminal; }
  void set_size(TerminalSize size) { size_ = size; }

  // Every byte written to the terminal and to the log, in order.
  const std::string& terminal() const { return terminal_; }
  const std::string& log() const { return log_; }
  // The milliseconds of every Sleep, in order.
  const std::vector<int>& sleeps() const { return sleeps_; }
  // The reset given to the latest EndRunOnBreak; null before the first.
  const char* break_reset() const { return break_reset_; }
  int end_run_on_break_calls() const { return end_run_on_break_calls_; }

 private:
  bool has_terminal_ = true;
  TerminalSize size_ = {80, 25};
  std::string terminal_;
  std::string log_;
  std::vector<int> sleeps_;
  const char* break_reset_ = nullptr;
  int end_run_on_break_calls_ = 0;
  bool (*write_held_)(void*, bool) = nullptr;
  void* write_held_context_ = nullptr;
  bool has_timer_ = false;
  bool timer_armed_ = false;
  void (*due_)(void*) = nullptr;
  void* due_context_ = nullptr;
  bool program_has_terminal_ = false;
  // Read by the console's hook without its lock.
  std::atomic<bool> resumed_{false};
  std::vector<int> waits_;
  std::function<void()> while_waiting_;

  // Writes held by HoldWrites, shared by the threads that write.
  struct WriteHold {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;  // guarded by mutex
    int held = 0;          // guarded by mutex: writes waiting
  };
  std::unique_ptr<WriteHold> hold_ = std::make_unique<WriteHold>();
};

}  // namespace oqlst

#endif  // OQLST_FAKES_FAKE_CONSOLE_DEVICE_H_
