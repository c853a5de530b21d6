#ifndef OQLST_ARCHIVE_ARCHIVE_STAGE_H_
#define OQLST_ARCHIVE_ARCHIVE_STAGE_H_

#include <string_view>

#include "console/console.h"
#include "fileio/file_layer.h"
#include "fileio/text_reader.h"
#include "platform/process.h"
#include "runstate/list_names.h"

namespace oqlst {

// Stage 2: runs the archiver named on line 1 of MASTER.CFG on the master
// list in the home directory ("MASTER.ZIP MASTER.LST -EX") and deletes the
// master list when it exited 0; then, when `new_files` names the
// new-files list, the same archiver on that list ("NEWFILES.ZIP
// NEWFILES.LST -EX"), which is deleted in its turn. Returns when every
// archiver succeeded, the normal end of the run; ends the run with "ERROR:
// Archiver failed, MASTER.LST kept" (or the new-files list's name) and the
// cause at the first that did not, every list not archived kept and
// MASTER.ZIP as made. `text` is the run's text file, closed; `lock_record`
// the run's line of the home's lock record (empty when it holds none),
// which names each archiver while it runs.
void RunArchiveStage(TextReader& text, FileLayer& files, Console& console,
                     Process& process, std::string_view lock_record,
                     const ListNames* new_files = nullptr);

}  // namespace oqlst

#endif  // OQLST_ARCHIVE_ARCHIVE_STAGE_H_
