#ifndef OQLST_HOST_CONFERENCE_TABLE_H_
#define OQLST_HOST_CONFERENCE_TABLE_H_

#include <cstdint>
#include <vector>

#include "config/tool_config.h"
#include "fileio/byte_file.h"
#include "fileio/file_status.h"
#include "fileio/text_reader.h"
#include "host/host_records.h"

namespace oqlst {

// A record of the conference file beside its line of MASTER.DAT.
struct ConferenceTableRow {
  uint64_t record = 0;    // MASTER.DAT's line record + 1 stands for it
  bool has_line = false;  // MASTER.DAT has that line
  bool selected = false;  // and the line selects it
  FieldRead name;         // its 13 name bytes, or why not
};

// The most records a table shows one by one.
inline constexpr uint64_t kConferenceTableRows = 1000;

// Every record of the conference file that a walk can read, selected or
// not, each with its line of MASTER.DAT: the lines are noted as they are
// read (by the walk, or by ReadSelectionLines), the names read after.
struct ConferenceTable {
  explicit ConferenceTable(uint64_t conference_file_size)
      : records(ReadableConferenceRecords(conference_file_size)) {}

  const uint64_t records;  // ReadableConferenceRecords
  // The lines of MASTER.DAT noted, at most `records`: fewer when it has
  // fewer, or when a read failed (`selection_read`, of line `lines + 1`).
  uint64_t lines = 0;
  FileStatus selection_read;
  uint64_t selected = 0;  // of all the records
  // Whether each of the first kConferenceTableRows lines selects.
  std::vector<bool> selects;
  // Filled by ReadConferenceNames: the first kConferenceTableRows records,
  // and of the records after them, how many MASTER.DAT selects.
  std::vector<ConferenceTableRow> rows;
  uint64_t more_selected = 0;
};

// Notes a line of MASTER.DAT as ReadSelectionLine read it (lines past the
// records, the end and everything after a failed read change nothing).
void NoteSelectionLine(ConferenceTable* table, const SelectionRead& read);
// Reads MASTER.DAT, open at its start, up to the line of the last record
// or its end, and notes each line.
void ReadSelectionLines(ConferenceTable* table, TextReader& selection);
// Reads the name of each row's record from `conferences`, the open
// conference file. Ends nothing and draws nothing.
void ReadConferenceNames(ConferenceTable* table, ByteFile& conferences);

}  // namespace oqlst

#endif  // OQLST_HOST_CONFERENCE_TABLE_H_
