/*
 * Keeps everything the console sends in strings and vectors a test can read back, and lets the
 * test play the outside world: a stalled terminal, a timer falling due, a break. StartTimer,
 * SetBreakFlush and EndRunOnBreak only store callbacks and the reset text; FireTimer and Break use
 * them later, on the caller's thread. Holding a write takes a second thread, since the held one
 * sleeps until ReleaseWrites.
 */
#include "fakes/fake_console_device.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "platform/signals.h"

namespace oqlst {

void FakeConsoleDevice::WriteTerminal(const char* data, size_t size) {
  {
    std::unique_lock<std::mutex> lock(hold_->mutex);
    if (hold_->holding) {
      ++hold_->held;
      // One condition variable serves both directions: this wakes WaitUntilWriteHeld, and
      // ReleaseWrites ends the wait below.
      hold_->changed.notify_all();
      hold_->changed.wait(lock, [this] { return !hold_->holding; });
      --hold_->held;
    }
  }
  terminal_.append(data, size);
}

void FakeConsoleDevice::HoldWrites() {
  std::lock_guard<std::mutex> lock(hold_->mutex);
  hold_->holding = true;
}

void FakeConsoleDevice::ReleaseWrites() {
  std::lock_guard<std::mutex> lock(hold_->mutex);
  hold_->holding = false;
  hold_->changed.notify_all();
}

bool FakeConsoleDevice::WaitUntilWriteHeld() {
  std::unique_lock<std::mutex> lock(hold_->mutex);
  return hold_->changed.wait_for(lock, std::chrono::seconds(10),
                                 [this] { return hold_->held > 0; });
}

bool FakeConsoleDevice::WaitWhileBusy(const std::atomic<bool>& busy,
                                      int milliseconds) {
  waits_.push_back(milliseconds);
  // The exchange empties the hook before calling it, so the hook may install another for the next
  // wait.
  if (while_waiting_) std::exchange(while_waiting_, nullptr)();
  return WaitWhileSet(busy, milliseconds);
}

void FakeConsoleDevice::WriteLog(const char* data, size_t size) {
  log_.append(data, size);
}

void FakeConsoleDevice::Sleep(int milliseconds) {
  sleeps_.push_back(milliseconds);
}

void FakeConsoleDevice::EndRunOnBreak(const char* terminal_reset) {
  break_reset_ = terminal_reset;
  ++end_run_on_break_calls_;
}

void FakeConsoleDevice::SetBreakFlush(bool (*write_held)(void*, bool),
                                      void* context) {
  write_held_ = write_held;
  write_held_context_ = context;
}

void FakeConsoleDevice::StartTimer(void (*due)(void*), void* context) {
  if (!has_timer_) return;
  due_ = due;
  due_context_ = context;
}

void FakeConsoleDevice::ArmTimer() {
  if (has_timer_) timer_armed_ = true;
}

void FakeConsoleDevice::StopTimer() {
  // Later StartTimer and ArmTimer calls do nothing until set_has_timer(true).
  has_timer_ = false;
  timer_armed_ = false;
  due_ = nullptr;
}

bool FakeConsoleDevice::FireTimer() {
  if (!timer_armed_ || due_ == nullptr) return false;
  // Disarmed before the callback runs, so the callback can arm it again.
  timer_armed_ = false;
  due_(due_context_);
  return true;
}

bool FakeConsoleDevice::Break(bool write_held) {
  if (write_held_ != nullptr && !write_held_(write_held_context_, write_held)) {
    return false;
  }
  if (has_terminal_ && break_reset_ != nullptr) {
    terminal_.append(break_reset_, std::strlen(break_reset_));
  }
  return true;
}

}  // namespace oqlst
