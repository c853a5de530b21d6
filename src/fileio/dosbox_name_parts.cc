/*
 * Orders short names and works out the number a new one gets. The list is cut into sorted blocks,
 * and starts_ turns a position in the whole list into a block and an offset, so the searches can
 * treat it as one array. Insert alone changes the list and keeps blocks_, starts_ and size_ in
 * step.
 */
#include "fileio/dosbox_name_parts.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace oqlst {

int CompareStart(std::string_view a, std::string_view b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Bytes compare as unsigned, the order string_view's < gives the list; the binary search in
    // NextNumber needs the two to agree.
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

int CompareShortName(std::string_view wanted, std::string_view given) {
  const size_t tilde = given.find('~');
  if (tilde == std::string_view::npos) {
    return CompareStart(wanted, given,
                        std::max(wanted.size(), given.size()) + 1);
  }
  size_t count = tilde;
  const size_t number_size =
      std::min(given.find('.', tilde), given.size()) - tilde;
  const size_t wanted_part =
      std::min<size_t>(std::min(wanted.find('.'), wanted.size()), 8);
  // For LONGNAME.TXT, LONGNA~1.TXT has 6 + 2 = 8 bytes, so 6 are compared and match. LONG~1.TXT
  // has 4 + 2, so count becomes 8 - 2 = 6 and "N" meets "~": no match.
  if (wanted_part > count + number_size) count = wanted_part - number_size;
  return CompareStart(wanted, given, count);
}

bool EndsInDroppedDot(std::string_view name) {
  if (name.empty() || name.back() != '.') return false;
  return !(name.size() == 1 || (name.size() == 2 && name[0] == '.'));
}

size_t SortedShortNames::BlockOf(size_t index) const {
  // Needs a list that is not empty: starts_[0] is 0, so some start is never above index.
  return static_cast<size_t>(
      std::upper_bound(starts_.begin(), starts_.end(), index) -
      starts_.begin() - 1);
}

const SortedShortNames::Entry& SortedShortNames::At(size_t index) const {
  const size_t block = BlockOf(index);
  return blocks_[block][index - starts_[block]];
}

bool SortedShortNames::Holds(std::string_view name) const {
  const size_t at = UpperBound(name);
  return at > 0 && At(at - 1).name.view() == name;
}

uint32_t SortedShortNames::NextNumber(std::string_view wanted) const {
  int64_t low = 0;
  // Signed, since high is -1 for an empty list.
  int64_t high = static_cast<int64_t>(size_) - 1;
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    const int order =
        CompareShortName(wanted, At(static_cast<size_t>(middle)).name.view());
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      // The search may land anywhere in the run, so walk to its end. An unnumbered match counts as
      // 0: after A.TXT alone, another A.TXT gets 1.
      size_t at = static_cast<size_t>(middle);
      uint32_t found = 0;
      do {
        found = At(at).number;
        ++at;
      } while (at < size_ && CompareShortName(wanted, At(at).name.view()) == 0);
      return found + 1;
    }
  }
  return 1;
}

size_t SortedShortNames::UpperBound(std::string_view name) const {
  // back() needs every block to hold an entry, which Insert ensures.
  auto block = std::upper_bound(
      blocks_.begin(), blocks_.end(), name,
      [](std::string_view text, const std::vector<Entry>& entries) {
        return text < entries.back().name.view();
      });
  if (block == blocks_.end()) return size_;
  auto at = std::upper_bound(block->begin(), block->end(), name,
                             [](std::string_view text, const Entry& entry) {
                               return text < entry.name.view();
                             });
  return starts_[static_cast<size_t>(block - blocks_.begin())] +
         static_cast<size_t>(at - block->begin());
}

void SortedShortNames::Insert(std::string_view name, uint32_t number) {
  const Entry entry{DosName(name), number};
  if (blocks_.empty()) {
    blocks_.emplace_back().push_back(entry);
    starts_ = {0};
    size_ = 1;
    return;
  }
  const size_t index = UpperBound(name);
  size_t block = index == size_ ? blocks_.size() - 1 : BlockOf(index);
  std::vector<Entry>& entries = blocks_[block];
  entries.insert(
      entries.begin() + static_cast<ptrdiff_t>(index - starts_[block]), entry);
  // The 513th entry cuts the block into 256 and 257. The insert into blocks_ may move the blocks,
  // so entries must not be used after it.
  if (entries.size() > kBlockCapacity) {
    std::vector<Entry> upper(
        entries.begin() + static_cast<ptrdiff_t>(kBlockCapacity / 2),
        entries.end());
    entries.resize(kBlockCapacity / 2);
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(block) + 1,
                   std::move(upper));
    starts_.insert(starts_.begin() + static_cast<ptrdiff_t>(block) + 1, 0);
  }
  ++size_;
  // Later starts move up by one, and a new block's placeholder 0 gets its real value.
  for (size_t i = block + 1; i < blocks_.size(); ++i) {
    starts_[i] = starts_[i - 1] + blocks_[i - 1].size();
  }
}

}  // namespace oqlst
