#ifndef OQLST_PLATFORM_FAKE_CONSOLE_DEVICE_H_
#define OQLST_PLATFORM_FAKE_CONSOLE_DEVICE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console_device.h"

namespace oqlst {

// A console device for tests: an 80 by 25 terminal unless told otherwise,
// recording everything it is given.
class FakeConsoleDevice : public ConsoleDevice {
 public:
  bool HasTerminal() const override { return has_terminal_; }
  TerminalSize Size() const override { return size_; }
  void WriteTerminal(const char* data, size_t size) override;
  void WriteLog(const char* data, size_t size) override;
  void Sleep(int milliseconds) override;
  void EndRunOnBreak(const char* terminal_reset) override;
  void SetBreakFlush(void (*write_held)(void*), void* context) override;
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
  // What a break does before it ends the process: the held output, then
  // the reset on the terminal. The process goes on here.
  void Break();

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
  void (*write_held_)(void*) = nullptr;
  void* write_held_context_ = nullptr;
  bool has_timer_ = false;
  bool timer_armed_ = false;
  void (*due_)(void*) = nullptr;
  void* due_context_ = nullptr;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_FAKE_CONSOLE_DEVICE_H_
