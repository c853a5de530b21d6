#ifndef OQLST_MASTERLIST_CONFERENCE_WALK_H_
#define OQLST_MASTERLIST_CONFERENCE_WALK_H_

#include "run/run_state.h"

namespace oqlst {

// Stage 1's body: walks the selection file and, for every selected
// conference, shows it and appends the listings of all its areas to the
// master list. The conference file and the selection file are open.
void WalkConferences(RunState& run);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_CONFERENCE_WALK_H_
