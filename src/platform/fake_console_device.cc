#include "platform/fake_console_device.h"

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

}  // namespace oqlst
