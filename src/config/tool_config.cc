#include "config/tool_config.h"

#include <string_view>

#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "run/fatal_exit.h"

namespace oqlst {
namespace {

// Line 3 of MASTER.CFG names the host configuration file.
constexpr int kHostConfigLine = 3;
// The one selection line that selects its conference.
constexpr std::string_view kSelected = "1";

}  // namespace

void ReadHostConfigPath(RunState& run) {
  run.text.Open(kToolConfigName);
  if (run.files->ExamineError() != 0) {
    FatalExit(run, kCantFindConfig, /*pause=*/true);
  }
  // Each line replaces the one before, so line 3 is what stays.
  for (run.loop_counter = 1; run.loop_counter <= kHostConfigLine;
       ++run.loop_counter) {
    run.text.ReadLine(&run.working_line);
    CheckIo(*run.files, kPlaceReadHostConfigLine);
  }
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseConfigStage1);
}

void ReadArchiverPath(RunState& run) {
  run.text.Open(kToolConfigName);
  CheckIo(*run.files, kPlaceOpenConfigStage2);
  run.text.ReadLine(&run.working_line);
  CheckIo(*run.files, kPlaceReadArchiverLine);
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseConfigStage2);
}

void OpenSelection(RunState& run) {
  run.text.Open(kSelectionName);
  if (run.files->ExamineError() != 0) {
    FatalExit(run, kCantFindSelection, /*pause=*/true);
  }
}

bool NextSelection(RunState& run, bool* at_end) {
  *at_end = run.text.AtEnd();
  CheckIo(*run.files, kPlaceSelectionAtEnd);
  if (*at_end) return false;
  run.text.ReadLine(&run.working_line);
  CheckIo(*run.files, kPlaceReadSelectionLine);
  return run.working_line.view() == kSelected;
}

void CloseSelection(RunState& run) {
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseSelection);
}

}  // namespace oqlst
