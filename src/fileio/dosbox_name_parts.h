#ifndef OQLST_FILEIO_DOSBOX_NAME_PARTS_H_
#define OQLST_FILEIO_DOSBOX_NAME_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fileio/dos_name.h"

namespace oqlst {

// What the short-name rules of DOSBox and its forks share: the order their
// lists of names keep, how a name to be numbered meets a numbered one, and
// the trailing dot a name loses.

// strncmp's order of the first `count` bytes, the end of a text standing
// for a NUL: -1, 0 or 1.
int CompareStart(std::string_view a, std::string_view b, size_t count);

// Whether `wanted`, a name to be numbered, shares the beginning of the
// given short name, and else their order: a given name with a "~" is
// compared as far as its "~", or further when the wanted name runs longer
// before its dot (at most 8 counted) than the given one's name part; a
// name without one as a whole (strcmp).
int CompareShortName(std::string_view wanted, std::string_view given);

// Whether the last byte of `name` is a dot the name loses: "NAME." is
// "NAME", while "." and ".." stay.
bool EndsInDroppedDot(std::string_view name);

// Short names in byte order, each with its number (0 for a name not
// numbered), in blocks so that a name goes in without moving all the
// others: the sorted list DOSBox Staging's and DOSBox-X's namers keep and
// search.
class SortedShortNames {
 public:
  size_t size() const { return size_; }

  // Whether a kept name is `name`, by a binary search.
  bool Holds(std::string_view name) const;

  // One more than the number of the last name of the run that shares the
  // beginning of `wanted` (CompareShortName), where a binary search of the
  // list meets the run; 1 when it meets none.
  uint32_t NextNumber(std::string_view wanted) const;

  // Adds `name` after every kept name not greater than it.
  void Insert(std::string_view name, uint32_t number);

 private:
  struct Entry {
    DosName name;
    uint32_t number;
  };
  // Entries a block holds at most before it is cut in halves.
  static constexpr size_t kBlockCapacity = 512;

  size_t BlockOf(size_t index) const;
  const Entry& At(size_t index) const;
  // The index of the first entry whose name is greater than `name`.
  size_t UpperBound(std::string_view name) const;

  std::vector<std::vector<Entry>> blocks_;
  // The index of each block's first entry.
  std::vector<size_t> starts_;
  size_t size_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSBOX_NAME_PARTS_H_
