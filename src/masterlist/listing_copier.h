#ifndef OQLST_MASTERLIST_LISTING_COPIER_H_
#define OQLST_MASTERLIST_LISTING_COPIER_H_

#include <cstddef>
#include <string_view>

#include "run/run_state.h"

namespace oqlst {

inline constexpr size_t kCopyChunkSize = 10000;

// Appends the whole content of the listing file `name` to the master list,
// byte for byte in chunks of 10,000, and ends the area's console line with
// " done." or, when the listing cannot be opened, "ERROR!". Counts the
// listing in the run's listings added or failed (the first failure's name
// and error are kept).
void AppendListing(RunState& run, std::string_view name);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_LISTING_COPIER_H_
