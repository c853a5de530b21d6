#ifndef OQLST_CONFIG_TOOL_CONFIG_H_
#define OQLST_CONFIG_TOOL_CONFIG_H_

#include "runstate/run_state.h"

namespace oqlst {

inline constexpr char kToolConfigName[] = "MASTER.CFG";
inline constexpr char kSelectionName[] = "MASTER.DAT";

// Stage 1 start: reads line 3 of MASTER.CFG (the host configuration
// file's name) into the working line. MASTER.CFG that cannot be opened
// ends the run with "ERROR: Cant find MASTER.CFG"; a file of fewer than
// three lines gives an empty line 3, which is left as it is: it names no
// file, so LocateConferenceFile fails to open it and ends the run with
// "ERROR: MASTER.CFG is incorect please correct!".
void ReadHostConfigPath(RunState& run);
// Stage 2 start: reads line 1 of MASTER.CFG (the archiver) into the
// working line; every failure ends the run with the run-time error report.
void ReadArchiverPath(RunState& run);

// Opens MASTER.DAT as the text file; one that cannot be opened ends the
// run with "ERROR: Cant find MASTER.DAT".
void OpenSelection(RunState& run);
// Reads the next selection line into the working line and tells whether
// it selects its conference (the line is exactly "1"). False, reading
// nothing, when the selection file is at its end; *at_end is then true.
bool NextSelection(RunState& run, bool* at_end);
void CloseSelection(RunState& run);

}  // namespace oqlst

#endif  // OQLST_CONFIG_TOOL_CONFIG_H_
