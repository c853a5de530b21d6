#ifndef OQLST_TESTS_SUPPORT_DOSBOX_NAME_TABLE_H_
#define OQLST_TESTS_SUPPORT_DOSBOX_NAME_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace oqlst {

// What the real DOSBox opened for DOS names in directories of a drive's root,
// each directory with its entries in the order the system listed them
// (DOSBox's names depend on it). The text, one item a line:
//   dir NAME               a directory of the root (its Linux name; DOS's in
//                          upper case)
//   entry LINUX-NAME       its next entry as listed (the rest of the line)
//   open DOS-NAME FOUND    a name of it opened, and the entry DOSBox opened
//                          (the rest of the line), "-" for none
// Lines starting with "#" and empty lines say nothing.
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

// The table of `text`; false with the line and the reason in *error.
bool ParseDosboxNameTable(std::string_view text, DosboxNameTable* table,
                          std::string* error);
// The text of `table`, after the comment lines of `heading`.
std::string FormatDosboxNameTable(const DosboxNameTable& table,
                                  std::string_view heading);

// The table the tests hold the resolver to, in tests/data; the one
// OQLST_DOSBOX_NAME_TABLE names when it is set (the probe records another
// emulator's table so).
std::string DosboxNameTablePath();

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_DOSBOX_NAME_TABLE_H_
