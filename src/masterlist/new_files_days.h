#ifndef OQLST_MASTERLIST_NEW_FILES_DAYS_H_
#define OQLST_MASTERLIST_NEW_FILES_DAYS_H_

#include <cstdint>

#include "masterlist/listing_lines.h"
#include "platform/process.h"

namespace oqlst {

// The days whose file lines go into the new-files list: from `days` days
// before the run's local date to that date, both included. A file dated
// after the run's date (a clock set wrong on the board) is not new.
struct NewFilesDays {
  int64_t first = 0;  // day numbers (see DayNumber)
  int64_t last = 0;

  bool Holds(const ListingDate& date) const {
    return date.number >= first && date.number <= last;
  }
};

// The days for a run on `today` of a list of `days` days (1 to 3650).
NewFilesDays NewFilesDaysOf(const LocalTime& today, int days);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_NEW_FILES_DAYS_H_
