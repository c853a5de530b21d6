#ifndef OQLST_RUN_MASTER_LIST_CHECK_H_
#define OQLST_RUN_MASTER_LIST_CHECK_H_

#include <string_view>

#include "run/run_state.h"

namespace oqlst {

// The archiver finds a list without regard to letter case, so an older
// file such as MASTER.LST in the home could be archived in place of the
// list this run builds. When the home holds a name other than `list`
// ("master.lst", "newfiles.lst") that matches it in some case, ends the
// run through FatalExit with kOtherMasterList and that name, before the
// list is created. A home that cannot be read ends with the run-time
// error report (0001:0015).
void RefuseOtherCaseList(RunState& run, std::string_view list);

}  // namespace oqlst

#endif  // OQLST_RUN_MASTER_LIST_CHECK_H_
