#ifndef OQLST_FILEIO_GROUPED_NUMBER_H_
#define OQLST_FILEIO_GROUPED_NUMBER_H_

#include <cstdint>
#include <string>

namespace oqlst {

// The one form of a count in the lists' totals and in the closing line
// with totals on: digits grouped in threes by "," ("1,234,567").
std::string GroupedNumber(uint64_t number);

}  // namespace oqlst

#endif  // OQLST_FILEIO_GROUPED_NUMBER_H_
