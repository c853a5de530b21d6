#ifndef OQLST_RUN_LOST_LISTINGS_H_
#define OQLST_RUN_LOST_LISTINGS_H_

#include <cstddef>

#include "run/run_state.h"

namespace oqlst {

// The exit status of a run that made the archive while some listings
// showed "ERROR!" (as a partial transfer: clear of 1, 64, every error
// number, 126-127 and 128+n).
inline constexpr int kLostListingsStatus = 23;

// How many areas the account below lists on a terminal at most.
inline constexpr size_t kLostListingsOnScreen = 20;

// At the normal end, when some areas showed "ERROR!": writes on its own
// lines "12 areas added, 2 showed ERROR!:" and one line per such area,
// "  conference SYSOPS, area Uploads: C:\PCB\UP.LST: invalid drive, C: is
// not mapped in MASTER.DRV". Each line is written whole. On a terminal,
// the most areas (at most kLostListingsOnScreen) whose lines fit in the
// window with the heading and "  and 3 more; OQLST --check lists them all",
// so that the whole account stays on the screen; a line as wide as the
// window takes one row. In the log every one. Writes nothing when no area
// showed "ERROR!".
void ShowLostListings(RunState& run);

}  // namespace oqlst

#endif  // OQLST_RUN_LOST_LISTINGS_H_
