#ifndef OQLST_RUNSTATE_RUN_STATE_H_
#define OQLST_RUNSTATE_RUN_STATE_H_

#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "platform/process.h"
#include "runstate/home_directory.h"

namespace oqlst {

// The master list, created in the home directory at the start of the run.
inline constexpr char kMasterListName[] = "master.lst";

// An area file is read 512 records of 96 bytes at a time: most take one
// read and one that finds the end.
inline constexpr size_t kAreaFileBlock = 512 * 96;

// The run's one state record, alive for the whole run: every open file,
// the working line and the counters, and the layers the stages work
// through.
struct RunState {
  RunState(FileLayer* file_layer, Console* screen, Process* own_process)
      : files(file_layer),
        console(screen),
        process(own_process),
        master_list(file_layer),
        conference_file(file_layer),
        area_file(file_layer, area_block, sizeof(area_block)),
        text(file_layer) {}

  FileLayer* files;
  Console* console;
  Process* process;

  // The program's own directory, the working directory of the run.
  HomePath home_directory;
  // Reused for every configuration line, name and record field.
  ShortText working_line;

  ByteFile master_list;
  ByteFile conference_file;
  uint8_t area_block[kAreaFileBlock];
  ByteFile area_file;
  // The run's only text file: MASTER.CFG, the host configuration file,
  // MASTER.DAT, MASTER.CFG again and the archiver test, in turn.
  TextReader text;

  // Record indexes of the walk. They do not wrap: line k of MASTER.DAT
  // stands for conference record k - 1 however many lines there are, and
  // an area file is walked to its end however many records it has.
  uint64_t conference_index = 0;
  uint64_t area_index = 0;
  // The 13 name bytes of the conference being walked, as read.
  ShortText conference_name;
  // Listings added (" done.") and not opened ("ERROR!") so far, and the
  // first that was not opened: its name as stored and its error number.
  uint64_t listings_added = 0;
  uint64_t listings_failed = 0;
  ShortText first_failed_listing;
  int first_failed_error = 0;
  // When the run started, on the process's clock of milliseconds.
  int64_t start_milliseconds = 0;
  // Counts lines and field bytes in the fixed loops.
  uint8_t loop_counter = 0;
  // Every one-byte read stores here; a failed read leaves it as it was.
  uint8_t last_byte = 0;
};

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_RUN_STATE_H_
