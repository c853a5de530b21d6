#ifndef OQLST_FILEIO_NUMBERED_NAMES_H_
#define OQLST_FILEIO_NUMBERED_NAMES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "fileio/dos_name.h"
#include "fileio/dosbox_name_parts.h"

namespace oqlst {

// The list of numbered short names DOSBox 0.74 and DOSBox-X keep and
// search, every name in it numbered ("NAME~N.EXT", the "~" before the
// dot), and the numbers they give by it without walking a run name by
// name.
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
  // How far `text` runs before its first dot.
  static size_t BeforeDot(std::string_view text) {
    const size_t dot = text.find('.');
    return dot == std::string_view::npos ? text.size() : dot;
  }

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

}  // namespace oqlst

#endif  // OQLST_FILEIO_NUMBERED_NAMES_H_
