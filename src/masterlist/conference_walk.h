#ifndef OQLST_MASTERLIST_CONFERENCE_WALK_H_
#define OQLST_MASTERLIST_CONFERENCE_WALK_H_

#include "runstate/run_state.h"

namespace oqlst {

// Stage 1's body: walks the selection file and, for every selected
// conference, shows it and appends the listings of all its areas to the
// master list. The conference file and the selection file are open.
void WalkConferences(RunState& run);

// After the walk: when listings were tried and not one could be added
// (every area showed "ERROR!"), ends the run with "ERROR: No listing could
// be added", so that an empty list is not archived over a good one. A walk
// that tried no listing goes on.
void CheckListingsAdded(RunState& run);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_CONFERENCE_WALK_H_
