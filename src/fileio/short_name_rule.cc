#include "fileio/short_name_rule.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/ascii_text.h"
#include "fileio/dosbox_name_parts.h"
#include "fileio/dosbox_staging_short_name.h"
#include "fileio/dosbox_x_short_name.h"
#include "fileio/dosemu2_short_name.h"

namespace oqlst {
namespace {

// A byte as C's char arithmetic sees it, ASCII letters in lower case.
int LowerAsSigned(char c) { return static_cast<signed char>(LowerAscii(c)); }

// How far `text` runs before its first dot.
size_t BeforeDot(std::string_view text) {
  size_t dot = text.find('.');
  return dot == std::string_view::npos ? text.size() : dot;
}

// Wine's hashed short form, kept in place.
DosName WineHash(std::string_view linux_name);

// A set of DOS names kept elsewhere, each held by its index there: open
// addressing in a table at most half full.
class IndexedNames {
 public:
  // Whether `name` is among them; name_at(i) is the name of index i.
  template <typename NameAt>
  bool Contains(std::string_view name, const NameAt& name_at) const {
    if (slots_.empty()) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0) return false;
      if (name_at(slot - 1) == name) return true;
    }
  }

  template <typename NameAt>
  void Insert(size_t index, const NameAt& name_at) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<uint32_t> old(std::max<size_t>(16, 2 * slots_.size()), 0);
      old.swap(slots_);
      for (uint32_t slot : old) {
        if (slot != 0) Place(slot, name_at(slot - 1));
      }
    }
    Place(static_cast<uint32_t>(index + 1), name_at(index));
    ++count_;
  }

 private:
  static size_t Hash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
      hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash ^ (hash >> 15);
  }

  void Place(uint32_t slot, std::string_view name) {
    const size_t mask = slots_.size() - 1;
    size_t at = Hash(name) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }

  // Each index plus one; 0 for a free slot.
  std::vector<uint32_t> slots_;
  size_t count_ = 0;
};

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
    const size_t part = std::min<size_t>(BeforeDot(wanted), 8);
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(size_) - 1;
    while (low <= high) {
      int64_t middle = (low + high) / 2;
      int result = Compare(wanted, part, At(static_cast<size_t>(middle)));
      if (result > 0) {
        low = middle + 1;
      } else if (result < 0) {
        high = middle - 1;
      } else {
        return LastOfRun(wanted, part, static_cast<size_t>(middle)).number + 1;
      }
    }
    return 1;
  }

  // Adds a name (at most 12 bytes, as every numbered name) after every name
  // not greater than it.
  void Insert(std::string_view name, size_t number) {
    Item item;
    item.size = static_cast<uint8_t>(std::min(name.size(), item.text.size()));
    std::copy_n(name.begin(), item.size, item.text.begin());
    item.name_part = static_cast<uint8_t>(BeforeDot(item.name()));
    item.tilde = static_cast<uint8_t>(
        std::min<size_t>(item.name().find('~'), Item::kNoTilde));
    item.number = static_cast<uint32_t>(number);
    if (blocks_.empty()) {
      blocks_.emplace_back().reserve(kBlockCapacity);
      blocks_.back().push_back(item);
      block_shortest_.push_back(UINT8_MAX);
      MakeShortestTree();
      LowerShortest(0, item.name_part);
      size_ = 1;
      return;
    }
    // The first block whose last name is greater takes it.
    auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), name,
        [](std::string_view text, const std::vector<Item>& items) {
          return text < items.back().name();
        });
    size_t block = after == blocks_.end()
                       ? blocks_.size() - 1
                       : static_cast<size_t>(after - blocks_.begin());
    std::vector<Item>& items = blocks_[block];
    size_t offset = static_cast<size_t>(
        std::upper_bound(items.begin(), items.end(), name,
                         [](std::string_view text, const Item& i) {
                           return text < i.name();
                         }) -
        items.begin());
    if (items.size() < kBlockCapacity) {
      items.insert(items.begin() + static_cast<ptrdiff_t>(offset), item);
      LowerShortest(block, item.name_part);
    } else {
      // A full block is cut in halves; at either end of all the names (a
      // directory listed in order) the new name starts a block of its own.
      size_t split = kBlockCapacity / 2;
      if (block + 1 == blocks_.size() && offset == items.size()) {
        split = offset;
      } else if (block == 0 && offset == 0) {
        split = 0;
      }
      std::vector<Item> upper;
      upper.reserve(kBlockCapacity);
      upper.assign(items.begin() + static_cast<ptrdiff_t>(split), items.end());
      items.resize(split);
      blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(block) + 1,
                     std::move(upper));
      const size_t lower = block;
      if (offset >= split && split != 0) {
        ++block;
        offset -= split;
      }
      std::vector<Item>& into = blocks_[block];
      into.insert(into.begin() + static_cast<ptrdiff_t>(offset), item);
      block_shortest_.insert(
          block_shortest_.begin() + static_cast<ptrdiff_t>(lower) + 1,
          Shortest(blocks_[lower + 1]));
      block_shortest_[lower] = Shortest(blocks_[lower]);
      MakeShortestTree();
      block = lower;
    }
    ++size_;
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
    // How far the name runs before its first dot, and before its first
    // "~" (kNoTilde for none).
    uint8_t name_part = 0;
    uint8_t tilde = 0;
    uint32_t number = 0;
    static constexpr uint8_t kNoTilde = UINT8_MAX;

    std::string_view name() const { return {text.data(), size}; }
  };
  // Names a block holds at most.
  static constexpr size_t kBlockCapacity = 512;
  static constexpr size_t kNone = SIZE_MAX;

  // Whether the name `wanted` counts as having the beginning of the
  // numbered name `given`: the part before its "~", or more of the wanted
  // name when that is longer than the given one's name part (`part`, the
  // wanted name's length before its dot, at most 8).
  static int Compare(std::string_view wanted, size_t part, const Item& given) {
    const std::string_view name = given.name();
    if (given.tilde == Item::kNoTilde) {
      return wanted < name ? -1 : wanted == name ? 0 : 1;
    }
    size_t count = given.tilde;
    const size_t number_size = given.name_part - given.tilde;
    if (part > count + number_size) count = part - number_size;
    return CompareStart(wanted, name, count);
  }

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
  const Item& LastOfRun(std::string_view wanted, size_t length,
                        size_t first) const {
    size_t last = first;
    for (;;) {
      const Item& item = At(last);
      size_t next = last + 1;
      if (item.tilde != Item::kNoTilde) {
        // Past every name that starts with P and "~".
        DosName past(item.name().substr(0, item.tilde));
        past.push_back(static_cast<char>('~' + 1));
        next = FirstShorter(last + 1, LowerBound(past.view()), length);
      }
      if (next >= size_ || Compare(wanted, length, At(next)) != 0) {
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
  // With `wine_names`, a name of Wine's form that is an earlier entry's
  // Wine name counts as given, as 0.74 takes it.
  DosboxNamer(const ShortNameRule::NamedEntries& named, bool wine_names)
      : named_(named), wine_names_taken_(wine_names) {}

  DosName Next(std::string_view linux_name) override {
    // The names the view kept since are given ones now.
    const size_t earlier = named_.size();
    auto given_at = [this](size_t entry) {
      return named_.dos_name(entry).view();
    };
    for (; indexed_ < earlier; ++indexed_) given_.Insert(indexed_, given_at);

    std::string& name = scratch_;
    name.resize(linux_name.size());
    size_t size = 0;
    bool numbered = false;
    for (char c : linux_name) {
      if (c == ' ') {
        numbered = true;
      } else {
        name[size++] = UpperAscii(c);
      }
    }
    name.resize(size);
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
    DosName dos_name;
    if (!numbered) {
      // At most 8 bytes, a dot and 3.
      dos_name = DosName(name);
      if (EndsInDroppedDot(dos_name.view())) dos_name.pop_back();
      const std::string_view plain = dos_name.view();
      numbered = plain == "." || plain == ".." ||
                 given_.Contains(plain, given_at) ||
                 (wine_names_taken_ && IsWineName(plain));
    }
    if (numbered) {
      const size_t number = numbered_.NextNumber(name);
      char digits[24];
      const size_t digits_size = static_cast<size_t>(
          std::to_chars(digits, digits + sizeof(digits), number).ptr - digits);
      size_t kept = name_part + digits_size + 1 > 8
                        ? 8 - std::min<size_t>(digits_size + 1, 8)
                        : name_part;
      dos_name = DosName(std::string_view(name).substr(0, kept));
      dos_name.push_back('~');
      // Past 12 bytes nothing is added.
      dos_name.Append(std::string_view(digits, digits_size));
      if (has_extension) {
        dos_name.Append(std::string_view(name).substr(name.rfind('.'), 4));
      }
      // Kept without a trailing dot, as later names are compared with it.
      if (EndsInDroppedDot(dos_name.view())) dos_name.pop_back();
      numbered_.Insert(dos_name.view(), number);
    }
    if (wine_names_made_) AddWineName(linux_name);
    return dos_name;
  }

 private:
  // Whether `name`, of Wine's form, is the Wine name of an entry read
  // before: 0.74 takes such a name as given too. The Wine names are made
  // when a name of that form first comes.
  bool IsWineName(std::string_view name) {
    if (name.size() < 8 || name[4] != '~' || name[5] == '.' || name[6] == '.' ||
        name[7] == '.') {
      return false;
    }
    if (!wine_names_made_) {
      wine_names_made_ = true;
      for (size_t i = 0; i < named_.size(); ++i) AddWineName(named_.name(i));
    }
    return wine_index_.Contains(
        name, [this](size_t i) { return wine_names_[i].view(); });
  }

  void AddWineName(std::string_view linux_name) {
    wine_names_.push_back(WineHash(linux_name));
    wine_index_.Insert(wine_names_.size() - 1,
                       [this](size_t i) { return wine_names_[i].view(); });
  }

  const ShortNameRule::NamedEntries& named_;
  const bool wine_names_taken_;
  // The DOS names given so far ("." and ".." are too: DOSBox reads them
  // first, so "..." (".." without its trailing dot) is numbered), by
  // their entries; indexed_ counts the entries in it.
  IndexedNames given_;
  size_t indexed_ = 0;
  // The name being made, its room kept from one entry to the next.
  std::string scratch_;
  bool wine_names_made_ = false;
  std::vector<DosName> wine_names_;
  IndexedNames wine_index_;
  NumberedNames numbered_;
};

class DosboxRule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    return std::make_unique<DosboxNamer>(named, /*wine_names=*/true);
  }
  DosName SecondName(std::string_view linux_name) const override {
    return WineHash(linux_name);
  }
};

// 0.74's names without Wine's: Staging took Wine's names out before 0.83.
class DosboxStaging083Rule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    return std::make_unique<DosboxNamer>(named, /*wine_names=*/false);
  }
  // 0.83 opens a name above 127 by its raw bytes only.
  bool FindsCodePageForm() const override { return false; }
};

}  // namespace

const ShortNameRule& DosboxShortNames() {
  static const DosboxRule rule;
  return rule;
}

const ShortNameRule& DosboxStaging083ShortNames() {
  static const DosboxStaging083Rule rule;
  return rule;
}

const ShortNameRule& ShortNamesOf(DriveTable::Emulator emulator, int code_page,
                                  bool long_names) {
  struct EmulatorRule {
    DriveTable::Emulator emulator;
    const ShortNameRule& (*rule)(int code_page, bool long_names);
  };
  static constexpr EmulatorRule kRules[] = {
      {DriveTable::Emulator::kDosbox,
       [](int, bool) -> const ShortNameRule& { return DosboxShortNames(); }},
      {DriveTable::Emulator::kDosboxStaging083,
       [](int, bool) -> const ShortNameRule& {
         return DosboxStaging083ShortNames();
       }},
      {DriveTable::Emulator::kDosboxStaging,
       [](int, bool) -> const ShortNameRule& {
         return DosboxStagingShortNames();
       }},
      {DriveTable::Emulator::kDosboxX, &DosboxXShortNames},
      {DriveTable::Emulator::kDosemu2,
       [](int page, bool) -> const ShortNameRule& {
         return Dosemu2ShortNames(page);
       }},
  };
  for (const EmulatorRule& entry : kRules) {
    if (entry.emulator == emulator) return entry.rule(code_page, long_names);
  }
  return DosboxShortNames();
}

std::string WineHashName(std::string_view linux_name) {
  return std::string(WineHash(linux_name).view());
}

namespace {

DosName WineHash(std::string_view linux_name) {
  static constexpr char kHashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  static constexpr std::string_view kInvalid = "*?<>|\"+=,;[] ~.";
  if (linux_name.empty()) return DosName();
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
  // At most 4 bytes, "~", 3 and the extension's dot and 3.
  DosName name;
  for (size_t i = 0; i < 4 && i < size && i != extension; ++i) {
    name.push_back(shown(linux_name[i]));
  }
  while (name.size() < 5) name.push_back('~');
  name.push_back(kHashChars[(hash >> 10) & 0x1f]);
  name.push_back(kHashChars[(hash >> 5) & 0x1f]);
  name.push_back(kHashChars[hash & 0x1f]);
  if (extension != std::string_view::npos) {
    name.push_back('.');
    for (size_t i = extension + 1; i < size && i <= extension + 3; ++i) {
      name.push_back(shown(linux_name[i]));
    }
  }
  return name;
}

}  // namespace

}  // namespace oqlst
