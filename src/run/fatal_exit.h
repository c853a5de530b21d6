#ifndef OQLST_RUN_FATAL_EXIT_H_
#define OQLST_RUN_FATAL_EXIT_H_

#include <string_view>

#include "run/run_state.h"

namespace oqlst {

// Thrown to end the run in an orderly way with `exit_status`: after a
// FatalExit message, and at the normal end.
struct RunEnd {
  int exit_status;
};

// The exit status of a run ended by a FatalExit message.
inline constexpr int kHandledFailureStatus = 0;

// Writes `message` at the console's position, ends the line, pauses
// 100 ms when `pause` is asked for, and ends the run with exit status
// kHandledFailureStatus.
// Nothing is closed, deleted or rolled back first.
[[noreturn]] void FatalExit(RunState& run, std::string_view message,
                            bool pause);

// The messages of FatalExit, exactly as the sysop sees them.
inline constexpr std::string_view kCantFindConfig =
    "ERROR: Cant find MASTER.CFG";
inline constexpr std::string_view kConfigIncorrect =
    "ERROR: MASTER.CFG is incorect please correct!";
inline constexpr std::string_view kCantFindSelection =
    "ERROR: Cant find MASTER.DAT";
inline constexpr std::string_view kAreaFileNotFound =
    "Error File Area file not found";

}  // namespace oqlst

#endif  // OQLST_RUN_FATAL_EXIT_H_
