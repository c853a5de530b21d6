#ifndef OQLST_RUN_RUN_LOG_H_
#define OQLST_RUN_RUN_LOG_H_

#include <cstdint>
#include <string_view>

#include "run/run_state.h"

namespace oqlst {

// Without a terminal, the line that opens the run's log, before the
// banner's row: "OQLST 1.0 started 2026-12-22 04:30:02 in /srv/bbs/util".
// Also starts the clock of the run. Nothing is written on a terminal.
void LogRunStart(RunState& run);

// Without a terminal, the line that says the list `list` ("master.lst",
// "newfiles.lst") had `names` names and that the name was given to a new
// file: "master.lst had 2 names: this name removed from the file and given
// to a new one, the other name left as it is". Nothing is written on a
// terminal.
void LogListRenamed(RunState& run, std::string_view list, uint64_t names);

// Without a terminal, the line that closes the run's log, after its last
// row: "OQLST 1.0 ended with status 0: 12 areas added, 1 showed ERROR!,
// 2.3 seconds"; when the walk read all of MASTER.DAT and it selected no
// conference, "no conference selected" in place of the counts. Nothing is
// written on a terminal.
void LogRunOutcome(RunState& run, int exit_status);

}  // namespace oqlst

#endif  // OQLST_RUN_RUN_LOG_H_
