#ifndef OQLST_PLATFORM_TTY_CONSOLE_DEVICE_H_
#define OQLST_PLATFORM_TTY_CONSOLE_DEVICE_H_

#include <cstddef>

#include "platform/console_device.h"
#include "platform/frame_timer.h"

namespace oqlst {

// The process's controlling terminal (/dev/tty, so that a redirected
// standard output keeps the screen), with standard error as the log. Once
// a write fails (the terminal has gone) everything later for that output
// is dropped and the run goes on. The terminal is opened not to block, so
// that a write at an ending gives up on a terminal stopped by Ctrl-S (see
// WriteAllOrGiveUp); other writes wait for it as a blocking one would.
class TtyConsoleDevice : public ConsoleDevice {
 public:
  // Opens the controlling terminal, if there is one.
  TtyConsoleDevice();
  ~TtyConsoleDevice() override;

  TtyConsoleDevice(const TtyConsoleDevice&) = delete;
  TtyConsoleDevice& operator=(const TtyConsoleDevice&) = delete;

  bool HasTerminal() const override { return terminal_fd_ >= 0; }
  TerminalSize Size() const override;
  void WriteTerminal(const char* data, size_t size) override;
  void WriteLog(const char* data, size_t size) override;
  void Sleep(int milliseconds) override;
  void EndRunOnBreak(const char* terminal_reset) override;
  void MarginsSet(int top, int bottom) override;
  void SetBreakFlush(bool (*settle)(void*, bool), void* context) override;
  bool WaitWhileBusy(const std::atomic<bool>& busy, int milliseconds) override;
  void ProgramHasTerminal() override;
  bool TakeResumed() override;
  bool Resumed() const override;
  bool HasTimer() const override { return !timer_stopped_; }
  void StartTimer(void (*due)(void*), void* context) override;
  void ArmTimer() override { timer_.Arm(); }
  void StopTimer() override;

 private:
  int terminal_fd_;  // -1 without a terminal
  bool terminal_gone_ = false;
  bool log_gone_ = false;
  FrameTimer timer_{std::chrono::milliseconds(10)};
  bool timer_stopped_ = false;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_TTY_CONSOLE_DEVICE_H_
