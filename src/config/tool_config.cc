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

}  // namespace

void RequireToolConfig(FileLayer& files, Console& console,
                       const HomePath& home_path, std::string_view home_rule) {
  if (files.Exists(kToolConfigName)) return;
  Detail detail;
  detail.Text("no ").Text(kToolConfigName).Text(" in the home ");
  std::string_view home = home_path.view();
  detail.Text(home.empty() ? "(the current directory)" : home);
  if (home_rule == kHomeRule) {
    detail.Text(", the directory of the program file: ").Text(kHomeRule);
  } else {
    detail.Text(": ").Text(home_rule);
  }
  FatalExit(console, kCantFindConfig, detail, /*pause=*/true);
}

ShortText ReadHostConfigPath(TextReader& text, Console& console,
                             const HomePath& home) {
  CheckOpened(text.Open(kToolConfigName), console, kCantFindConfig,
              /*pause=*/true, [&](int error) {
                return Detail().HomeFile(home, kToolConfigName).Reason(error);
              });
  // Each line replaces the one before, so line 3 is what stays.
  ShortText line;
  for (int number = 1; number <= kHostConfigLine; ++number) {
    CheckIo(text.ReadLine(&line), kPlaceReadHostConfigLine, number);
  }
  CheckIo(text.Close(), kPlaceCloseConfigStage1);
  return line;
}

ShortText ReadArchiverPath(TextReader& text) {
  CheckIo(text.Open(kToolConfigName), kPlaceOpenConfigStage2);
  ShortText line;
  CheckIo(text.ReadLine(&line), kPlaceReadArchiverLine);
  CheckIo(text.Close(), kPlaceCloseConfigStage2);
  return line;
}

void OpenSelection(TextReader& text, Console& console, const HomePath& home) {
  CheckOpened(text.Open(kSelectionName), console, kCantFindSelection,
              /*pause=*/true, [&](int error) {
                return Detail().HomeFile(home, kSelectionName).Reason(error);
              });
}

bool NextSelection(TextReader& text, uint64_t line, bool* at_end) {
  CheckIo(text.AtEnd(at_end), kPlaceSelectionAtEnd, static_cast<int64_t>(line));
  if (*at_end) return false;
  ShortText selection;
  CheckIo(text.ReadLine(&selection), kPlaceReadSelectionLine,
          static_cast<int64_t>(line));
  return selection.view() == kSelected;
}

void CloseSelection(TextReader& text) {
  CheckIo(text.Close(), kPlaceCloseSelection);
}

}  // namespace oqlst
