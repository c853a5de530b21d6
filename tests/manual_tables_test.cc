// The manual page's tables of place codes, error numbers and exit statuses
// against the program's own constants, row by row and both ways, so that
// neither can change without the other; the SYNOPSIS against the
// arguments the program takes; every form its tables of the drive
// table show, taken as they show it; and the README's table of each
// emulator's short names, made by each rule.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/drive_config.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fileio/ascii_text.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/drive_table.h"
#include "fileio/run_time_error.h"
#include "platform/error_numbers.h"
#include "platform/signals.h"
#include "run/arguments.h"
#include "run/lost_listings.h"
#include "run/place_table.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

using Row = std::vector<std::string>;

std::vector<std::string> ManualLines() {
  std::ifstream file(std::string(OQLST_SOURCE_DIR) + "/docs/OQLST.1");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A cell's text as the reader sees it: font changes dropped, the escapes
// the tables use turned into their characters, blanks made single.
std::string Plain(std::string_view cell) {
  std::string text;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      text += cell[i];
      continue;
    }
    char escape = cell[++i];
    if (escape == 'f') {
      if (i + 1 < cell.size() && cell[i + 1] == '(') i += 2;
      ++i;
    } else if (escape == '-') {
      text += '-';
    } else if (escape == 'e') {
      text += '\\';
    } else if (escape == '~') {
      text += ' ';
    } else if (escape != '&') {
      text += '\\';
      text += escape;
    }
  }
  std::string single;
  for (char c : text) {
    if (c == ' ' && (single.empty() || single.back() == ' ')) continue;
    single += c;
  }
  while (!single.empty() && single.back() == ' ') single.pop_back();
  return single;
}

// The rows of the first table in the section headed `section` (a
// subsection's heading macro is ".SS"), header row left out; text blocks
// (T{ ... T}) are joined into one cell. Fails the test when the section or
// its table is missing or a row is malformed.
std::vector<Row> TableRows(std::string_view section,
                           std::string_view macro = ".SH") {
  std::vector<std::string> lines = ManualLines();
  size_t i = 0;
  const std::string heading = std::string(macro) + " " + std::string(section);
  while (i < lines.size() && lines[i] != heading) ++i;
  EXPECT_LT(i, lines.size()) << "no section " << section;
  while (++i < lines.size() && lines[i] != ".TS") {
    if (lines[i].starts_with(".SH ") || lines[i].starts_with(".SS ")) {
      ADD_FAILURE() << "no table in section " << section;
      return {};
    }
  }
  // The options line, then the format lines up to the one ending in '.'.
  i += 2;
  while (i < lines.size() && !lines[i].ends_with(".")) ++i;
  ++i;
  std::vector<Row> rows;
  Row row;
  bool in_block = false;
  std::string block;
  for (; i < lines.size() && lines[i] != ".TE"; ++i) {
    std::string_view line = lines[i];
    if (in_block) {
      if (!line.starts_with("T}")) {
        if (!line.starts_with(".")) block += std::string(line) + " ";
        continue;
      }
      row.push_back(Plain(block));
      in_block = false;
      line.remove_prefix(2);
      if (line.starts_with("|")) line.remove_prefix(1);
      if (line.empty()) {
        rows.push_back(row);
        row.clear();
        continue;
      }
    } else if (line == "_" || line.starts_with(".")) {
      continue;
    }
    for (;;) {
      size_t bar = line.find('|');
      std::string_view cell = line.substr(0, bar);
      if (cell == "T{" && bar == std::string_view::npos) {
        in_block = true;
        block.clear();
        break;
      }
      row.push_back(Plain(cell));
      if (bar == std::string_view::npos) {
        rows.push_back(row);
        row.clear();
        break;
      }
      line.remove_prefix(bar + 1);
    }
  }
  EXPECT_LT(i, lines.size()) << "table of " << section << " does not end";
  EXPECT_FALSE(rows.empty()) << "empty table in " << section;
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// The error numbers that have words, as ReasonWords tells them.
std::map<int, std::string> NumbersWithWords() {
  std::map<int, std::string> numbers;
  for (int number = 0; number < 65536; ++number) {
    std::string_view words = ReasonWords(number);
    if (words != "unknown error") numbers[number] = std::string(words);
  }
  return numbers;
}

// "3 (not a directory, ...), 5, 15" gives 3, 5 and 15.
std::vector<int> NumbersOf(const std::string& cell) {
  std::string outside;
  int depth = 0;
  for (char c : cell) {
    if (c == '(') ++depth;
    if (depth == 0) outside += c;
    if (c == ')') --depth;
  }
  std::vector<int> numbers;
  std::stringstream items(outside);
  for (std::string item; std::getline(items, item, ',');) {
    numbers.push_back(std::stoi(item));
  }
  return numbers;
}

// The options ("--check") named in `text`, a line of the manual's source
// ("\\-\\-check") or of the usage.
void OptionsIn(std::string_view text, std::set<std::string>* options) {
  std::string plain = Plain(text);
  for (size_t at = plain.find("--"); at != std::string::npos;
       at = plain.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < plain.size() &&
           (std::islower(static_cast<unsigned char>(plain[end])) ||
            plain[end] == '-')) {
      ++end;
    }
    if (end > at + 2) options->insert(plain.substr(at, end - at));
  }
}

// The SYNOPSIS, the items of OPTIONS and the usage line of --help name the
// same options, and the program takes each of them alone and refuses a
// word that is none of them and two of them together.
TEST(ManualTablesTest, TheSynopsisNamesTheArgumentsTheProgramTakes) {
  std::vector<std::string> lines = ManualLines();
  std::set<std::string> synopsis;
  std::set<std::string> items;
  std::string section;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH ")) section = lines[i].substr(4);
    if (section == "SYNOPSIS") OptionsIn(lines[i], &synopsis);
    if (section == "OPTIONS" && lines[i] == ".TP" && i + 1 < lines.size()) {
      OptionsIn(lines[i + 1], &items);
    }
  }
  FakeFileSystem file_system;
  FakeProcess process(&file_system);
  const char* help[] = {"--help"};
  ASSERT_EQ(
      AnswerArguments(ArgumentRequest::kHelp, help, "/srv/bbs/OQLST", process),
      0);
  const std::string& usage = process.standard_output();
  std::set<std::string> usage_options;
  OptionsIn(usage.substr(0, usage.find('\n')), &usage_options);

  EXPECT_EQ(synopsis,
            (std::set<std::string>{"--check", "--help", "--version"}));
  EXPECT_EQ(items, synopsis);
  EXPECT_EQ(usage_options, synopsis);
  for (const std::string& option : synopsis) {
    const char* one[] = {option.c_str()};
    EXPECT_NE(ReadArguments(one), ArgumentRequest::kWrong) << option;
    const char* twice[] = {option.c_str(), option.c_str()};
    EXPECT_EQ(ReadArguments(twice), ArgumentRequest::kWrong) << option;
    std::string longer = option + "s";
    const char* other[] = {longer.c_str()};
    EXPECT_EQ(ReadArguments(other), ArgumentRequest::kWrong) << longer;
  }
  EXPECT_EQ(ReadArguments({}), ArgumentRequest::kRun);
}

TEST(ManualTablesTest, PlaceCodesAreTheProgramsOwn) {
  std::map<std::string, std::string> in_code;
  for (const Place& place : kAllPlaces) {
    char report[kReportSize];
    size_t size = FormatRunTimeErrorReport(kErrorFileNotFound, place, report);
    // "Runtime error 002 at SSSS:OOOO.\r\n"
    std::string code(report + 21, size - 21 - 3);
    EXPECT_TRUE(in_code.emplace(code, place.words).second)
        << "two places print " << code;
  }
  std::map<int, std::string> numbers = NumbersWithWords();
  std::set<std::string> in_manual;
  for (const Row& row : TableRows("PLACE CODES")) {
    ASSERT_EQ(row.size(), 3u) << row.front();
    const std::string& code = row[0];
    EXPECT_TRUE(in_manual.insert(code).second) << "two rows for " << code;
    EXPECT_TRUE(in_code.contains(code))
        << code << " is in the manual but no place of the program";
    for (int number : NumbersOf(row[2])) {
      EXPECT_TRUE(numbers.contains(number))
          << code << " names " << number << ", which has no words";
    }
  }
  for (const auto& [code, words] : in_code) {
    EXPECT_TRUE(in_manual.contains(code))
        << code << " (" << words << ") has no row in the manual";
  }
}

TEST(ManualTablesTest, ErrorNumbersAndWordsAreTheProgramsOwn) {
  std::map<int, std::string> in_code = NumbersWithWords();
  std::map<int, std::string> in_manual;
  for (const Row& row : TableRows("ERROR NUMBERS")) {
    ASSERT_EQ(row.size(), 3u) << row.front();
    int number = std::stoi(row[0]);
    EXPECT_EQ(std::to_string(number), row[0]);
    EXPECT_TRUE(in_manual.emplace(number, row[1]).second)
        << "two rows for " << number;
  }
  for (const auto& [number, words] : in_manual) {
    auto found = in_code.find(number);
    if (found == in_code.end()) {
      ADD_FAILURE() << number << " is in the manual but has no words";
    } else {
      EXPECT_EQ(words, found->second) << "the words of " << number;
    }
  }
  for (const auto& [number, words] : in_code) {
    EXPECT_TRUE(in_manual.contains(number))
        << number << " (" << words << ") has no row in the manual";
  }
}

// The manual says an error number is its own exit status: it must fit in
// one and be told apart from every other status.
TEST(ManualTablesTest, ExitStatusesAreTheProgramsOwn) {
  const std::set<int> fixed = {0, kHandledFailureStatus, kLostListingsStatus,
                               kUsageStatus, kBreakStatus};
  std::set<int> numeric;
  std::set<std::string> symbolic;
  for (const Row& row : TableRows("EXIT STATUS")) {
    ASSERT_EQ(row.size(), 2u) << row.front();
    const std::string& status = row[0];
    bool digits = !status.empty() &&
                  status.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
      EXPECT_TRUE(numeric.insert(std::stoi(status)).second) << status;
    } else {
      EXPECT_TRUE(symbolic.insert(status).second) << status;
    }
  }
  EXPECT_EQ(numeric, fixed);
  // The error numbers' own, and the other ending signals'.
  EXPECT_EQ(symbolic, (std::set<std::string>{"n", "128+n"}));
  for (const auto& [number, words] : NumbersWithWords()) {
    EXPECT_LT(number, 256) << number << " (" << words << ")";
    EXPECT_FALSE(fixed.contains(number & 0xFF))
        << number << " (" << words << ") ends with a status of its own";
  }
}

// What a drive table maps, to tell two apart.
std::string Mapped(const DriveTable& table) {
  std::string text;
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    const std::string* root = table.Root(drive);
    const std::string* overlay = table.Overlay(drive);
    text += root != nullptr ? *root : table.IsDiskImage(drive) ? "image" : "";
    text += "+" + (overlay != nullptr ? *overlay : "") + ";";
  }
  return text + std::to_string(table.current()) +
         (table.emulator() == DriveTable::Emulator::kDosemu2 ? "dosemu2" : "") +
         " codepage " + std::to_string(table.code_page());
}

// Every line of the tables of forms, in its form: taken, and changing the
// table, alone or after a line that mounts its drive (C:).
TEST(ManualTablesTest, EveryFormOfTheDriveTableIsTaken) {
  struct Table {
    const char* section;
    const char* macro;
    std::string before;  // the text each line follows
  };
  const Table tables[] = {
      {"MASTER.DRV", ".SH", ""},
      {"dosbox.conf as MASTER.DRV", ".SS", "[autoexec]\nmount z /z\n"},
  };
  for (const Table& table : tables) {
    size_t forms = 0;
    for (const Row& row : TableRows(table.section, table.macro)) {
      ASSERT_EQ(row.size(), 2u) << table.section;
      if (row[1] == "Ignored.") continue;
      ++forms;
      // An overlay adds no drive: it is taken only over a mounted one.
      const bool overlay = row[0].find("-t overlay") != std::string::npos;
      bool taken = false;
      for (std::string mounted : {"", "mount c /base\n"}) {
        DriveTable alone;
        ParseDriveTable(table.before + mounted, "/h", "/u", &alone);
        DriveTable with_line;
        DriveTableProblem problem = ParseDriveTable(
            table.before + mounted + row[0] + "\n", "/h", "/u", &with_line);
        taken = taken || (problem.kind == DriveTableProblem::kNone &&
                          Mapped(with_line) != Mapped(alone) &&
                          (!overlay || with_line.Overlay(2) != nullptr));
      }
      EXPECT_TRUE(taken) << table.section << ": " << row[0];
    }
    EXPECT_GE(forms, 4u) << table.section;
  }
}

// The README's table of names: under each rule, a Linux name alone in its
// directory is found by the first name in backquotes of its cell ("\xNN" a
// byte), or of the cell before for "the same"; where a cell has none, its
// own bytes in upper case find it only by the last resort.
TEST(ManualTablesTest, TheReadmeTableOfNamesIsEachRulesOwn) {
  std::ifstream file(std::string(OQLST_SOURCE_DIR) + "/README.md");
  const DriveTable::Emulator columns[] = {
      DriveTable::Emulator::kDosbox, DriveTable::Emulator::kDosboxStaging083,
      DriveTable::Emulator::kDosboxStaging, DriveTable::Emulator::kDosboxX,
      DriveTable::Emulator::kDosemu2};
  auto quoted = [](std::string_view cell) {
    const size_t open = cell.find('`');
    const size_t close = cell.find('`', open + 1);
    std::string bytes;
    if (open == std::string_view::npos || close == std::string_view::npos) {
      return bytes;
    }
    const std::string_view text = cell.substr(open + 1, close - open - 1);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.substr(i, 2) == "\\x" && i + 3 < text.size()) {
        bytes += static_cast<char>(
            std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
        i += 3;
      } else {
        bytes += text[i];
      }
    }
    return bytes;
  };
  bool in_table = false;
  int rows = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("| Linux name | DOSBox 0.74 |")) {
      in_table = true;
      continue;
    }
    if (!in_table || line.starts_with("|---")) continue;
    if (!line.starts_with("| `")) break;
    std::vector<std::string> cells;
    for (size_t at = 1; at < line.size();) {
      const size_t end = line.find(" |", at);
      if (end == std::string::npos) break;
      cells.push_back(line.substr(at + 1, end - at - 1));
      at = end + 2;
    }
    ASSERT_EQ(cells.size(), 6u) << line;
    const std::string linux_name = quoted(cells[0]);
    std::string expected;
    for (size_t column = 0; column < std::size(columns); ++column) {
      const std::string& cell = cells[column + 1];
      if (!cell.starts_with("the same")) expected = quoted(cell);
      FakeFileSystem fs;
      fs.AddFile("/c/d/" + linux_name, "listing");
      DosNameResolver resolver(&fs);
      DriveTable drives;
      drives.set_emulator(columns[column]);
      drives.Map('C', "/c");
      resolver.SetDrives(drives);
      Resolution found;
      if (expected.empty()) {
        std::string upper = linux_name;
        for (char& c : upper) c = UpperAscii(c);
        const int result = resolver.Resolve("C:\\D\\" + upper, &found);
        EXPECT_TRUE(result != 0 || found.last_resort)
            << linux_name << ": " << cell;
      } else {
        EXPECT_EQ(resolver.Resolve("C:\\D\\" + expected, &found), 0)
            << linux_name << ": " << cell;
        EXPECT_FALSE(found.last_resort) << linux_name << ": " << cell;
      }
    }
    ++rows;
  }
  EXPECT_EQ(rows, 4);
}

}  // namespace
}  // namespace oqlst
