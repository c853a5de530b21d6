#ifndef OQLST_FILEIO_PENDING_ERROR_H_
#define OQLST_FILEIO_PENDING_ERROR_H_

#include <cstdint>

namespace oqlst {

// The run's one held failure: 0 when there is none. A failing file
// operation stores its number (the newest failure wins); only Examine()
// clears it.
class PendingError {
 public:
  void Set(int number) { value_ = static_cast<uint16_t>(number); }
  bool IsSet() const { return value_ != 0; }
  int Peek() const { return value_; }
  // Returns the pending error and sets it to 0.
  int Examine() {
    int value = value_;
    value_ = 0;
    return value;
  }

 private:
  uint16_t value_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_PENDING_ERROR_H_
