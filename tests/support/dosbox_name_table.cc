/*
 * Reads and writes the text form of recorded DOS name lookups and says where the recorded tables
 * lie. Parsing takes the text line by line, hangs each entry and open line on the latest dir line
 * and turns \xNN back into bytes; formatting goes the other way and escapes what could not stand
 * in a line. A separate check tells whether a recorded directory was readable to the emulator at
 * all. The list of recorded tables is in a fixed order, because the default path is that of its
 * first item.
 */
#include "support/dosbox_name_table.h"

#include <stdlib.h>

#include <string>

namespace oqlst {
namespace {

// The value of a hex digit in either case, so 'b' and 'B' are both 11. The -1 for other characters
// is what Unescape tests for.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of a name of the table; false for a "\x" without two hex
// digits.
bool Unescape(std::string_view text, std::string* bytes) {
  // Cleared first, as the caller may pass a used string. After a false it holds the bytes decoded
  // up to the bad place.
  bytes->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *bytes += text[i];
      continue;
    }
    // All four characters must be there: in "\x4" the index i + 3 is 3, equal to the size, and it
    // is refused. "\xE9" fits and gives 14 * 16 + 9 = 233.
    if (i + 3 >= text.size()) return false;
    if (text[i + 1] != 'x' || HexDigit(text[i + 2]) < 0 ||
        HexDigit(text[i + 3]) < 0) {
      return false;
    }
    *bytes +=
        static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
    // The loop's own step adds the fourth.
    i += 3;
  }
  return true;
}

// How long the UTF-8 character at the start of `text` is; 0 for none.
size_t CharacterLength(std::string_view text) {
  // The text must not be empty. Escape calls this only while bytes are left.
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  // 0x80 to 0xBF can only continue a character, and 0xC0 and 0xC1 could only begin an overlong
  // one, so none of them is a lead byte.
  const size_t length = lead < 0x80   ? 1
                        : lead < 0xC2 ? 0
                        : lead < 0xE0 ? 2
                        : lead < 0xF0 ? 3
                        : lead < 0xF5 ? 4
                                      : 0;
  // A character cut off by the end of the text is none. This also makes the reads of the bytes
  // after the lead below stay within the text.
  if (length == 0 || length > text.size()) return 0;
  // No overlong form, surrogate or point past U+10FFFF.
  if (length > 1) {
    const unsigned char second = static_cast<unsigned char>(text[1]);
    // After E0 a second byte below A0 would encode a point under U+0800, and after F0 one below 90
    // a point under U+10000, both of which have shorter forms.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
      return 0;
    }
  }
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// A byte that starts no whole character is escaped alone and the look begins again at the next
// one: C9 followed by "A" gives "\xC9A". The backslash is escaped too, as Unescape takes each one
// for the start of an escape, and so are line feeds, which would end the line.
std::string Escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const size_t length = CharacterLength(bytes.substr(i));
    if (length == 0 || byte < 0x20 || byte == 0x7F || byte == '\\') {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
      ++i;
      continue;
    }
    text.append(bytes.substr(i, length));
    i += length;
  }
  return text;
}

}  // namespace

// The table is emptied first. On failure it keeps what was read before the bad line, so a caller
// should use it only after a true; *error is set only on failure.
bool ParseDosboxNameTable(std::string_view text, DosboxNameTable* table,
                          std::string* error) {
  table->directories.clear();
  size_t line_number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its line feed; then the rest of the text is the line and nothing is
    // left.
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
    std::string name;
    if (word == "dir") {
      if (!Unescape(rest, &name)) return fail("a \\x without two hex digits");
      table->directories.push_back({name, {}, {}});
      continue;
    }
    // This check comes before back(), which needs a directory. The reference taken from it stays
    // good because no directory is added before the next line is read.
    if (table->directories.empty()) return fail("no dir line before it");
    DosboxNameTable::Directory& directory = table->directories.back();
    if (word == "entry") {
      if (!Unescape(rest, &name)) return fail("a \\x without two hex digits");
      directory.entries.push_back(name);
    } else if (word == "open") {
      // The DOS name ends at the first blank, so a blank within it must be written \x20. The found
      // name is the rest of the line and may have blanks as they are.
      size_t second = rest.find(' ');
      if (second == 0 || second == std::string_view::npos ||
          second + 1 == rest.size()) {
        return fail("open needs a DOS name and what it found");
      }
      std::string found;
      if (!Unescape(rest.substr(0, second), &name) ||
          !Unescape(rest.substr(second + 1), &found)) {
        return fail("a \\x without two hex digits");
      }
      directory.opens.push_back({name, found == "-" ? "" : found});
    } else {
      return fail("not dir, entry or open");
    }
  }
  return true;
}

// The heading is copied unchecked, so its lines must start with "#" to be parsed again. The line
// feed before each dir ends the heading's last line or leaves an empty line, which the parser
// passes over.
std::string FormatDosboxNameTable(const DosboxNameTable& table,
                                  std::string_view heading) {
  std::string text(heading);
  for (const DosboxNameTable::Directory& directory : table.directories) {
    text += "\ndir " + Escape(directory.name) + "\n";
    for (const std::string& entry : directory.entries) {
      text += "entry " + Escape(entry) + "\n";
    }
    for (const DosboxNameTable::Open& open : directory.opens) {
      text += "open " + Escape(open.dos_name) + " " +
              (open.found.empty() ? "-" : Escape(open.found)) + "\n";
    }
  }
  return text;
}

// One successful open settles it as readable. Otherwise a failed open counts only when the name
// equals an entry in upper case: "README.TXT" not found beside an entry "readme.txt" gives true,
// while a miss on "LONGNA~1.TXT" alone proves nothing and gives false.
bool EmulatorReadNothing(const DosboxNameTable::Directory& directory) {
  bool plain_asked = false;
  for (const DosboxNameTable::Open& open : directory.opens) {
    if (!open.found.empty()) return false;
    for (const std::string& entry : directory.entries) {
      std::string upper = entry;
      for (char& c : upper) {
        // Only a to z are changed, so other bytes must match as they are and the locale has no
        // say.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      plain_asked = plain_asked || upper == open.dos_name;
    }
  }
  return plain_asked;
}

std::string DosboxNameTablePath() {
  // This relies on the DOSBox 0.74 table being first in the list.
  return RecordedNameTablePath(RecordedNameTables().front());
}

const std::vector<RecordedNameTable>& RecordedNameTables() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<RecordedNameTable> tables = {
      {"dosbox", DriveTable::Emulator::kDosbox, "dosbox-0.74-names.txt"},
      {"dosbox-staging-0.83", DriveTable::Emulator::kDosboxStaging083,
       "dosbox-staging-0.83.0-RC1-names.txt"},
      {"dosbox-staging", DriveTable::Emulator::kDosboxStaging,
       "dosbox-staging-0.84.0-alpha-names.txt"},
      // With its long names off, as DOSBox-X starts.
      {"dosbox-x", DriveTable::Emulator::kDosboxX,
       "dosbox-x-2026.08.02-names.txt"},
  };
  return tables;
}

std::string RecordedNameTablePath(const RecordedNameTable& table) {
  // OQLST_SOURCE_DIR has to be defined by the build as the root of the source tree.
  return std::string(OQLST_SOURCE_DIR) + "/tests/data/" + table.file;
}

}  // namespace oqlst
