/*
 * Gathers small writes in one buffer and passes them on in the order they were appended.
 */
#include "console/held_output.h"

#include <cstring>

namespace oqlst {

void HeldOutput::Append(std::string_view bytes) {
  if (bytes.size() > kCapacity - size_) Flush();
  // A piece this large has always forced the flush above, so sending it directly keeps the order.
  if (bytes.size() > kCapacity) {
    Send(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void HeldOutput::AppendNumber(int number) {
  char digits[12];
  int count = 0;
  // Lowest digit comes first: 305 gives 5, 0, 3, reversed below; 0 still yields one digit.
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < static_cast<int>(sizeof(digits)));
  char text[sizeof(digits)];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  Append(std::string_view(text, static_cast<size_t>(count)));
}

void HeldOutput::Flush() {
  // With nothing held, the device is not called.
  if (size_ == 0) return;
  Send(data_, size_);
  size_ = 0;
}

void HeldOutput::Send(const char* data, size_t size) {
  if (sink_ == Sink::kTerminal) {
    device_->WriteTerminal(data, size);
  } else {
    device_->WriteLog(data, size);
  }
}

}  // namespace oqlst
