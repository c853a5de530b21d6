/*
 * Ends a run by showing its last message, then throwing RunEnd with status 0.
 */
#include "run/fatal_exit.h"

namespace oqlst {

void FatalExit(RunState& run, std::string_view message, bool pause) {
  run.console->WriteText(message);
  run.console->EndLine();
  if (pause) run.console->Pause(100);
  throw RunEnd{kHandledFailureStatus};
}

}  // namespace oqlst
