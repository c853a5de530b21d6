#ifndef OQLST_TESTS_SUPPORT_DOSBOX_NAME_TABLE_H_
#define OQLST_TESTS_SUPPORT_DOSBOX_NAME_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "fileio/drive_table.h"

namespace oqlst {

// What the real DOSBox opened for DOS names in directories of a drive's root,
// each directory with its entries in the order the system listed them
// (DOSBox's names depend on it). The text, one item a line:
//   dir NAME               a directory of the root (its Linux name; DOS's in
//                          upper case)
//   entry LINUX-NAME       its next entry as listed (the rest of the line)
//   open DOS-NAME FOUND    a name of it opened, and the entry DOSBox opened
//                          (the rest of the line), "-" for none
// Lines starting with "#" and empty lines say nothing. A name's bytes stand
// as they are but for "\xNN", the byte of hex NN: each byte that is no part
// of a UTF-8 character, a control byte and a backslash are written so.
struct DosboxNameTable {
  struct Open {
    std::string dos_name;
    std::string found;  // empty for none
  };
  struct Directory {
    std::string name;
    std::vector<std::string> entries;
    std::vector<Open> opens;
  };
  std::vector<Directory> directories;
};

// Whether the emulator opened nothing in `directory` although one of its
// entries is, in upper case, a name it was asked to open: it could not
// read the directory at all (as one of DOSBox Staging's development
// snapshots cannot read one holding a name without a code page 437 form),
// so no rule is held to it.
bool EmulatorReadNothing(const DosboxNameTable::Directory& directory);

// The table of `text`; false with the line and the reason in *error.
bool ParseDosboxNameTable(std::string_view text, DosboxNameTable* table,
                          std::string* error);
// The text of `table`, after the comment lines of `heading`.
std::string FormatDosboxNameTable(const DosboxNameTable& table,
                                  std::string_view heading);

// The table the tests hold the resolver to, in tests/data: DOSBox 0.74's.
std::string DosboxNameTablePath();

// A table recorded under one emulator, and the rule that stands for it.
struct RecordedNameTable {
  const char* rule;  // as OQLST_DOSBOX_RULE names it: "dosbox", ...
  DriveTable::Emulator emulator;
  const char* file;  // in tests/data
};
// Every recorded table, DOSBox 0.74's first.
const std::vector<RecordedNameTable>& RecordedNameTables();
// The path of `table`'s file.
std::string RecordedNameTablePath(const RecordedNameTable& table);

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_DOSBOX_NAME_TABLE_H_
