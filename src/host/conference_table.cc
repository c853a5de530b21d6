/*
 * Pairs conference records with the selection lines that stand for them. Lines are noted first,
 * strictly in order, and the names are read afterwards into rows that use those notes.
 */
#include "host/conference_table.h"

namespace oqlst {

void NoteSelectionLine(ConferenceTable* table, const SelectionRead& read) {
  // Only the line right after the last one noted counts, so a line passed twice is not counted
  // twice.
  if (!table->selection_read || read.at_end || read.line != table->lines + 1 ||
      table->lines >= table->records) {
    return;
  }
  if (!read.status) {
    table->selection_read = read.status;
    return;
  }
  ++table->lines;
  if (read.selects) ++table->selected;
  if (table->selects.size() < kConferenceTableRows) {
    table->selects.push_back(read.selects);
  } else if (read.selects) {
    ++table->more_selected;
  }
}

void ReadSelectionLines(ConferenceTable* table, TextReader& selection) {
  for (uint64_t line = 1; line <= table->records; ++line) {
    const SelectionRead read = ReadSelectionLine(selection, line);
    NoteSelectionLine(table, read);
    if (!read.status || read.at_end) return;
  }
}

void ReadConferenceNames(ConferenceTable* table, ByteFile& conferences) {
  table->rows.clear();
  for (uint64_t record = 0;
       record < table->records && record < kConferenceTableRows; ++record) {
    ConferenceTableRow row;
    row.record = record;
    row.has_line = record < table->lines;
    // has_line is tested first because selects has entries only for lines that were noted.
    row.selected = row.has_line && table->selects[record];
    row.name.status = SeekConferenceName(conferences, record);
    if (row.name.status) row.name = ReadConferenceName(conferences);
    table->rows.push_back(std::move(row));
  }
}

}  // namespace oqlst
