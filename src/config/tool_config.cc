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
  if (int error = run.files->ExamineError(); error != 0) {
    FatalExit(run, kCantFindConfig,
              Detail().HomeFile(run, kToolConfigName).Reason(error),
              /*pause=*/true);
  }
  // Each line replaces the one before, so line 3 is what stays.
  for (run.loop_counter = 1; run.loop_counter <= kHostConfigLine;
       ++run.loop_counter) {
    run.text.ReadLine(&run.working_line);
    CheckIo(*run.files, kPlaceReadHostConfigLine, run.loop_counter);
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
  if (int error = run.files->ExamineError(); error != 0) {
    FatalExit(run, kCantFindSelection,
              Detail().HomeFile(run, kSelectionName).Reason(error),
              /*pause=*/true);
  }
}

bool NextSelection(RunState& run, bool* at_end) {
  *at_end = run.text.AtEnd();
  // Line k of MASTER.DAT stands for conference record k - 1.
  const int64_t line = static_cast<int64_t>(run.conference_index) + 1;
  CheckIo(*run.files, kPlaceSelectionAtEnd, line);
  if (*at_end) return false;
  run.text.ReadLine(&run.working_line);
  CheckIo(*run.files, kPlaceReadSelectionLine, line);
  return run.working_line.view() == kSelected;
}

void CloseSelection(RunState& run) {
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseSelection);
}

}  // namespace oqlst
