/*
 * Keeps all output and settings in memory and has no thread of its own: the timer and break
 * callbacks run inside FireTimer and Break, on the caller's thread.
 */
#include "platform/fake_console_device.h"

#include <cstring>

namespace oqlst {

void FakeConsoleDevice::WriteTerminal(const char* data, size_t size) {
  terminal_.append(data, size);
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

void FakeConsoleDevice::SetBreakFlush(void (*write_held)(void*),
                                      void* context) {
  write_held_ = write_held;
  write_held_context_ = context;
}

// The callback is dropped while has_timer_ is false, so set_has_timer(true) must come first.
void FakeConsoleDevice::StartTimer(void (*due)(void*), void* context) {
  if (!has_timer_) return;
  due_ = due;
  due_context_ = context;
}

void FakeConsoleDevice::ArmTimer() {
  if (has_timer_) timer_armed_ = true;
}

// Also clears has_timer_, so a later StartTimer or ArmTimer does nothing.
void FakeConsoleDevice::StopTimer() {
  has_timer_ = false;
  timer_armed_ = false;
  due_ = nullptr;
}

bool FakeConsoleDevice::FireTimer() {
  if (!timer_armed_ || due_ == nullptr) return false;
  // Disarmed before the call, so that an ArmTimer made inside `due` is kept.
  timer_armed_ = false;
  due_(due_context_);
  return true;
}

void FakeConsoleDevice::Break() {
  if (write_held_ != nullptr) write_held_(write_held_context_);
  if (has_terminal_ && break_reset_ != nullptr) {
    terminal_.append(break_reset_, std::strlen(break_reset_));
  }
}

}  // namespace oqlst
