#include "masterlist/new_files_days.h"

namespace oqlst {

NewFilesDays NewFilesDaysOf(const LocalTime& today, int days) {
  NewFilesDays window;
  window.last = DayNumber(today.year, today.month, today.day);
  window.first = window.last - days;
  return window;
}

}  // namespace oqlst
