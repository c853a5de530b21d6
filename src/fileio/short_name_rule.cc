#include "fileio/short_name_rule.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileio/ascii_text.h"
#include "fileio/dosemu2_short_name.h"

namespace oqlst {
namespace {

// A byte as C's char arithmetic sees it, ASCII letters in lower case.
int LowerAsSigned(char c) { return static_cast<signed char>(LowerAscii(c)); }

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
  // given name found to share its beginning, by a binary search as DOSBox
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
    if (blocks_.empty()) {
      blocks_.emplace_back();
      block_shortest_.push_back(UINT8_MAX);
      MakeShortestTree();
    }
    std::vector<Item>& items = blocks_[block];
    auto at = std::upper_bound(items.begin(), items.end(), name,
                               [](std::string_view text, const Item& item) {
                                 return text < item.name();
                               });
    Item item;
    item.size = static_cast<uint8_t>(std::min(name.size(), item.text.size()));
    std::copy_n(name.begin(), item.size, item.text.begin());
    item.name_part = static_cast<uint8_t>(BeforeDot(item.name()));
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
      block_shortest_.insert(
          block_shortest_.begin() + static_cast<ptrdiff_t>(block) + 1,
          Shortest(blocks_[block + 1]));
      block_shortest_[block] = Shortest(blocks_[block]);
      MakeShortestTree();
    } else {
      LowerShortest(block, item.name_part);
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
    // How far the name runs before its first dot.
    uint8_t name_part = 0;
    size_t number = 0;

    std::string_view name() const { return {text.data(), size}; }
  };
  static constexpr size_t kBlockSize = 256;
  static constexpr size_t kNone = SIZE_MAX;

  size_t BlockOf(size_t index) const {
    return static_cast<size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), index) -
        starts_.begin() - 1);
  }

  const Item& At(size_t index) const {
    size_t block = BlockOf(index);
    return blocks_[block][index - starts_[block]];
  }

  // The index of the first name not less than `text`; size_ for none.
  size_t LowerBound(std::string_view text) const {
    auto block = std::lower_bound(
        blocks_.begin(), blocks_.end(), text,
        [](const std::vector<Item>& items, std::string_view t) {
          return items.back().name() < t;
        });
    if (block == blocks_.end()) return size_;
    auto at = std::lower_bound(
        block->begin(), block->end(), text,
        [](const Item& item, std::string_view t) { return item.name() < t; });
    return starts_[static_cast<size_t>(block - blocks_.begin())] +
           static_cast<size_t>(at - block->begin());
  }

  // The last of the names from `first` (one that shares the wanted name's
  // beginning) on that share it without a break, as DOSBox finds it
  // stepping one name at a time; here without looking at the names that
  // cannot break the run.
  //
  // A given name shares the beginning when the wanted name starts with P,
  // the given name's part before its first "~", and, by as many bytes as
  // the given name runs shorter before its dot than the wanted one (at
  // most 8 counted), the two are equal past P too, the first of those
  // bytes the given name's "~". So of the names that start with P and "~"
  // (they stand together in byte order) each one that runs as far before
  // its dot shares it, and a shorter one only when the wanted name has a
  // "~" after P as well: the walk compares only the shorter ones and the
  // first name past those of P, which may go on with another P.
  const Item& LastOfRun(std::string_view wanted, size_t first) const {
    const size_t length = std::min<size_t>(BeforeDot(wanted), 8);
    size_t last = first;
    for (;;) {
      std::string_view name = At(last).name();
      size_t tilde = name.find('~');
      size_t next = last + 1;
      if (tilde != std::string_view::npos) {
        // Past every name that starts with P and "~".
        std::string past(name.substr(0, tilde));
        past += static_cast<char>('~' + 1);
        next = FirstShorter(last + 1, LowerBound(past), length);
      }
      if (next >= size_ || CompareWithNumbered(wanted, At(next).name()) != 0) {
        return At(next - 1);
      }
      last = next;
    }
  }

  // The index of the first name from `first` on, before `end`, whose part
  // before its dot is shorter than `length`; `end` when none is.
  size_t FirstShorter(size_t first, size_t end, size_t length) const {
    if (first >= end) return end;
    size_t block = BlockOf(first);
    size_t offset = first - starts_[block];
    while (block != kNone && starts_[block] < end) {
      const std::vector<Item>& items = blocks_[block];
      for (size_t i = offset; i < items.size(); ++i) {
        if (starts_[block] + i >= end) return end;
        if (items[i].name_part < length) return starts_[block] + i;
      }
      block = FirstBlockShorter(block + 1, length);
      offset = 0;
    }
    return end;
  }

  static uint8_t Shortest(const std::vector<Item>& items) {
    uint8_t shortest = UINT8_MAX;
    for (const Item& item : items) {
      shortest = std::min(shortest, item.name_part);
    }
    return shortest;
  }

  // The shortest part before the dot of the names of each span of blocks:
  // node 1 spans all, node n the spans of 2n and 2n + 1, the blocks' own
  // from leaves_ on. Made anew when a block is split.
  void MakeShortestTree() {
    leaves_ = 1;
    while (leaves_ < blocks_.size()) leaves_ *= 2;
    shortest_.assign(2 * leaves_, UINT8_MAX);
    std::copy(block_shortest_.begin(), block_shortest_.end(),
              shortest_.begin() + static_cast<ptrdiff_t>(leaves_));
    for (size_t n = leaves_ - 1; n >= 1; --n) {
      shortest_[n] = std::min(shortest_[2 * n], shortest_[2 * n + 1]);
    }
  }

  void LowerShortest(size_t block, uint8_t name_part) {
    block_shortest_[block] = std::min(block_shortest_[block], name_part);
    for (size_t n = leaves_ + block; n >= 1 && shortest_[n] > name_part;
         n /= 2) {
      shortest_[n] = name_part;
    }
  }

  // The first block from `from` on holding a name whose part before its
  // dot is shorter than `length`; kNone when none does.
  size_t FirstBlockShorter(size_t from, size_t length) const {
    if (from >= blocks_.size()) return kNone;
    // Up from the leaf while the rest of the span holds none, then down.
    size_t n = leaves_ + from;
    if (shortest_[n] < length) return from;
    for (;;) {
      // Move to the next span to the right at this height.
      while (n % 2 == 1) {
        n /= 2;
        if (n == 0) return kNone;
      }
      ++n;
      if (shortest_[n] < length) break;
    }
    while (n < leaves_) {
      n = shortest_[2 * n] < length ? 2 * n : 2 * n + 1;
    }
    size_t block = n - leaves_;
    return block < blocks_.size() ? block : kNone;
  }

  std::vector<std::vector<Item>> blocks_;
  // The index of each block's first name.
  std::vector<size_t> starts_{0};
  size_t size_ = 0;
  // The shortest part before the dot of the names of each block.
  std::vector<uint8_t> block_shortest_;
  std::vector<uint8_t> shortest_;
  size_t leaves_ = 0;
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
      // Kept without a trailing dot, as later names are compared with it.
      DropTrailingDot(&dos_name);
      numbered_.Insert(dos_name, number);
    } else {
      dos_name = std::move(name);
      DropTrailingDot(&dos_name);
    }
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

  // DOSBox reads "." and ".." first, as the system lists them, and keeps
  // them among the names given: "..." (".." without its trailing dot) is
  // numbered.
  std::unordered_set<std::string> given_{".", ".."};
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

const ShortNameRule& ShortNamesOf(DriveTable::Emulator emulator) {
  struct EmulatorRule {
    DriveTable::Emulator emulator;
    const ShortNameRule& (*rule)();
  };
  static constexpr EmulatorRule kRules[] = {
      {DriveTable::Emulator::kDosbox, &DosboxShortNames},
      {DriveTable::Emulator::kDosemu2, &Dosemu2ShortNames},
  };
  for (const EmulatorRule& entry : kRules) {
    if (entry.emulator == emulator) return entry.rule();
  }
  return DosboxShortNames();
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
