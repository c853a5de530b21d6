#include "support/dosbox_name_table.h"

#include <stdlib.h>

#include <string>

namespace oqlst {

bool ParseDosboxNameTable(std::string_view text, DosboxNameTable* table,
                          std::string* error) {
  table->directories.clear();
  size_t line_number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    auto fail = [&](const char* reason) {
      *error = "line " + std::to_string(line_number) + ": " + reason;
      return false;
    };
    if (line.empty() || line[0] == '#') continue;
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank + 1 == line.size()) {
      return fail("a word and what it names are needed");
    }
    std::string_view word = line.substr(0, blank);
    std::string_view rest = line.substr(blank + 1);
    if (word == "dir") {
      table->directories.push_back({std::string(rest), {}, {}});
      continue;
    }
    if (table->directories.empty()) return fail("no dir line before it");
    DosboxNameTable::Directory& directory = table->directories.back();
    if (word == "entry") {
      directory.entries.emplace_back(rest);
    } else if (word == "open") {
      size_t second = rest.find(' ');
      if (second == 0 || second == std::string_view::npos ||
          second + 1 == rest.size()) {
        return fail("open needs a DOS name and what it found");
      }
      std::string_view found = rest.substr(second + 1);
      directory.opens.push_back({std::string(rest.substr(0, second)),
                                 found == "-" ? "" : std::string(found)});
    } else {
      return fail("not dir, entry or open");
    }
  }
  return true;
}

std::string FormatDosboxNameTable(const DosboxNameTable& table,
                                  std::string_view heading) {
  std::string text(heading);
  for (const DosboxNameTable::Directory& directory : table.directories) {
    text += "\ndir " + directory.name + "\n";
    for (const std::string& entry : directory.entries) {
      text += "entry " + entry + "\n";
    }
    for (const DosboxNameTable::Open& open : directory.opens) {
      text += "open " + open.dos_name + " " +
              (open.found.empty() ? "-" : open.found) + "\n";
    }
  }
  return text;
}

std::string DosboxNameTablePath() {
  // The probe may be run on another table, to record another emulator's.
  if (const char* other = getenv("OQLST_DOSBOX_NAME_TABLE")) return other;
  return std::string(OQLST_SOURCE_DIR) + "/tests/data/dosbox-0.74-names.txt";
}

}  // namespace oqlst
