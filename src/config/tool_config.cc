#include "config/tool_config.h"

#include <string_view>

#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {
namespace {

// Line 3 of MASTER.CFG names the host configuration file.
constexpr int kHostConfigLine = 3;
// The one selection line that selects its conference.
constexpr std::string_view kSelected = "1";

}  // namespace

void RequireToolConfig(RunState& run) {
  if (run.files->Exists(kToolConfigName)) return;
  Detail detail;
  detail.Text("no ").Text(kToolConfigName).Text(" in the home ");
  std::string_view home = run.home_directory.view();
  detail.Text(home.empty() ? "(the current directory)" : home);
  detail.Text(", the directory of the program file: ").Text(kHomeRule);
  FatalExit(run, kCantFindConfig, detail, /*pause=*/true);
}

ShortText ReadHostConfigPath(RunState& run) {
  run.text.Open(kToolConfigName);
  CheckOpened(run, kCantFindConfig, /*pause=*/true, [&](int error) {
    return Detail().HomeFile(run, kToolConfigName).Reason(error);
  });
  // Each line replaces the one before, so line 3 is what stays.
  ShortText line;
  for (int number = 1; number <= kHostConfigLine; ++number) {
    run.text.ReadLine(&line);
    CheckIo(*run.files, kPlaceReadHostConfigLine, number);
  }
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseConfigStage1);
  return line;
}

ShortText ReadArchiverPath(RunState& run) {
  run.text.Open(kToolConfigName);
  CheckIo(*run.files, kPlaceOpenConfigStage2);
  ShortText line;
  run.text.ReadLine(&line);
  CheckIo(*run.files, kPlaceReadArchiverLine);
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseConfigStage2);
  return line;
}

void OpenSelection(RunState& run) {
  run.text.Open(kSelectionName);
  CheckOpened(run, kCantFindSelection, /*pause=*/true, [&](int error) {
    return Detail().HomeFile(run, kSelectionName).Reason(error);
  });
}

bool NextSelection(RunState& run, uint64_t line, bool* at_end) {
  *at_end = run.text.AtEnd();
  CheckIo(*run.files, kPlaceSelectionAtEnd, static_cast<int64_t>(line));
  if (*at_end) return false;
  ShortText text;
  run.text.ReadLine(&text);
  CheckIo(*run.files, kPlaceReadSelectionLine, static_cast<int64_t>(line));
  return text.view() == kSelected;
}

void CloseSelection(RunState& run) {
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseSelection);
}

}  // namespace oqlst
