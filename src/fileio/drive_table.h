#ifndef OQLST_FILEIO_DRIVE_TABLE_H_
#define OQLST_FILEIO_DRIVE_TABLE_H_

#include <array>
#include <string>
#include <string_view>

namespace oqlst {

// The DOS drives of the host system: the Linux directory each drive letter
// stands for, and the drive that is current, if one is named.
class DriveTable {
 public:
  // The index of a drive letter, either case; -1 for anything else.
  static int DriveIndex(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
  }

  // Maps `letter` to the directory `root` (absolute). False, changing
  // nothing, when the letter is no drive letter or is mapped already.
  bool Map(char letter, std::string_view root) {
    int index = DriveIndex(letter);
    if (index < 0 || mapped_[static_cast<size_t>(index)]) return false;
    mapped_[static_cast<size_t>(index)] = true;
    roots_[static_cast<size_t>(index)] = root;
    return true;
  }
  // Names the current drive; the last one named counts.
  void SetCurrent(char letter) { current_ = DriveIndex(letter); }

  // The directory of drive `index` (0 for A:), or null when it is not
  // mapped.
  const std::string* Root(int index) const {
    return index >= 0 && index < kDrives && mapped_[static_cast<size_t>(index)]
               ? &roots_[static_cast<size_t>(index)]
               : nullptr;
  }
  // The current drive's index, or -1 when none is named.
  int current() const { return current_; }

  static constexpr int kDrives = 26;

 private:
  std::array<std::string, kDrives> roots_;
  std::array<bool, kDrives> mapped_{};
  int current_ = -1;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DRIVE_TABLE_H_
