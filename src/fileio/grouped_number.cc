/*
 * Puts commas into a decimal number, counting places from the right end.
 */
#include "fileio/grouped_number.h"

#include <string>

namespace oqlst {

std::string GroupedNumber(uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 commas go before indexes 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace oqlst
