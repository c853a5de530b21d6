#ifndef OQLST_ARCHIVE_ARCHIVE_STAGE_H_
#define OQLST_ARCHIVE_ARCHIVE_STAGE_H_

#include <string_view>

#include "console/console.h"
#include "fileio/file_layer.h"
#include "fileio/text_reader.h"
#include "platform/process.h"

namespace oqlst {

inline constexpr char kArchiverArguments[] = "MASTER.ZIP MASTER.LST -EX";

// Stage 2: runs the archiver named on line 1 of MASTER.CFG on the master
// list in the home directory and deletes the master list when it
// succeeded. Returns when the archiver succeeded, the normal end of the
// run; ends the run with "ERROR: Archiver failed, MASTER.LST kept" and the
// cause when not. `text` is the run's text file, closed; `lock_record` the
// run's line of the home's lock record (empty when it holds none), which
// names the archiver while it runs.
void RunArchiveStage(TextReader& text, FileLayer& files, Console& console,
                     Process& process, std::string_view lock_record);

}  // namespace oqlst

#endif  // OQLST_ARCHIVE_ARCHIVE_STAGE_H_
