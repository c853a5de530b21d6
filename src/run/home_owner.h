#ifndef OQLST_RUN_HOME_OWNER_H_
#define OQLST_RUN_HOME_OWNER_H_

#include <cstdint>
#include <string>

#include "run/run_state.h"

namespace oqlst {

// Before the lock, in the home (the working directory): a run as root in
// a home whose owner is another user ends with "ERROR: OQLST runs as the
// owner of its home" and a detail line that names the owner and the
// command that runs it as that user ("the home /srv/bbs/util is bbs's: run
// it as bbs, sudo -u bbs /srv/bbs/util/OQLST"), so that no file of root's
// is left in the home to stop that user's next run. Nothing is made. A home
// of root's is root's to run in; any other user is left to the lock.
void RefuseRootInOthersHome(RunState& run);

// "bbs", or "user 1234" when the system knows no name of the id.
std::string UserWords(FileLayer& files, uint32_t id);

// Who owns the home and who runs, for the words of a lock or create that
// was denied: "/srv/bbs/util is owned by root, and the run's user is bbs".
std::string HomeOwnerNote(RunState& run);

}  // namespace oqlst

#endif  // OQLST_RUN_HOME_OWNER_H_
