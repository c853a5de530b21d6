#ifndef OQLST_ARCHIVE_ARCHIVE_STAGE_H_
#define OQLST_ARCHIVE_ARCHIVE_STAGE_H_

#include "run/run_state.h"

namespace oqlst {

inline constexpr char kArchiverArguments[] = "MASTER.ZIP MASTER.LST -EX";
inline constexpr char kArchiverFailed[] =
    "ERROR: Archiver failed, MASTER.LST kept";

// Stage 2: runs the archiver named on line 1 of MASTER.CFG on the master
// list in the home directory and deletes the master list when it
// succeeded. Ends the run.
[[noreturn]] void RunArchiveStage(RunState& run);

}  // namespace oqlst

#endif  // OQLST_ARCHIVE_ARCHIVE_STAGE_H_
