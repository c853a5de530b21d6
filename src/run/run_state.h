#ifndef OQLST_RUN_RUN_STATE_H_
#define OQLST_RUN_RUN_STATE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "host/host_records.h"
#include "platform/process.h"
#include "runstate/home_directory.h"
#include "runstate/list_names.h"
#include "runstate/listing_tally.h"
#include "runstate/master_list_name.h"

namespace oqlst {

// The run's one state record: what lives for the whole run. The layers
// the stages work through, the home directory, every file the run keeps
// open, and the listings counted for the closing messages. What one step
// finds (a configuration line, a record's field, a loop's counter) is
// returned by that step and passed on, not kept here.
struct RunState {
  RunState(FileLayer* file_layer, Console* screen, Process* own_process,
           const HomePath& home = HomePath())
      : files(file_layer),
        console(screen),
        process(own_process),
        home_directory(home),
        master_list(file_layer),
        new_files_list(file_layer),
        conference_file(file_layer),
        area_file(file_layer, area_block, sizeof(area_block)),
        text(file_layer) {}

  FileLayer* files;
  Console* console;
  Process* process;

  // The program's own directory, the working directory of the run; set
  // when the record is built.
  HomePath home_directory;

  ByteFile master_list;
  // The new-files list, when MASTER.INI asks for one: its names (`file`
  // empty while there is none) and the file.
  ListNames new_files_names;
  ByteFile new_files_list;
  ByteFile conference_file;
  // The Linux file the conference file was opened as.
  std::string conference_file_path;
  uint8_t area_block[kAreaFileBlock];
  ByteFile area_file;
  // The run's only text file: MASTER.CFG, the host configuration file,
  // MASTER.DAT, MASTER.CFG again and the archiver test, in turn.
  TextReader text;

  // The listings of the walk, for the closing messages.
  ListingTally listings;
  // The run's line of the home's lock record, once the lock is taken;
  // empty before (see lock_record.h).
  ShortText lock_record;
  // When the run started, on the process's clock of milliseconds.
  int64_t start_milliseconds = 0;
};

}  // namespace oqlst

#endif  // OQLST_RUN_RUN_STATE_H_
