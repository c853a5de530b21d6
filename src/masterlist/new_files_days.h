#ifndef OQLST_MASTERLIST_NEW_FILES_DAYS_H_
#define OQLST_MASTERLIST_NEW_FILES_DAYS_H_

#include <cstdint>

#include "masterlist/list_writer.h"
#include "masterlist/listing_lines.h"
#include "platform/process.h"

namespace oqlst {

// The days whose file lines go into the new-files list: from `days` days
// before the run's local date to that date, both included. A file dated
// after the run's date (a clock set wrong on the board) is not new.
class NewFilesDays : public FileLineFilter {
 public:
  // For a run on `today` of a list of `days` days (1 to 3650).
  NewFilesDays(const LocalTime& today, int days);

  bool Holds(const ListingDate& date) const {
    return date.number >= first_ && date.number <= last_;
  }
  bool Keeps(const ListingLine& file_line) const override {
    return Holds(file_line.date);
  }

 private:
  int64_t first_;  // day numbers (see DayNumber)
  int64_t last_;
};

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_NEW_FILES_DAYS_H_
