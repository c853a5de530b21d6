#ifndef OQLST_RUN_HOME_LOCK_H_
#define OQLST_RUN_HOME_LOCK_H_

#include "run/run_state.h"

namespace oqlst {

// The lock file of the home directory: one run at a time per home.
inline constexpr char kLockFileName[] = "MASTER.LCK";

// Takes the lock of the home (the working directory) for the rest of the
// run and leaves in MASTER.LCK the run's process id and start time
// ("4711 2026-12-22 04:30:02"), once it has read the record that was there. A
// lock file left by a run that has ended is no obstacle. When another run holds
// the lock, ends the run with "ERROR: OQLST is already running in /srv/bbs/util
// (process 4711, since 04:30:02)" (the date too when it started on another
// day), before any other file is touched; a refused run that finds no record
// yet looks again for 200 ms before it says "(process not known)". When the
// record of the run before names its archiver, and that archiver still runs,
// the run is refused the same way ("(its archiver, process 4712, since
// 04:31:10)") and the record stays as it was. Any other failure ends the
// run with the run-time error report at its place.
void LockHome(RunState& run);

}  // namespace oqlst

#endif  // OQLST_RUN_HOME_LOCK_H_
