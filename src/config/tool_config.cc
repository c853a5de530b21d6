/*
 * Checks for and reads MASTER.CFG, and steps through MASTER.DAT a line at a time.
 * ReadToolConfigLines and ReadSelectionLine hand failures back as values; the stage functions pass
 * theirs to CheckOpened and CheckIo. Both files go through the caller's TextReader, so MASTER.CFG
 * is opened and closed within one call, while MASTER.DAT stays open from OpenSelection through the
 * ReadSelectionLine calls to CloseSelection.
 */
#include "config/tool_config.h"

#include <string_view>

#include "config/config_places.h"
#include "fileio/run_time_error.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {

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

ToolConfigLines ReadToolConfigLines(TextReader& text, int last_line) {
  ToolConfigLines read;
  read.opened = text.Open(kToolConfigName);
  if (!read.opened) return read;
  // Each line replaces the one before, so the last one asked for stays.
  ShortText line;
  for (int number = 1; number <= last_line; ++number) {
    read.read = text.ReadLine(&line);
    if (!read.read) {
      read.failed_line = number;
      break;
    }
    if (number == kArchiverLine) read.archiver = line;
    if (number == kHostConfigLine) read.host_config = line;
  }
  // A failed read leaves only the loop, so the file is closed all the same; the close has its own
  // status and cannot hide the read's.
  read.closed = text.Close();
  return read;
}

SelectionRead ReadSelectionLine(TextReader& text, uint64_t line) {
  SelectionRead read;
  read.line = line;
  // The place is set ahead of each call, so a failed status already carries the step it belongs
  // to.
  read.place = kPlaceSelectionAtEnd;
  read.status = text.AtEnd(&read.at_end);
  if (!read.status || read.at_end) return read;
  read.place = kPlaceReadSelectionLine;
  read.status = text.ReadLine(&read.text);
  read.selects = read.status.ok() && Selects(read.text.view());
  return read;
}

Detail HomeFileNotOpened(const HomePath& home, std::string_view name,
                         int error) {
  return Detail().HomeFile(home, name).Reason(error);
}

ShortText ReadHostConfigPath(TextReader& text, Console& console,
                             const HomePath& home) {
  const ToolConfigLines read = ReadToolConfigLines(text, kHostConfigLine);
  CheckOpened(read.opened, console, kCantFindConfig,
              /*pause=*/true, [&](int error) {
                return HomeFileNotOpened(home, kToolConfigName, error);
              });
  // Checked in the order of the steps: after a failed open, `read` and `closed` hold only their
  // defaults and tell nothing.
  CheckIo(read.read, kPlaceReadHostConfigLine, read.failed_line);
  CheckIo(read.closed, kPlaceCloseConfigStage1);
  return read.host_config;
}

ShortText ReadArchiverPath(TextReader& text) {
  const ToolConfigLines read = ReadToolConfigLines(text, kArchiverLine);
  CheckIo(read.opened, kPlaceOpenConfigStage2);
  CheckIo(read.read, kPlaceReadArchiverLine);
  CheckIo(read.closed, kPlaceCloseConfigStage2);
  return read.archiver;
}

void OpenSelection(TextReader& text, Console& console, const HomePath& home) {
  CheckOpened(text.Open(kSelectionName), console, kCantFindSelection,
              /*pause=*/true, [&](int error) {
                return HomeFileNotOpened(home, kSelectionName, error);
              });
}

void CloseSelection(TextReader& text) {
  CheckIo(text.Close(), kPlaceCloseSelection);
}

}  // namespace oqlst
