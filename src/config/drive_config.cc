#include "config/drive_config.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/ascii_text.h"
#include "fileio/dosemu2_short_name.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

constexpr char kCtrlZ = 26;
// More than any drive table needs; a bigger file is not read on.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "C:", either case.
bool IsDriveWord(std::string_view word) {
  return word.size() == 2 && word[1] == ':' &&
         DriveTable::DriveIndex(word[0]) >= 0;
}

// The words of a line; a word in double quotes may hold blanks. False for a
// quote that is not closed.
bool SplitWords(std::string_view line, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    std::string word;
    while (i < line.size() && !IsBlank(line[i])) {
      if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        word.append(line.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        word += line[i++];
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

// Where the directories of a table start: the home directory for a
// relative one, the user's home for "~", the password database for
// "~NAME".
struct Homes {
  std::string_view home;
  std::string_view user_home;
  const UserHomeLookup& home_of_user;
};

// `home` and `rest` ("" or starting with "/") joined into *path, with one
// "/" between them.
void AppendBelow(std::string* path, std::string_view home,
                 std::string_view rest) {
  *path = home;
  while (!rest.empty() && path->size() > 1 && path->back() == '/') {
    path->pop_back();
  }
  *path += rest;
}

// The directory as the table keeps it: absolute, without a "/" at its end,
// into *path. "~" and "~NAME" at its start are resolved as DOSBox resolves
// them; false, with the name in *unknown_user, for a NAME the system does
// not know.
bool DirectoryPath(std::string_view directory, const Homes& homes,
                   std::string* path, std::string* unknown_user) {
  path->clear();
  if ((directory == "~" || directory.starts_with("~/")) &&
      !homes.user_home.empty()) {
    AppendBelow(path, homes.user_home, directory.substr(1));
  } else if (directory.starts_with('~') && directory.size() > 1 &&
             directory[1] != '/') {
    const size_t end = std::min(directory.find('/'), directory.size());
    const std::string_view user = directory.substr(1, end - 1);
    std::string user_home;
    if (!homes.home_of_user || !homes.home_of_user(user, &user_home)) {
      unknown_user->assign(user);
      return false;
    }
    AppendBelow(path, user_home, directory.substr(end));
  } else {
    *path = directory;
  }
  if (!path->starts_with('/')) {
    std::string joined(homes.home);
    if (!joined.ends_with('/')) joined += '/';
    *path = joined + *path;
  }
  while (path->size() > 1 && path->back() == '/') path->pop_back();
  return true;
}

// What a DOSBox mount command maps.
struct Mount {
  char letter = 0;
  std::string directory;
  // "-t overlay": the directory is laid over the drive's own.
  bool overlay = false;
};

// The mount of a DOSBox mount command's words after "mount", as DOSBox
// takes them: the first word that is no option is the drive, the second
// the directory, and any further ones are passed over (a "#" and a comment
// after the directory among them). False when they are no mapping of one
// directory.
bool ParseMount(const std::vector<std::string>& words, Mount* mount) {
  // Options that take a value; every other option stands alone.
  static constexpr std::string_view kWithValue[] = {"-t", "-label", "-size",
                                                    "-freesize", "-usecd"};
  bool have_letter = false;
  bool have_directory = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() > 1 && word[0] == '-') {
      // "-u" unmounts: no mapping.
      if (EqualsIgnoringAsciiCase(word, "-u")) return false;
      for (std::string_view option : kWithValue) {
        if (EqualsIgnoringAsciiCase(word, option)) {
          // DOSBox compares the type as it is written.
          if (option == "-t" && i + 1 < words.size()) {
            mount->overlay = words[i + 1] == "overlay";
          }
          ++i;
          break;
        }
      }
      continue;
    }
    if (!have_letter) {
      if (!(word.size() == 1 || IsDriveWord(word)) ||
          DriveTable::DriveIndex(word[0]) < 0) {
        return false;
      }
      mount->letter = word[0];
      have_letter = true;
    } else if (!have_directory) {
      if (word.empty()) return false;
      mount->directory = word;
      have_directory = true;
    }
  }
  return have_letter && have_directory;
}

// The first word after the command that is no option, skipping the values
// of the options that take one; empty when there is none.
std::string FirstOperand(const std::vector<std::string>& words) {
  static constexpr std::string_view kWithValue[] = {
      "-t", "-label", "-size", "-freesize", "-usecd", "-fs", "-ide"};
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() > 1 && word[0] == '-') {
      for (std::string_view option : kWithValue) {
        if (EqualsIgnoringAsciiCase(word, option)) {
          ++i;
          break;
        }
      }
      continue;
    }
    return word;
  }
  return std::string();
}

bool HasUnmountOption(const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    if (EqualsIgnoringAsciiCase(words[i], "-u")) return true;
  }
  return false;
}

// "C" or "C:", either case.
bool IsLetterWord(std::string_view word) {
  return (word.size() == 1 && DriveTable::DriveIndex(word[0]) >= 0) ||
         IsDriveWord(word);
}

DriveTableProblem Problem(DriveTableProblem::Kind kind, int line,
                          char letter = 0, std::string user = {}) {
  DriveTableProblem problem;
  problem.kind = kind;
  problem.line = line;
  problem.letter = letter;
  problem.user = std::move(user);
  return problem;
}

// Cuts `text` into lines as the other text files are: a line ends at CR LF,
// LF or CR, a Ctrl-Z ends the text.
std::vector<std::string_view> SplitLines(std::string_view text) {
  size_t end_of_text = text.find(kCtrlZ);
  if (end_of_text != std::string_view::npos) text = text.substr(0, end_of_text);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' &&
        next < text.size() && text[next] == '\n') {
      ++next;
    }
    text.remove_prefix(next);
  }
  return lines;
}

// True when the first line that is not empty and no comment opens a
// section ("[sdl]"): the text is an emulator's configuration.
bool IsConfiguration(const std::vector<std::string_view>& lines) {
  for (std::string_view raw : lines) {
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    return line[0] == '[';
  }
  return false;
}

// The emulator of an "emulator" line's name, either case: false for a name
// that is none of them.
bool EmulatorOfName(std::string_view name, DriveTable::Emulator* emulator) {
  static constexpr struct {
    std::string_view name;
    DriveTable::Emulator emulator;
  } kNames[] = {
      {"dosbox", DriveTable::Emulator::kDosbox},
      {"dosbox-staging", DriveTable::Emulator::kDosboxStaging},
      {"dosbox-x", DriveTable::Emulator::kDosboxX},
      {"dosemu2", DriveTable::Emulator::kDosemu2},
  };
  for (const auto& entry : kNames) {
    if (EqualsIgnoringAsciiCase(name, entry.name)) {
      *emulator = entry.emulator;
      return true;
    }
  }
  return false;
}

// The first word of `text` and, in *rest, what follows it, trimmed.
std::string_view FirstWord(std::string_view text, std::string_view* rest) {
  const size_t end = std::min(text.find_first_of(" \t"), text.size());
  *rest = Trim(text.substr(end));
  return text.substr(0, end);
}

// The first line DOSBox, DOSBox Staging and DOSBox-X write into their
// configuration: the emulator's name and its version follow.
constexpr std::string_view kConfigurationHeader =
    "# This is the configuration file for ";

// True, with what follows in *rest, when `text` is `name` and its end, a
// blank or the header's closing dot.
bool StartsWithName(std::string_view text, std::string_view name,
                    std::string_view* rest) {
  if (!text.starts_with(name)) return false;
  text.remove_prefix(name.size());
  if (!text.empty() && text != "." && text[0] != ' ') return false;
  *rest = Trim(text);
  return true;
}

// The version "0.83.0" of "(0.83.0)." or "0.74-3.", as the check may show
// it: at most 40 bytes, any but printable ASCII as '?'.
std::string HeaderVersion(std::string_view text) {
  if (text.ends_with('.')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  std::string version(Trim(text).substr(0, 40));
  for (char& c : version) {
    if (c < ' ' || c > '~') c = '?';
  }
  return version;
}

// True for a version before 0.84 ("0.83.0", "0.82.2"); a version that does
// not start with two numbers is none.
bool BeforeStaging084(std::string_view version) {
  auto number = [&version](int* value) {
    size_t digits = 0;
    *value = 0;
    while (digits < version.size() && digits < 6 && version[digits] >= '0' &&
           version[digits] <= '9') {
      *value = *value * 10 + (version[digits++] - '0');
    }
    version.remove_prefix(digits);
    return digits > 0;
  };
  int major = 0;
  int minor = 0;
  if (!number(&major) || !version.starts_with('.')) return false;
  version.remove_prefix(1);
  return number(&minor) && major == 0 && minor < 84;
}

// What a configuration's first comment line names: the emulator and
// version as it words them, and the rule that follows (DOSBox 0.74's for a
// line it does not know). False for a line that is no emulator's header.
bool ReadHeader(std::string_view line, DriveTable::Emulator* emulator,
                DriveTable::EmulatorSource* source) {
  if (!line.starts_with(kConfigurationHeader)) return false;
  const std::string_view named = line.substr(kConfigurationHeader.size());
  std::string_view rest;
  if (StartsWithName(named, "DOSBox Staging", &rest)) {
    source->named = "DOSBox Staging";
    source->version = HeaderVersion(rest);
    *emulator = BeforeStaging084(source->version)
                    ? DriveTable::Emulator::kDosboxStaging083
                    : DriveTable::Emulator::kDosboxStaging;
  } else if (StartsWithName(named, "DOSBox-X", &rest)) {
    source->named = "DOSBox-X";
    source->version = HeaderVersion(rest);
    *emulator = DriveTable::Emulator::kDosboxX;
  } else if (StartsWithName(named, "DOSBox", &rest) && !rest.empty() &&
             rest[0] >= '0' && rest[0] <= '9') {
    source->named = "DOSBox";
    source->version = HeaderVersion(rest);
    *emulator = DriveTable::Emulator::kDosbox;
  } else {
    return false;
  }
  return true;
}

// The comment that names the emulator of a configuration, whatever its
// first line says.
constexpr std::string_view kOqlstWord = "oqlst:";

// The emulator of a configuration: its "# oqlst: emulator NAME" comment,
// else its first comment line, else DOSBox 0.74. A second such comment, or
// one that names no emulator OQLST knows, is a problem of its line.
DriveTableProblem ReadConfigurationEmulator(
    const std::vector<std::string_view>& lines, DriveTable* table) {
  DriveTable::Emulator emulator = DriveTable::Emulator::kDosbox;
  DriveTable::EmulatorSource source;
  bool header_seen = false;
  int number = 0;
  for (std::string_view raw : lines) {
    ++number;
    std::string_view line = Trim(raw);
    if (!line.starts_with('#')) continue;
    if (!header_seen) {
      header_seen = true;
      DriveTable::EmulatorSource header;
      if (source.from == DriveTable::EmulatorSource::kNothing &&
          ReadHeader(line, &emulator, &header)) {
        source = std::move(header);
        source.from = DriveTable::EmulatorSource::kFirstLine;
        source.line = number;
      }
    }
    std::string_view rest;
    if (!EqualsIgnoringAsciiCase(FirstWord(Trim(line.substr(1)), &rest),
                                 kOqlstWord)) {
      continue;
    }
    std::string_view name;
    if (!EqualsIgnoringAsciiCase(FirstWord(rest, &name), "emulator")) {
      return Problem(DriveTableProblem::kBadOqlstComment, number);
    }
    if (source.from == DriveTable::EmulatorSource::kComment) {
      return Problem(DriveTableProblem::kEmulatorAgain, number);
    }
    if (!EmulatorOfName(name, &emulator)) {
      return Problem(DriveTableProblem::kUnknownEmulator, number);
    }
    source = DriveTable::EmulatorSource();
    source.from = DriveTable::EmulatorSource::kComment;
    source.line = number;
  }
  table->set_emulator(emulator, std::move(source));
  return DriveTableProblem();
}

// DOSBox-X's settings that change its short names, as it reads them from
// its configuration: "lfn" and "ver" of [dos], the code page after the
// comma of [config]'s "country".
struct DosboxXSettings {
  std::string lfn = "auto";
  std::string ver;
  std::string country;
};

// The key and value of a "key = value" line; false for another line.
bool ReadSetting(std::string_view line, std::string_view* key,
                 std::string_view* value) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  *key = Trim(line.substr(0, equals));
  *value = Trim(line.substr(equals + 1));
  return true;
}

// The leading number of `text` ("7" of "7.10"); -1 for none.
int LeadingNumber(std::string_view text) {
  int value = -1;
  for (size_t i = 0; i < text.size() && i < 6; ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
  }
  return value;
}

// The long names and code page DOSBox-X's settings give it, into *table,
// with a note of each value DOSBox-X does not know.
void ApplyDosboxXSettings(const DosboxXSettings& settings, DriveTable* table,
                          std::string* note) {
  auto noted = [note](const std::string& words) {
    if (!note->empty()) *note += "; ";
    *note += words;
  };
  const std::string lfn = LowerAsciiText(settings.lfn);
  bool long_names = false;
  if (lfn == "true" || lfn == "1") {
    long_names = true;
  } else if (lfn != "false" && lfn != "0") {
    if (lfn != "auto" && lfn != "autostart") {
      noted("[dos] lfn=" + settings.lfn +
            " is no value DOSBox-X knows: it takes it as auto");
    }
    // Long names with a reported DOS version of 7 or more.
    long_names = LeadingNumber(settings.ver) >= 7;
  }
  table->set_long_names(long_names);
  const size_t comma = settings.country.find(',');
  if (comma == std::string::npos) return;
  const std::string page(
      Trim(std::string_view(settings.country).substr(comma + 1)));
  const int number = LeadingNumber(page);
  if (number >= 0 && std::to_string(number) == page &&
      FindCodePage(number) != nullptr) {
    table->set_code_page(number);
    return;
  }
  noted("[config] country=" + settings.country +
        " names a code page OQLST does not know: names are made in code "
        "page 437, as DOSBox-X makes them without one");
}

// The table in a DOSBox configuration: its [autoexec] section, where the
// mount and imgmount commands and the drive switch count.
DriveTableProblem ParseConfiguration(const std::vector<std::string_view>& lines,
                                     const Homes& homes, DriveTable* table) {
  if (DriveTableProblem problem = ReadConfigurationEmulator(lines, table);
      problem.kind != DriveTableProblem::kNone) {
    return problem;
  }
  bool in_autoexec = false;
  std::string section;
  DosboxXSettings settings;
  int autoexec_line = 0;
  int number = 0;
  for (std::string_view raw : lines) {
    ++number;
    std::string_view line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      // As DOSBox reads a header: what follows the "]" does not count, a
      // line without one is passed over.
      size_t close = line.find(']');
      if (close != std::string_view::npos) {
        section = LowerAsciiText(line.substr(1, close - 1));
        in_autoexec = section == "autoexec";
        if (in_autoexec && autoexec_line == 0) autoexec_line = number;
      }
      continue;
    }
    if (!in_autoexec) {
      std::string_view key;
      std::string_view value;
      if (line[0] != '#' && ReadSetting(line, &key, &value)) {
        if (section == "dos" && EqualsIgnoringAsciiCase(key, "lfn")) {
          settings.lfn = value;
        } else if (section == "dos" && EqualsIgnoringAsciiCase(key, "ver")) {
          settings.ver = value;
        } else if (section == "config" &&
                   EqualsIgnoringAsciiCase(key, "country")) {
          settings.country = value;
        }
      }
      continue;
    }
    if (line[0] == '@') line = Trim(line.substr(1));
    if (IsDriveWord(line)) {
      table->SetCurrent(line[0]);
      continue;
    }
    std::string_view first = line.substr(0, line.find_first_of(" \t"));
    const bool mount = EqualsIgnoringAsciiCase(first, "mount");
    const bool image = EqualsIgnoringAsciiCase(first, "imgmount");
    if (!mount && !image) continue;
    std::vector<std::string> words;
    // A line DOSBox cannot take maps nothing there either.
    if (line.find('\0') != std::string_view::npos ||
        !SplitWords(line, &words)) {
      continue;
    }
    char letter = 0;
    bool mapped = true;
    if (HasUnmountOption(words)) {
      std::string operand = FirstOperand(words);
      if (IsLetterWord(operand)) table->Unmap(operand[0]);
      continue;
    }
    if (image) {
      std::string operand = FirstOperand(words);
      if (!IsLetterWord(operand)) continue;  // a disk by number, or nothing
      letter = operand[0];
      mapped = table->MapDiskImage(letter);
    } else {
      Mount parsed;
      if (!ParseMount(words, &parsed)) continue;
      std::string path;
      std::string user;
      if (!DirectoryPath(parsed.directory, homes, &path, &user)) {
        return Problem(DriveTableProblem::kUnknownUser, number, 0, user);
      }
      letter = parsed.letter;
      if (parsed.overlay) {
        // An overlay of a drive that has no directory of its own, or of
        // its own directory, is refused and changes nothing.
        table->SetOverlay(letter, path);
        continue;
      }
      mapped = table->Map(letter, path);
    }
    if (!mapped)
      return Problem(DriveTableProblem::kMappedAgain, number,
                     UpperAscii(letter));
  }
  if (table->emulator() == DriveTable::Emulator::kDosboxX) {
    DriveTable::EmulatorSource source = table->emulator_source();
    ApplyDosboxXSettings(settings, table, &source.settings_note);
    table->set_emulator(table->emulator(), std::move(source));
  }
  if (!table->MapsADirectory()) {
    return Problem(DriveTableProblem::kNoDrive, autoexec_line, 0);
  }
  return DriveTableProblem();
}

}  // namespace

DriveTableProblem ParseDriveTable(std::string_view text, std::string_view home,
                                  std::string_view user_home, DriveTable* table,
                                  const UserHomeLookup& home_of_user) {
  // A UTF-8 byte-order mark, as some editors write it, is no text.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  const Homes homes{home, user_home, home_of_user};
  const std::vector<std::string_view> lines = SplitLines(text);
  if (IsConfiguration(lines)) return ParseConfiguration(lines, homes, table);
  bool emulator_named = false;
  bool code_page_named = false;
  int number = 0;
  for (std::string_view raw : lines) {
    ++number;
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '@') line = Trim(line.substr(1));
    std::string_view first = line.substr(0, line.find_first_of(" \t"));
    if (EqualsIgnoringAsciiCase(first, "rem")) continue;

    DriveTableProblem problem =
        Problem(DriveTableProblem::kNotAMapping, number);
    if (line.find('\0') != std::string_view::npos) return problem;
    if (EqualsIgnoringAsciiCase(first, "emulator")) {
      std::string_view name = Trim(line.substr(first.size()));
      DriveTable::Emulator emulator;
      if (!EmulatorOfName(name, &emulator)) {
        return Problem(DriveTableProblem::kUnknownEmulator, number, 0);
      }
      if (emulator_named)
        return Problem(DriveTableProblem::kEmulatorAgain, number, 0);
      emulator_named = true;
      DriveTable::EmulatorSource source;
      source.from = DriveTable::EmulatorSource::kEmulatorLine;
      source.line = number;
      table->set_emulator(emulator, std::move(source));
      continue;
    }
    if (EqualsIgnoringAsciiCase(first, "codepage")) {
      const std::string_view page = Trim(line.substr(first.size()));
      int number_of_page = 0;
      for (int known : kDosemu2CodePages) {
        if (page == std::to_string(known)) number_of_page = known;
      }
      if (number_of_page == 0) {
        return Problem(DriveTableProblem::kUnknownCodePage, number, 0);
      }
      if (code_page_named) {
        return Problem(DriveTableProblem::kCodePageAgain, number, 0);
      }
      code_page_named = true;
      table->set_code_page(number_of_page);
      continue;
    }
    Mount mount;
    if (IsDriveWord(line)) {
      table->SetCurrent(line[0]);
      continue;
    }
    if (IsDriveWord(first) && first.size() < line.size()) {
      mount.letter = line[0];
      std::string_view rest = Trim(line.substr(2));
      if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        rest = rest.substr(1, rest.size() - 2);
      } else if (rest.find('"') != std::string_view::npos) {
        // A quote that is not closed, or quotes round part of the
        // directory only, as a mount line refuses them too.
        return problem;
      }
      mount.directory = rest;
    } else if (EqualsIgnoringAsciiCase(first, "mount")) {
      std::vector<std::string> words;
      if (!SplitWords(line, &words) || !ParseMount(words, &mount)) {
        return problem;
      }
    } else {
      return problem;
    }
    if (mount.directory.empty()) return problem;
    std::string path;
    std::string user;
    if (!DirectoryPath(mount.directory, homes, &path, &user)) {
      return Problem(DriveTableProblem::kUnknownUser, number, 0, user);
    }
    if (mount.overlay) {
      if (!table->SetOverlay(mount.letter, path)) {
        return Problem(DriveTableProblem::kOverlayWithoutBase, number,
                       UpperAscii(mount.letter));
      }
      continue;
    }
    if (!table->Map(mount.letter, path)) {
      return Problem(DriveTableProblem::kMappedAgain, number,
                     UpperAscii(mount.letter));
    }
  }
  return DriveTableProblem();
}

DriveTableProblem ParseDriveTable(std::string_view text, std::string_view home,
                                  FileLayer& files, DriveTable* table) {
  return ParseDriveTable(
      text, home, files.UserHomeDirectory(), table,
      [&files](std::string_view user, std::string* user_home) {
        return files.HomeOfUser(user, user_home);
      });
}

DriveTableText ReadDriveTableText(FileLayer& files) {
  return ReadWholeFile(files, kDriveTableName, kMaxDriveTableSize);
}

std::string DriveTableMessage(const DriveTableProblem& problem) {
  if (problem.kind == DriveTableProblem::kNoDrive) {
    return std::string(kDriveTableMapsNoDrive);
  }
  std::string message(kDriveTableLine);
  message += std::to_string(problem.line);
  switch (problem.kind) {
    case DriveTableProblem::kMappedAgain:
      message += kDriveMappedAgain;
      message += problem.letter;
      message += kDriveMappedAgainEnd;
      break;
    case DriveTableProblem::kEmulatorAgain:
      message += kEmulatorNamedAgain;
      break;
    default:
      message += kNotADriveMapping;
      break;
  }
  return message;
}

std::string DriveTableReason(const DriveTableProblem& problem) {
  switch (problem.kind) {
    case DriveTableProblem::kUnknownEmulator:
      return "\"emulator\" takes dosbox, dosbox-staging, dosbox-x or dosemu2";
    case DriveTableProblem::kUnknownCodePage:
      return "\"codepage\" takes 437, 850, 852, 858 or 866";
    case DriveTableProblem::kCodePageAgain:
      return "the code page is named on an earlier line; \"codepage\" "
             "takes one of 437, 850, 852, 858 or 866";
    case DriveTableProblem::kBadOqlstComment:
      return "\"# oqlst:\" takes \"emulator NAME\"";
    case DriveTableProblem::kUnknownUser:
      return "no user \"" + problem.user + "\" is known for \"~" +
             problem.user + "\"";
    case DriveTableProblem::kOverlayWithoutBase:
      return std::string("\"-t overlay\" needs drive ") + problem.letter +
             ": mapped to another directory on an earlier line";
    default:
      return std::string();
  }
}

std::string DriveTableDetail(const DriveTableProblem& problem) {
  if (problem.kind == DriveTableProblem::kNoDrive) {
    return problem.line == 0 ? ": it is a DOSBox configuration without an "
                               "[autoexec] section"
                             : ": its [autoexec] section mounts no directory";
  }
  std::string detail = " line " + std::to_string(problem.line);
  switch (problem.kind) {
    case DriveTableProblem::kMappedAgain:
      detail += ": drive ";
      detail += problem.letter;
      detail += ": is mapped on an earlier line";
      break;
    case DriveTableProblem::kEmulatorAgain:
      detail += ": the emulator is named on an earlier line";
      break;
    case DriveTableProblem::kUnknownEmulator:
    case DriveTableProblem::kUnknownCodePage:
    case DriveTableProblem::kCodePageAgain:
    case DriveTableProblem::kBadOqlstComment:
    case DriveTableProblem::kUnknownUser:
    case DriveTableProblem::kOverlayWithoutBase:
      detail += ": ";
      detail += DriveTableReason(problem);
      break;
    default:
      detail += ": not \"C: DIR\", \"mount c DIR\" or \"C:\"";
      break;
  }
  return detail;
}

std::string EmulatorRuleWords(DriveTable::Emulator emulator) {
  switch (emulator) {
    case DriveTable::Emulator::kDosboxStaging083:
      return "DOSBox Staging 0.83's short names";
    case DriveTable::Emulator::kDosboxStaging:
      return "DOSBox Staging 0.84's short names (its current line)";
    case DriveTable::Emulator::kDosboxX:
      return "DOSBox-X's short names";
    case DriveTable::Emulator::kDosemu2:
      return "dosemu2's short names";
    case DriveTable::Emulator::kDosbox:
      break;
  }
  return "DOSBox 0.74's short names";
}

std::string EmulatorWords(const DriveTable& table) {
  const DriveTable::EmulatorSource& source = table.emulator_source();
  std::string words;
  if (source.from == DriveTable::EmulatorSource::kFirstLine) {
    words = source.named;
    if (!source.version.empty()) words += " " + source.version;
  } else {
    switch (table.emulator()) {
      case DriveTable::Emulator::kDosboxStaging083:
      case DriveTable::Emulator::kDosboxStaging:
        words = "DOSBox Staging";
        break;
      case DriveTable::Emulator::kDosboxX:
        words = "DOSBox-X";
        break;
      case DriveTable::Emulator::kDosemu2:
        words = "dosemu2";
        break;
      case DriveTable::Emulator::kDosbox:
        words = "DOSBox";
        break;
    }
  }
  switch (source.from) {
    case DriveTable::EmulatorSource::kNothing:
      words += " (MASTER.DRV names no emulator)";
      break;
    case DriveTable::EmulatorSource::kEmulatorLine:
      words += " (from line " + std::to_string(source.line) + " of MASTER.DRV)";
      break;
    case DriveTable::EmulatorSource::kFirstLine:
      words += " (from the first line of MASTER.DRV)";
      break;
    case DriveTable::EmulatorSource::kComment:
      words += " (from the \"# oqlst: emulator\" comment on line " +
               std::to_string(source.line) + " of MASTER.DRV)";
      break;
  }
  words += ": " + EmulatorRuleWords(table.emulator());
  if (table.emulator() == DriveTable::Emulator::kDosboxX) {
    words += table.long_names() ? ", long names on" : ", long names off";
    words += ", code page " + std::to_string(table.code_page());
  }
  return words;
}

Detail DriveTableUnreadable(FileLayer& files, const HomePath& home, int error) {
  Detail detail;
  std::string target;
  if (files.LinkTarget(kDriveTableName, &target)) {
    return detail.Text(kDriveTableName)
        .Text(" is a link to ")
        .LinuxFile(home, target)
        .Text(", which cannot be read")
        .Reason(error);
  }
  return detail.HomeFile(home, kDriveTableName).Reason(error);
}

void ReadDriveTable(FileLayer& files, Console& console, const HomePath& home) {
  // Only a table that is not there at all means no drives.
  if (!files.Exists(kDriveTableName)) return;
  const DriveTableText read = ReadDriveTableText(files);
  if (read.too_big) {
    FatalExit(console, kDriveTableTooBig,
              Detail()
                  .HomeFile(home, kDriveTableName)
                  .Text(": more than ")
                  .Number(kMaxDriveTableSize)
                  .Text(" bytes"),
              /*pause=*/true);
  }
  if (read.error != 0) {
    FatalExit(console, kDriveTableUnreadable,
              DriveTableUnreadable(files, home, read.error), /*pause=*/true);
  }

  DriveTable table;
  DriveTableProblem problem =
      ParseDriveTable(read.text, home.view(), files, &table);
  if (problem.kind != DriveTableProblem::kNone) {
    FatalExit(console, DriveTableMessage(problem),
              Detail()
                  .HomeFile(home, kDriveTableName)
                  .Text(DriveTableDetail(problem)),
              /*pause=*/true);
  }
  if (files.resolver() != nullptr) files.resolver()->SetDrives(table);
}

}  // namespace oqlst
