#ifndef OQLST_RUNSTATE_HOME_DIRECTORY_H_
#define OQLST_RUNSTATE_HOME_DIRECTORY_H_

#include <cstddef>
#include <string_view>

namespace oqlst {

inline constexpr char kHomeTag[] = "OQLST";
// The rule a program file must follow for its directory to be the home,
// in the words the run's failures give it.
inline constexpr char kHomeRule[] =
    "the program's file name must start with OQLST and be at most 12 "
    "characters";

// A directory path as long as Linux allows (PATH_MAX - 1 bytes).
class HomePath {
 public:
  static constexpr size_t kMaxSize = 4095;

  HomePath() = default;
  // `text` is cut to kMaxSize bytes.
  explicit HomePath(std::string_view text);

  std::string_view view() const { return std::string_view(data_, size_); }
  bool empty() const { return size_ == 0; }
  // Removes `count` bytes from `start` (fewer when the text ends first).
  void Erase(size_t start, size_t count);

 private:
  char data_[kMaxSize];
  size_t size_ = 0;
};

// The program's own path with its file name taken off at the home tag:
// 13 characters are deleted from the character before the first "OQLST";
// nothing when the tag is missing or stands at the very start.
HomePath HomeDirectoryFromPath(std::string_view own_path);

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_HOME_DIRECTORY_H_
