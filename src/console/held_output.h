#ifndef OQLST_CONSOLE_HELD_OUTPUT_H_
#define OQLST_CONSOLE_HELD_OUTPUT_H_

#include <cstddef>
#include <string_view>

#include "platform/console_device.h"

namespace oqlst {

// Bytes held in a fixed buffer on their way to the terminal or to the log.
// They reach the device at Flush, or earlier when the buffer is full.
class HeldOutput {
 public:
  enum class Sink { kTerminal, kLog };
  static constexpr size_t kCapacity = 32 * 1024;

  HeldOutput(ConsoleDevice* device, Sink sink) : device_(device), sink_(sink) {}

  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // Holds `bytes`; what is already held is sent first when they would not
  // fit.
  void Append(std::string_view bytes);
  void Append(char byte) { Append(std::string_view(&byte, 1)); }
  // Appends the decimal digits of a non-negative `number`.
  void AppendNumber(int number);
  // Sends what is held to the device.
  void Flush();

  size_t held() const { return size_; }

 private:
  void Send(const char* data, size_t size);

  ConsoleDevice* device_;
  Sink sink_;
  char data_[kCapacity];
  size_t size_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_HELD_OUTPUT_H_
