#ifndef OQLST_RUNSTATE_LISTING_TALLY_H_
#define OQLST_RUNSTATE_LISTING_TALLY_H_

#include <cstdint>
#include <vector>

#include "fileio/short_text.h"

namespace oqlst {

// A listing that could not be opened ("ERROR!"): where it belongs, its
// name as stored, and the error of its open.
struct FailedListing {
  ShortText conference_name;  // the record's 13 bytes
  ShortText area_name;        // the record's 25 bytes
  ShortText listing_name;     // the record's 30 bytes
  int error = 0;
};

// The listings of the walk so far, for the closing messages: those added
// (" done."), those not opened ("ERROR!") and those left out, and of these the
// first, its name as stored and its error number, and every one in the order of
// the walk. `conferences` counts the conferences the walk processed, and
// `selection_walked` tells that it read MASTER.DAT to its end: a walk that
// did and processed none had no conference selected.
struct ListingTally {
  uint64_t conferences = 0;
  bool selection_walked = false;
  uint64_t added = 0;
  uint64_t failed = 0;
  uint64_t left_out = 0;  // areas MASTER.INI left out
  // With "totals = yes": the file lines of master.lst, which the closing
  // line counts.
  bool files_counted = false;
  uint64_t files = 0;
  ShortText first_failed_name;
  int first_failed_error = 0;
  std::vector<FailedListing> lost;
};

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_LISTING_TALLY_H_
