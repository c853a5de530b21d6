#ifndef OQLST_CONFIG_TOOL_CONFIG_H_
#define OQLST_CONFIG_TOOL_CONFIG_H_

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "runstate/home_directory.h"

namespace oqlst {

inline constexpr char kToolConfigName[] = "MASTER.CFG";
inline constexpr char kSelectionName[] = "MASTER.DAT";
// The one selection line that selects its conference.
inline constexpr std::string_view kSelected = "1";

// Before anything is made in the home: when MASTER.CFG is not there at
// all, ends the run with "ERROR: Cant find MASTER.CFG" and a detail line
// that names the home and the home rule, so a program run outside its home
// leaves nothing behind. One that is there but cannot be read is left to
// ReadHostConfigPath. `home` is the run's home directory, the working one;
// `home_rule` the home rule's words (see HomeRuleWords): other words than
// kHomeRule's stand in place of "the directory of the program file".
void RequireToolConfig(FileLayer& files, Console& console, const HomePath& home,
                       std::string_view home_rule = kHomeRule);
// The readers below read through `text`, the run's text file, which each
// leaves closed (the selection file open once opened).
//
// Stage 1 start: reads line 3 of MASTER.CFG, the host configuration
// file's name, and returns it (cut at 255 bytes). MASTER.CFG that cannot be
// opened ends the run with "ERROR: Cant find MASTER.CFG"; a file of fewer
// than three lines gives an empty line 3, which is returned as it is: it
// names no file, so LocateConferenceFile fails to open it and ends the run
// with "ERROR: MASTER.CFG is incorect please correct!".
ShortText ReadHostConfigPath(TextReader& text, Console& console,
                             const HomePath& home);
// Stage 2 start: reads line 1 of MASTER.CFG, the archiver, and returns it
// (cut at 255 bytes); every failure ends the run with the run-time error
// report.
ShortText ReadArchiverPath(TextReader& text);

// Opens MASTER.DAT as the text file; one that cannot be opened ends the
// run with "ERROR: Cant find MASTER.DAT".
void OpenSelection(TextReader& text, Console& console, const HomePath& home);
// Reads the next selection line, line `line` of MASTER.DAT (counted from
// 1), and tells whether it selects its conference (the line is exactly
// "1"). False, reading nothing, when the selection file is at its end;
// *at_end is then true.
bool NextSelection(TextReader& text, uint64_t line, bool* at_end);
void CloseSelection(TextReader& text);

}  // namespace oqlst

#endif  // OQLST_CONFIG_TOOL_CONFIG_H_
