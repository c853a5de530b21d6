#ifndef OQLST_ARCHIVE_ARCHIVE_STAGE_H_
#define OQLST_ARCHIVE_ARCHIVE_STAGE_H_

#include "runstate/run_state.h"

namespace oqlst {

inline constexpr char kArchiverArguments[] = "MASTER.ZIP MASTER.LST -EX";

// Stage 2: runs the archiver named on line 1 of MASTER.CFG on the master
// list in the home directory and deletes the master list when it
// succeeded. Returns when the archiver succeeded, the normal end of the
// run; ends the run with "ERROR: Archiver failed, MASTER.LST kept" and the
// cause when not.
void RunArchiveStage(RunState& run);

}  // namespace oqlst

#endif  // OQLST_ARCHIVE_ARCHIVE_STAGE_H_
