#include "fileio/short_name_rule.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace oqlst {
namespace {

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// A byte as C's char arithmetic sees it, ASCII letters in lower case.
int LowerAsSigned(char c) {
  int value = static_cast<signed char>(c);
  return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
}

// strncmp's order of the first `count` bytes, the end of a text standing
// for a NUL.
int CompareStart(std::string_view a, std::string_view b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// How far `text` runs before its first dot.
size_t BeforeDot(std::string_view text) {
  size_t dot = text.find('.');
  return dot == std::string_view::npos ? text.size() : dot;
}

// Whether the name `wanted` counts as having the beginning of the numbered
// name `given`: the part before its "~", or more of the wanted name when
// that is longer than the given one's name part.
int CompareWithNumbered(std::string_view wanted, std::string_view given) {
  size_t tilde = given.find('~');
  if (tilde == std::string_view::npos) {
    return wanted < given ? -1 : wanted == given ? 0 : 1;
  }
  size_t count = tilde;
  size_t number_size = BeforeDot(given.substr(tilde));
  size_t wanted_size = std::min<size_t>(BeforeDot(wanted), 8);
  if (wanted_size > count + number_size) count = wanted_size - number_size;
  return CompareStart(wanted, given, count);
}

// "NAME." is "NAME"; "." and ".." stay.
void DropTrailingDot(std::string* name) {
  if (name->empty() || name->back() != '.') return;
  if (name->size() == 1 || (name->size() == 2 && (*name)[0] == '.')) return;
  name->pop_back();
}

// The numbered names given so far in one directory, in byte order, each
// with its number, in blocks so that a name goes in without moving all
// the others.
class NumberedNames {
 public:
  // The number for a new name `wanted`: one more than that of the last
  // given name found to share its beginning, searched by halves as DOSBox
  // searches its sorted list.
  size_t NextNumber(std::string_view wanted) const {
    if (size_ == 0) return 1;
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(size_) - 1;
    while (low <= high) {
      int64_t middle = (low + high) / 2;
      int result =
          CompareWithNumbered(wanted, At(static_cast<size_t>(middle)).name());
      if (result > 0) {
        low = middle + 1;
      } else if (result < 0) {
        high = middle - 1;
      } else {
        return LastOfRun(wanted, static_cast<size_t>(middle)).number + 1;
      }
    }
    return 1;
  }

  // Adds a name (at most 12 bytes, as every numbered name) after every name
  // not greater than it.
  void Insert(std::string_view name, size_t number) {
    // The first block whose last name is greater takes it.
    auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), name,
        [](std::string_view text, const std::vector<Item>& items) {
          return text < items.back().name();
        });
    size_t block = after == blocks_.end()
                       ? (blocks_.empty() ? 0 : blocks_.size() - 1)
                       : static_cast<size_t>(after - blocks_.begin());
    if (blocks_.empty()) blocks_.emplace_back();
    std::vector<Item>& items = blocks_[block];
    auto at = std::upper_bound(items.begin(), items.end(), name,
                               [](std::string_view text, const Item& item) {
                                 return text < item.name();
                               });
    Item item;
    item.size = static_cast<uint8_t>(std::min(name.size(), item.text.size()));
    std::copy_n(name.begin(), item.size, item.text.begin());
    item.number = number;
    items.insert(at, item);
    ++size_;
    if (items.size() > 2 * kBlockSize) {
      std::vector<Item> upper(
          std::make_move_iterator(items.begin() + kBlockSize),
          std::make_move_iterator(items.end()));
      items.resize(kBlockSize);
      blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(block) + 1,
                     std::move(upper));
    }
    starts_.resize(blocks_.size());
    for (size_t i = block + 1; i < blocks_.size(); ++i) {
      starts_[i] = starts_[i - 1] + blocks_[i - 1].size();
    }
  }

 private:
  // A numbered name kept in place, so that moving names along is cheap.
  struct Item {
    std::array<char, 12> text{};
    uint8_t size = 0;
    size_t number = 0;

    std::string_view name() const { return {text.data(), size}; }
  };
  static constexpr size_t kBlockSize = 256;
  // A run longer than this is measured by halves, not name by name.
  static constexpr size_t kStepsOneByOne = 64;

  const Item& At(size_t index) const {
    size_t block = static_cast<size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), index) -
        starts_.begin() - 1);
    return blocks_[block][index - starts_[block]];
  }

  // The last of the names from `first` on that share the wanted name's
  // beginning without a break. DOSBox steps one by one, which grows with
  // the square of a directory of many such names; the first steps are
  // taken the same way and a longer run is measured by halves, which finds
  // the same name unless a name of another beginning breaks the run
  // further on.
  const Item& LastOfRun(std::string_view wanted, size_t first) const {
    size_t last = first;
    for (size_t steps = 0; steps < kStepsOneByOne; ++steps) {
      if (last + 1 >= size_ ||
          CompareWithNumbered(wanted, At(last + 1).name()) != 0) {
        return At(last);
      }
      ++last;
    }
    size_t step = 1;
    while (last + step < size_ &&
           CompareWithNumbered(wanted, At(last + step).name()) == 0) {
      last += step;
      step *= 2;
    }
    // The run ends between last and last + step.
    size_t low = last;
    size_t high = std::min(last + step, size_);
    while (high - low > 1) {
      size_t middle = low + (high - low) / 2;
      if (CompareWithNumbered(wanted, At(middle).name()) == 0) {
        low = middle;
      } else {
        high = middle;
      }
    }
    return At(low);
  }

  std::vector<std::vector<Item>> blocks_;
  // The index of each block's first name.
  std::vector<size_t> starts_{0};
  size_t size_ = 0;
};

class DosboxNamer : public ShortNameRule::Namer {
 public:
  std::string Next(std::string_view linux_name) override {
    std::string name;
    name.reserve(linux_name.size());
    bool numbered = false;
    for (char c : linux_name) {
      if (c == ' ') {
        numbered = true;
      } else {
        name += UpperAscii(c);
      }
    }
    size_t dot = name.find('.');
    bool has_extension = dot != std::string::npos;
    size_t name_part = name.size();
    if (has_extension) {
      if (name.size() - dot > 4) {
        // Leading dots go when what follows the first dot is long.
        size_t start = name.find_first_not_of('.');
        name.erase(0, start == std::string::npos ? name.size() : start);
        numbered = true;
      }
      dot = name.find('.');
      has_extension = dot != std::string::npos;
      name_part = has_extension ? dot : name.size();
    }
    numbered = numbered || name_part > 8;
    if (!numbered) {
      std::string plain = name;
      DropTrailingDot(&plain);
      numbered = given_.count(plain) != 0 || IsWineName(plain);
    }

    std::string dos_name;
    if (numbered) {
      size_t number = numbered_.NextNumber(name);
      std::string digits = std::to_string(number);
      size_t kept = name_part + digits.size() + 1 > 8
                        ? 8 - std::min<size_t>(digits.size() + 1, 8)
                        : name_part;
      dos_name = name.substr(0, kept);
      dos_name += '~';
      dos_name += digits;
      if (has_extension) dos_name += name.substr(name.rfind('.'), 4);
      if (dos_name.size() > 12) dos_name.resize(12);
      numbered_.Insert(dos_name, number);
    } else {
      dos_name = std::move(name);
    }
    DropTrailingDot(&dos_name);
    given_.insert(dos_name);
    if (wine_names_made_) {
      wine_names_.insert(WineHashName(linux_name));
    } else {
      read_.emplace_back(linux_name);
    }
    return dos_name;
  }

 private:
  // Whether `name`, of Wine's form, is the Wine name of an entry read
  // before: 0.74 takes such a name as given too. The Wine names are made
  // when a name of that form first comes.
  bool IsWineName(const std::string& name) {
    if (name.size() < 8 || name[4] != '~' || name[5] == '.' || name[6] == '.' ||
        name[7] == '.') {
      return false;
    }
    if (!wine_names_made_) {
      wine_names_made_ = true;
      for (const std::string& earlier : read_) {
        wine_names_.insert(WineHashName(earlier));
      }
      std::vector<std::string>().swap(read_);
    }
    return wine_names_.count(name) != 0;
  }

  std::unordered_set<std::string> given_;
  // The Linux names read, until the Wine names are made.
  std::vector<std::string> read_;
  bool wine_names_made_ = false;
  std::unordered_set<std::string> wine_names_;
  NumberedNames numbered_;
};

class DosboxRule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory() const override {
    return std::make_unique<DosboxNamer>();
  }
  std::string SecondName(std::string_view linux_name) const override {
    return WineHashName(linux_name);
  }
};

}  // namespace

const ShortNameRule& DosboxShortNames() {
  static const DosboxRule rule;
  return rule;
}

std::string WineHashName(std::string_view linux_name) {
  static constexpr char kHashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  static constexpr std::string_view kInvalid = "*?<>|\"+=,;[] ~.";
  if (linux_name.empty()) return std::string();
  auto step = [](uint16_t hash, int value) {
    int mixed = (hash << 3) ^ (hash >> 5) ^ value;
    return static_cast<uint16_t>(static_cast<unsigned>(mixed) & 0xFFFF);
  };
  uint16_t hash = 0xbeef;
  const size_t size = linux_name.size();
  for (size_t i = 0; i + 1 < size; ++i) {
    hash = step(
        hash,
        LowerAsSigned(linux_name[i]) ^
            static_cast<int>(
                static_cast<unsigned>(LowerAsSigned(linux_name[i + 1])) << 8));
  }
  hash = step(hash, LowerAsSigned(linux_name[size - 1]));

  // The extension starts at the last dot that is neither first nor last.
  size_t extension = std::string_view::npos;
  for (size_t i = 1; i + 1 < size; ++i) {
    if (linux_name[i] == '.') extension = i;
  }
  auto shown = [&](char c) {
    return static_cast<signed char>(c) < 0 ||
                   kInvalid.find(c) != std::string_view::npos
               ? '_'
               : UpperAscii(c);
  };
  std::string name;
  for (size_t i = 0; i < 4 && i < size && i != extension; ++i) {
    name += shown(linux_name[i]);
  }
  name.append(5 - name.size(), '~');
  name += kHashChars[(hash >> 10) & 0x1f];
  name += kHashChars[(hash >> 5) & 0x1f];
  name += kHashChars[hash & 0x1f];
  if (extension != std::string_view::npos) {
    name += '.';
    for (size_t i = extension + 1; i < size && i <= extension + 3; ++i) {
      name += shown(linux_name[i]);
    }
  }
  return name;
}

}  // namespace oqlst
