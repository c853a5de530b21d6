#ifndef OQLST_RUN_MASTER_LIST_CHECK_H_
#define OQLST_RUN_MASTER_LIST_CHECK_H_

#include "run/run_state.h"

namespace oqlst {

// The archiver finds the master list without regard to letter case, so an
// older file such as MASTER.LST in the home could be archived in place of
// the list this run builds. When the home holds a name other than
// master.lst that matches it in some case, ends the run through FatalExit
// with kOtherMasterList and that name, before anything is touched. A home
// that cannot be read ends with the run-time error report (0001:0015).
void RefuseOtherCaseMasterList(RunState& run);

}  // namespace oqlst

#endif  // OQLST_RUN_MASTER_LIST_CHECK_H_
