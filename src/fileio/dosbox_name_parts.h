#ifndef OQLST_FILEIO_DOSBOX_NAME_PARTS_H_
#define OQLST_FILEIO_DOSBOX_NAME_PARTS_H_

#include <cstddef>
#include <string_view>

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

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOSBOX_NAME_PARTS_H_
