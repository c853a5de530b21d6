/*
 * Turns MASTER.INI into a Settings and ends the run with a worded message when that fails.
 * ReadSettings drives it: ParseSettings cuts the text into lines and has SetValue store each
 * value, then ReadSettingFiles loads the files those values name and cuts the templates. The
 * second step depends on the first, because a SettingFile counts as set only once its line number
 * is stored. Both steps stop at the first fault and return a SettingsProblem, which
 * SettingsMessage and SettingsDetail put into words. The kKeys table decides which keys exist and
 * which kind of value each takes.
 */
#include "config/settings.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "config/list_template.h"
#include "fileio/ascii_text.h"
#include "platform/error_numbers.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's bytes, so it lives only as long as they do; text of
// blanks alone gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The keys MASTER.INI takes, what each sets, and whether a key may be set
// on more than one line.
enum class KeyKind { kSkip, kYesNo, kFile, kTemplate, kDays, kName, kPath };
struct Key {
  std::string_view name;
  KeyKind kind;
  bool repeatable = false;
};
// Names must be in lower case: KeyNamed, TemplateOf and SetValue compare them exactly, and
// SettingRead reports them as they stand here. KeysTaken lists them in this order. A new key also
// needs its own branch in SetValue or TemplateOf, where a name that matches no test falls to the
// last choice, such as totals, the footer or the conference footer.
constexpr Key kKeys[] = {
    {"skip", KeyKind::kSkip, true},
    {"headings", KeyKind::kYesNo},
    {"totals", KeyKind::kYesNo},
    {"header", KeyKind::kFile},
    {"footer", KeyKind::kFile},
    {"conference-heading-template", KeyKind::kTemplate},
    {"area-heading-template", KeyKind::kTemplate},
    {"area-footer-template", KeyKind::kTemplate},
    {"conference-footer-template", KeyKind::kTemplate},
    {"new-files", KeyKind::kDays},
    {"new-files-name", KeyKind::kName},
    {"web-page", KeyKind::kPath},
};

// "skip, headings, ..." for the detail lines.
std::string KeysTaken() {
  std::string keys;
  for (const Key& key : kKeys) {
    if (!keys.empty()) keys += ", ";
    keys += key.name;
  }
  return keys;
}

// The template a key sets, and the placeholders it takes.
TemplateSetting* TemplateOf(std::string_view key, Settings* settings,
                            Placeholders* allowed) {
  if (key == "conference-heading-template") {
    *allowed = kConferenceHeadingPlaceholders;
    return &settings->conference_heading;
  }
  if (key == "area-heading-template") {
    *allowed = kAreaHeadingPlaceholders;
    return &settings->area_heading;
  }
  if (key == "area-footer-template") {
    *allowed = kAreaFooterPlaceholders;
    return &settings->area_footer;
  }
  *allowed = kConferenceFooterPlaceholders;
  return &settings->conference_footer;
}

// The number repeats kMaxSettingFileSize (1 << 20), so the two have to change together.
constexpr std::string_view kFileTaken =
    "a regular file of at most 1048576 bytes, its path relative to the home";

// What a key takes, for the detail lines.
std::string Takes(const Key& key) {
  switch (key.kind) {
    case KeyKind::kSkip:
      return "a listing's name as its area record stores it";
    case KeyKind::kYesNo:
      return "yes or no";
    case KeyKind::kFile:
      return std::string(kFileTaken);
    case KeyKind::kTemplate: {
      // TemplateOf needs a Settings to point into; a throwaway one serves here, since only the
      // placeholder mask is wanted and the returned pointer is dropped.
      Settings unused;
      Placeholders allowed = 0;
      TemplateOf(key.name, &unused, &allowed);
      return std::string(kFileTaken) + " that may use " +
             PlaceholderNames(allowed) + " and {{ for {";
    }
    case KeyKind::kDays:
      return "a number of days from 1 to " + std::to_string(kMaxNewFilesDays);
    case KeyKind::kName:
      return "a name of 1 to 8 of A-Z, 0-9, _ and -, not starting with -, "
             "not MASTER";
    case KeyKind::kPath:
      return "the path of the page to write, absolute or relative to the "
             "home, not ending in /";
  }
  return {};
}

// Lower-case letters are refused, so the caller has to convert the name to upper case first.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// The value of a key that sets a value, into *settings; false when the key
// does not take it.
bool SetValue(const Key& key, std::string_view value, int line,
              Settings* settings) {
  // The value must not be empty, because several cases look at its first or last character;
  // ParseSettings answers an empty one with kNoValue before it gets here. Each case checks the
  // whole value before it stores anything, so a refused value leaves *settings as it was.
  switch (key.kind) {
    case KeyKind::kSkip:
      settings->skips.push_back(AreaSkip{std::string(value), line});
      return true;
    case KeyKind::kYesNo: {
      bool yes = EqualsIgnoringAsciiCase(value, "yes");
      if (!yes && !EqualsIgnoringAsciiCase(value, "no")) return false;
      (key.name == "headings" ? settings->headings : settings->totals) = yes;
      return true;
    }
    case KeyKind::kFile:
    case KeyKind::kTemplate: {
      // Paths are relative to the home, so one that starts at the root is refused. Whether the
      // file exists is found out later, in ReadSettingFiles.
      if (value.front() == '/') return false;
      SettingFile* file = nullptr;
      if (key.kind == KeyKind::kFile) {
        file = key.name == "header" ? &settings->header : &settings->footer;
      } else {
        Placeholders allowed = 0;
        file = &TemplateOf(key.name, settings, &allowed)->file;
      }
      file->name = value;
      // Storing the line is what makes set() true; lines count from 1, so 0 stays free for "not
      // set".
      file->line = line;
      return true;
    }
    case KeyKind::kDays: {
      // At most four digits keeps the sum at 9999 or below, so it cannot overflow. "0030" is taken
      // as 30, while "00030" is refused for its length.
      if (value.size() > 4) return false;
      int days = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return false;
        days = days * 10 + (c - '0');
      }
      if (days < 1 || days > kMaxNewFilesDays) return false;
      settings->new_files_days = days;
      return true;
    }
    case KeyKind::kName: {
      // Converting first makes the checks below case-blind: "master" is refused like "MASTER", and
      // "new" is stored as "NEW".
      const std::string name = UpperAsciiText(value);
      // A leading "-" would make the archive's name an option.
      if (name.size() > 8 || name == "MASTER" || name.front() == '-') {
        return false;
      }
      for (char c : name) {
        if (!IsNameCharacter(c)) return false;
      }
      settings->new_files_name = name;
      return true;
    }
    case KeyKind::kPath:
      // A path ending in "/" names a directory, not a page to write.
      if (value.back() == '/') return false;
      settings->web_page = value;
      settings->web_page_line = line;
      return true;
  }
  return false;
}

SettingsProblem Problem(SettingsProblem::Kind kind, int line,
                        std::string_view key = {}, int first_line = 0) {
  SettingsProblem problem;
  problem.kind = kind;
  problem.line = line;
  problem.key = key;
  problem.first_line = first_line;
  return problem;
}

// For faults found after parsing, when the text of the line is gone: value and line come from the
// SettingFile, and the key is shown as the table spells it, not as MASTER.INI wrote it.
SettingsProblem BadValue(const Key& key, const SettingFile& file,
                         std::string why) {
  SettingsProblem problem =
      Problem(SettingsProblem::kBadValue, file.line, key.name);
  problem.value = file.name;
  problem.why = std::move(why);
  problem.takes = Takes(key);
  return problem;
}

// Expects a name from kKeys, spelled exactly; any other gets the "skip" entry. The reference stays
// valid because the table is static.
const Key& KeyNamed(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return key;
  }
  return kKeys[0];
}

// Reads the file a key names into file->bytes; what is wrong, or nothing.
std::string ReadSettingFile(FileLayer& files, SettingFile* file) {
  const FileFacts facts = files.Inspect(file->name);
  if (facts.kind == NodeKind::kMissing) {
    return std::string(ReasonWords(kErrorFileNotFound));
  }
  // Tested before the read, so that a directory, for one, is refused by its kind and not through
  // whatever error reading it would give.
  if (!facts.regular) return "no regular file";
  const WholeFileText read =
      ReadWholeFile(files, file->name, kMaxSettingFileSize);
  if (read.too_big) {
    return "more than " + std::to_string(kMaxSettingFileSize) + " bytes";
  }
  if (read.error != 0) return std::string(ReasonWords(read.error));
  // Reached only after a complete read, so a file that is too big or fails never leaves partial
  // bytes here.
  file->bytes = read.text;
  return {};
}

}  // namespace

int SkipLineOf(const Settings& settings, std::string_view stored) {
  // Asked for every area: without skip lines there is nothing to compare.
  if (settings.skips.empty()) return 0;
  // The skip value was trimmed when it was parsed, so the stored name has to be trimmed too:
  // "uploads.lst " then matches "skip = UPLOADS.LST". With duplicate skip lines the first one is
  // returned.
  stored = Trim(StoredField(stored));
  for (const AreaSkip& skip : settings.skips) {
    if (EqualsIgnoringAsciiCase(skip.listing, stored)) return skip.line;
  }
  return 0;
}

SettingsProblem ParseSettings(std::string_view text, Settings* settings) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  // The text is cut before it is split into lines, so a Ctrl-Z ends it even in the middle of a
  // line or a comment; what stands before it on that line still counts.
  if (size_t end = text.find(kCtrlZ); end != std::string_view::npos) {
    text = text.substr(0, end);
  }
  // The line each key was first set on, in the order of kKeys.
  int set_on[std::size(kKeys)] = {};
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find_first_of("\r\n");
    // On a last line without a line end, `end` is npos and the minimum picks the rest of the text.
    const std::string_view line =
        Trim(text.substr(0, std::min(end, text.size())));
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF has to go as one line end; taking only the CR would leave the LF as an extra empty
      // line, and each later line number in a message would be too high.
      const bool crlf =
          text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" separates, so "header = A=B.ANS" has the value "A=B.ANS".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return Problem(SettingsProblem::kNoSetting, number);
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key.empty()) return Problem(SettingsProblem::kNoSetting, number);
    size_t which = std::size(kKeys);
    for (size_t i = 0; i < std::size(kKeys); ++i) {
      if (EqualsIgnoringAsciiCase(key, kKeys[i].name)) which = i;
    }
    if (which == std::size(kKeys)) {
      return Problem(SettingsProblem::kUnknownKey, number, key);
    }
    if (set_on[which] != 0 && !kKeys[which].repeatable) {
      return Problem(SettingsProblem::kKeyAgain, number, key, set_on[which]);
    }
    if (set_on[which] == 0) set_on[which] = number;
    if (value.empty()) {
      SettingsProblem problem = Problem(SettingsProblem::kNoValue, number, key);
      problem.takes = Takes(kKeys[which]);
      return problem;
    }
    if (!SetValue(kKeys[which], value, number, settings)) {
      SettingsProblem problem =
          Problem(SettingsProblem::kBadValue, number, key);
      problem.value = value;
      problem.takes = Takes(kKeys[which]);
      return problem;
    }
    // Recorded only once the value is accepted, with the key as the table spells it, so "HEADINGS
    // = Yes" is kept as "headings" and "Yes".
    settings->read.push_back(SettingRead{std::string(kKeys[which].name),
                                         std::string(value), number});
  }
  return SettingsProblem();
}

// Skip lines and "web-page" do not count here, and "new-files-name" has no effect on the answer
// without "new-files".
bool Settings::AnyListSetting() const {
  return headings || totals || header.set() || footer.set() ||
         conference_heading.set() || area_heading.set() || area_footer.set() ||
         conference_footer.set() || new_files_days != 0;
}

SettingsProblem ReadSettingFiles(FileLayer& files, Settings* settings) {
  // Ties a key to its place in *settings. A null `parsed` marks the header and footer, whose bytes
  // are taken as they are, so a "{" in them is never checked.
  struct Named {
    std::string_view key;
    SettingFile* file;
    TemplateSetting* parsed;
    Placeholders allowed;
  };
  Named named[] = {
      {"header", &settings->header, nullptr, 0},
      {"footer", &settings->footer, nullptr, 0},
      {"conference-heading-template", &settings->conference_heading.file,
       &settings->conference_heading, kConferenceHeadingPlaceholders},
      {"area-heading-template", &settings->area_heading.file,
       &settings->area_heading, kAreaHeadingPlaceholders},
      {"area-footer-template", &settings->area_footer.file,
       &settings->area_footer, kAreaFooterPlaceholders},
      {"conference-footer-template", &settings->conference_footer.file,
       &settings->conference_footer, kConferenceFooterPlaceholders},
  };
  // In the order of their lines, so that the first wrong line is told.
  std::sort(std::begin(named), std::end(named),
            [](const Named& a, const Named& b) {
              return a.file->line < b.file->line;
            });
  for (Named& each : named) {
    if (!each.file->set()) continue;
    const Key& key = KeyNamed(each.key);
    if (std::string why = ReadSettingFile(files, each.file); !why.empty()) {
      return BadValue(key, *each.file, why);
    }
    if (each.parsed != nullptr) {
      // The pointer leads into *settings, so the parts are stored in place and nothing has to be
      // copied back.
      std::string why = ParseListTemplate(each.file->bytes, each.allowed,
                                          &each.parsed->parsed);
      if (!why.empty()) return BadValue(key, *each.file, why);
    }
  }
  return SettingsProblem();
}

SettingsText ReadSettingsText(FileLayer& files) {
  return ReadWholeFile(files, kSettingsName, kMaxSettingsSize);
}

// The wording is the same for each kind of problem; what sets them apart is in SettingsDetail.
std::string SettingsMessage(const SettingsProblem& problem) {
  std::string message(kSettingsLine);
  message += std::to_string(problem.line);
  message += kNotASetting;
  return message;
}

std::string SettingsDetail(const SettingsProblem& problem) {
  std::string detail = " line " + std::to_string(problem.line) + ": ";
  switch (problem.kind) {
    case SettingsProblem::kUnknownKey:
      detail += "\"" + problem.key + "\" is no key of MASTER.INI, which takes ";
      break;
    case SettingsProblem::kNoValue:
      detail += "\"" + problem.key + "\" needs " + problem.takes +
                "; MASTER.INI takes ";
      break;
    case SettingsProblem::kBadValue:
      // " line 4: headings = \"maybe\"; headings takes yes or no", and a
      // file's reason after its value.
      detail += problem.key + " = \"" + problem.value + "\"";
      if (!problem.why.empty()) detail += ": " + problem.why;
      // Returns early because the reader needs what this one key takes; the other cases end in
      // "takes " and get the list of all keys appended below.
      return detail + "; " + problem.key + " takes " + problem.takes;
    case SettingsProblem::kKeyAgain:
      detail += "\"" + problem.key + "\" is set on line " +
                std::to_string(problem.first_line) +
                " already; MASTER.INI takes ";
      break;
    default:
      detail += "not \"KEY = VALUE\"; MASTER.INI takes ";
      break;
  }
  return detail + KeysTaken();
}

std::string SettingsTooBigDetail() {
  return ": more than " + std::to_string(kMaxSettingsSize) + " bytes";
}

Settings ReadSettings(FileLayer& files, Console& console,
                      const HomePath& home) {
  Settings settings;
  // Without the file the defaults stand: no headings or totals, no files, no skips and NEWFILES as
  // the new-files name.
  if (!files.Exists(kSettingsName)) return settings;
  const SettingsText read = ReadSettingsText(files);
  if (read.too_big) {
    FatalExit(
        console, kSettingsUnreadable,
        Detail().HomeFile(home, kSettingsName).Text(SettingsTooBigDetail()),
        /*pause=*/true);
  }
  if (read.error != 0) {
    FatalExit(console, kSettingsUnreadable,
              Detail().HomeFile(home, kSettingsName).Reason(read.error),
              /*pause=*/true);
  }
  SettingsProblem problem = ParseSettings(read.text, &settings);
  if (problem.kind == SettingsProblem::kNone) {
    problem = ReadSettingFiles(files, &settings);
  }
  // One exit serves both steps, as they share the problem type. FatalExit ends the run, so a
  // caller never sees settings that are only partly read.
  if (problem.kind != SettingsProblem::kNone) {
    FatalExit(
        console, SettingsMessage(problem),
        Detail().HomeFile(home, kSettingsName).Text(SettingsDetail(problem)),
        /*pause=*/true);
  }
  return settings;
}

}  // namespace oqlst
