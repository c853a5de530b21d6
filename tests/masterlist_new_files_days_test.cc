#include <gtest/gtest.h>

#include <string_view>

#include "masterlist/listing_lines.h"
#include "masterlist/new_files_days.h"

namespace oqlst {
namespace {

// Listing lines read by the listing's own parser, held to the days of a
// run: DAYS back exactly is in, one day more is out, and so is a date after
// the run's; month, year and century ends and leap days counted right.
TEST(NewFilesDaysTest, TheBoundaryDaysOfAListingsFileLines) {
  struct Case {
    LocalTime today;
    int days;
    std::string_view line;
    bool is_new;
  };
  const Case cases[] = {
      {{2026, 3, 1, 4, 30, 0}, 7, "TODAY.ZIP  1024 03-01-26 Today", true},
      {{2026, 3, 1, 4, 30, 0}, 7, "EDGE.ZIP   1024 02-22-26 7 days", true},
      {{2026, 3, 1, 4, 30, 0}, 7, "EDGE.ZIP   1024 02-22-2026 7 days", true},
      {{2026, 3, 1, 4, 30, 0}, 7, "OLD.ZIP    1024 02-21-26 8 days", false},
      {{2026, 3, 1, 4, 30, 0}, 7, "NEXT.ZIP   1024 03-02-26 tomorrow", false},
      {{2026, 3, 1, 4, 30, 0}, 7, "NEXT.ZIP  1,024 03-01-27 a year on", false},
      {{2024, 3, 1, 0, 0, 0}, 1, "LEAP.ZIP   1024 02-29-24 leap day", true},
      {{2024, 3, 1, 0, 0, 0}, 1, "LEAP.ZIP   1024 02-28-24 2 days", false},
      {{2000, 1, 3, 23, 59, 59}, 3, "Y2K.ZIP    1024 12-31-99 3 days", true},
      {{2000, 1, 3, 23, 59, 59}, 3, "Y2K.ZIP    1024 12-30-99 4 days", false},
      {{2026, 1, 2, 3, 4, 5}, 3650, "TEN.ZIP    1024 01-05-16 3650 days", true},
      {{2026, 1, 2, 3, 4, 5},
       3650,
       "TEN.ZIP    1024 01-04-16 3651 days",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ListingLine line;
    ASSERT_EQ(ClassifyListingLine(c.line, /*after_file_line=*/false, &line),
              ListingLineKind::kFile);
    EXPECT_EQ(NewFilesDays(c.today, c.days).Keeps(line), c.is_new);
  }
}

}  // namespace
}  // namespace oqlst
