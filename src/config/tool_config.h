#ifndef OQLST_CONFIG_TOOL_CONFIG_H_
#define OQLST_CONFIG_TOOL_CONFIG_H_

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "fileio/file_layer.h"
#include "fileio/file_status.h"
#include "fileio/place.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {

inline constexpr char kToolConfigName[] = "MASTER.CFG";
inline constexpr char kSelectionName[] = "MASTER.DAT";
// MASTER.CFG's line 1 names the archiver, line 3 the host configuration
// file.
inline constexpr int kArchiverLine = 1;
inline constexpr int kHostConfigLine = 3;

// Whether a line of MASTER.DAT selects its conference: only a line of
// exactly "1" does.
inline bool Selects(std::string_view line) { return line == "1"; }

// Before anything is made in the home: when MASTER.CFG is not there at
// all, ends the run with "ERROR: Cant find MASTER.CFG" and a detail line
// that names the home and the home rule, so a program run outside its home
// leaves nothing behind. One that is there but cannot be read is left to
// ReadHostConfigPath. `home` is the run's home directory, the working one;
// `home_rule` the home rule's words (see HomeRuleWords): other words than
// kHomeRule's stand in place of "the directory of the program file".
void RequireToolConfig(FileLayer& files, Console& console, const HomePath& home,
                       std::string_view home_rule = kHomeRule);

// The readers below read through `text`, the run's text file, and end
// nothing: each returns what it read and what failed. The stage functions
// after them end the run on a failure.

// MASTER.CFG's lines 1 to `last_line` (at most kHostConfigLine), read up
// to the first read that fails; the file is left closed. A file of fewer
// lines gives empty lines past its end.
struct ToolConfigLines {
  FileStatus opened;  // nothing is read or closed after a failed open
  FileStatus read;    // the read that failed, of line `failed_line`
  int failed_line = 0;
  FileStatus closed;
  ShortText archiver;     // line 1
  ShortText host_config;  // line 3, when last_line is 3
};
ToolConfigLines ReadToolConfigLines(TextReader& text, int last_line);

// The next line of MASTER.DAT, line `line` (counted from 1): at the end of
// the file nothing is read; a failure of the test for the end or of the
// read is told with its place.
struct SelectionRead {
  uint64_t line = 0;
  FileStatus status;
  Place place = {};
  bool at_end = false;
  ShortText text;
  bool selects = false;  // Selects(text)
};
SelectionRead ReadSelectionLine(TextReader& text, uint64_t line);

// The detail line of MASTER.CFG or MASTER.DAT (`name`) not opened with
// `error`: "/srv/bbs/util/MASTER.DAT: no such file".
Detail HomeFileNotOpened(const HomePath& home, std::string_view name,
                         int error);

// Stage 1 start: line 3 of MASTER.CFG, the host configuration file's name
// (cut at 255 bytes). MASTER.CFG that cannot be opened ends the run with
// "ERROR: Cant find MASTER.CFG"; a failed read or close with the report. A
// file of fewer than three lines gives an empty line 3, which is returned
// as it is: it names no file, so LocateConferenceFile fails to open it and
// ends the run with "ERROR: MASTER.CFG is incorect please correct!".
ShortText ReadHostConfigPath(TextReader& text, Console& console,
                             const HomePath& home);
// Stage 2 start: line 1 of MASTER.CFG, the archiver (cut at 255 bytes);
// every failure ends the run with the run-time error report.
ShortText ReadArchiverPath(TextReader& text);

// Opens MASTER.DAT as the text file; one that cannot be opened ends the
// run with "ERROR: Cant find MASTER.DAT".
void OpenSelection(TextReader& text, Console& console, const HomePath& home);
void CloseSelection(TextReader& text);

}  // namespace oqlst

#endif  // OQLST_CONFIG_TOOL_CONFIG_H_
