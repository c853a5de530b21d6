/*
 * Fixes the range's two ends once, as day numbers.
 */
#include "masterlist/new_files_days.h"

namespace oqlst {

// Subtracting day numbers crosses month ends; `days` 1 spans two dates.
NewFilesDays::NewFilesDays(const LocalTime& today, int days)
    : first_(DayNumber(today.year, today.month, today.day) - days),
      last_(DayNumber(today.year, today.month, today.day)) {}

}  // namespace oqlst
