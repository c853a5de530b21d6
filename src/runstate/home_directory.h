#ifndef OQLST_RUNSTATE_HOME_DIRECTORY_H_
#define OQLST_RUNSTATE_HOME_DIRECTORY_H_

#include <cstddef>
#include <string>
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

// The home rule as a failure that the home names no home gives it. When
// the first tag of `own_path` stands in the name of a directory, not of
// the program file, the rule is kept and that is said, with the directory
// and the home it gave: "the first OQLST in the program's path
// /srv/bbs/OQLST/OQLST is in the directory /srv/bbs/OQLST, which gave the
// home /srv/bbs: keep OQLST out of the names of the directories above the
// program"; otherwise kHomeRule.
std::string HomeRuleWords(std::string_view own_path, const HomePath& home);

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_HOME_DIRECTORY_H_
