#ifndef OQLST_CONFIG_SETTINGS_H_
#define OQLST_CONFIG_SETTINGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/list_template.h"
#include "console/console.h"
#include "fileio/file_layer.h"
#include "fileio/whole_file.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {

// MASTER.INI's messages: "ERROR: MASTER.INI line 3 is not a setting",
// "ERROR: MASTER.INI cannot be read".
inline constexpr std::string_view kSettingsLine = "ERROR: MASTER.INI line ";
inline constexpr std::string_view kNotASetting = " is not a setting";
inline constexpr std::string_view kSettingsUnreadable =
    "ERROR: MASTER.INI cannot be read";

inline constexpr char kSettingsName[] = "MASTER.INI";

// An area left out of the master list: "skip = UPLOADS.LST" on line
// `line`, `listing` the value as written (blanks at its ends dropped).
struct AreaSkip {
  std::string listing;
  int line = 0;
};

// A file a key names ("header = ART/TOP.ANS"): the value as written, the
// line that set it (0 when none did) and, once ReadSettingFiles has read
// it, its bytes.
struct SettingFile {
  std::string name;
  int line = 0;
  std::string bytes;
  bool set() const { return line != 0; }
};

// A template a key names: its file, and its bytes cut at its placeholders.
struct TemplateSetting {
  SettingFile file;
  ListTemplate parsed;
  bool set() const { return file.set(); }
};

// A setting as read, for --check: "headings = yes" on line 3.
struct SettingRead {
  std::string key;    // in lower case
  std::string value;  // as written
  int line = 0;
};

// The most a file a key names may hold: 1 MiB.
inline constexpr size_t kMaxSettingFileSize = 1 << 20;
// The most days "new-files" takes.
inline constexpr int kMaxNewFilesDays = 3650;
// The new-files list's base name without "new-files-name".
inline constexpr char kDefaultNewFilesName[] = "NEWFILES";

// What MASTER.INI sets. Without a key every list is as it always was:
// AnyListSetting() is false.
struct Settings {
  std::vector<AreaSkip> skips;
  // "headings = yes", "totals = yes".
  bool headings = false;
  bool totals = false;
  // "header = FILE", "footer = FILE": bytes at the top and the bottom.
  SettingFile header;
  SettingFile footer;
  // The templates that replace the built-in headings and totals.
  TemplateSetting conference_heading;
  TemplateSetting area_heading;
  TemplateSetting area_footer;
  TemplateSetting conference_footer;
  // "new-files = DAYS" (0 when not set) and "new-files-name = NAME" (in
  // upper case).
  int new_files_days = 0;
  std::string new_files_name = kDefaultNewFilesName;
  // "web-page = PATH": the master list as a web page at PATH (a Linux
  // path, relative to the home unless absolute); empty for none.
  std::string web_page;
  int web_page_line = 0;
  // Every setting in the order of its lines.
  std::vector<SettingRead> read;

  // Whether any key that changes a list is set: then the listings are read
  // line by line.
  bool AnyListSetting() const;
};

// The line of the first "skip" that leaves out the area whose listing's
// path its record stores as `stored` (up to a NUL, blanks at both ends
// dropped, compared case-blind); 0 when none does.
int SkipLineOf(const Settings& settings, std::string_view stored);

// What is wrong with MASTER.INI, and where.
struct SettingsProblem {
  enum Kind {
    kNone,
    kNoSetting,   // a line that is no "key = value"
    kUnknownKey,  // a key MASTER.INI does not take
    kNoValue,     // a key without the value it needs
    kKeyAgain,    // a key that may be set once, set again
    kBadValue,    // a value the key does not take, or a file it cannot use
  };
  Kind kind = kNone;
  int line = 0;        // counted from 1
  int first_line = 0;  // for kKeyAgain, the line that set it first
  std::string key;     // as written
  // For kBadValue: the value as written, what is wrong with it (the file's
  // reason, a template's fault; empty when the value is wrong itself) and
  // what the key takes.
  std::string value;
  std::string why;
  std::string takes;
};

// Reads MASTER.INI's text into *settings: one "key = value" a line, blanks
// around the key and the value do not count, keys in any letter case; a
// UTF-8 byte-order mark at its start is passed over, lines end at CR LF,
// LF or CR, a Ctrl-Z ends the text; empty lines and lines whose first
// character that is no blank is "#" are passed over (a "#" after it is
// part of the value: DOS names may hold one). Every key but "skip" is set
// at most once. Stops at the first line that is none of these, or at a
// value its key does not take, and tells which. The files the keys name
// are not read: see ReadSettingFiles.
SettingsProblem ParseSettings(std::string_view text, Settings* settings);

// Reads the files the keys of `settings` name, each relative to the
// working directory (the home): a regular file of at most
// kMaxSettingFileSize bytes; a template's placeholders are checked. Stops
// at the first that fails, in the order of the lines.
SettingsProblem ReadSettingFiles(FileLayer& files, Settings* settings);

// The most MASTER.INI may hold.
inline constexpr size_t kMaxSettingsSize = 1 << 20;

// MASTER.INI's text as read from the working directory: `error` is the
// read's error number (0 for none), `too_big` tells that it holds more
// than kMaxSettingsSize bytes (then `text` is cut there).
using SettingsText = WholeFileText;
SettingsText ReadSettingsText(FileLayer& files);

// What a run says of a problem ParseSettings found: the message ("ERROR:
// MASTER.INI line 3 is not a setting") and what follows MASTER.INI's name
// in its detail line (" line 3: \"colour\" is no key of MASTER.INI, which
// takes skip").
std::string SettingsMessage(const SettingsProblem& problem);
std::string SettingsDetail(const SettingsProblem& problem);
// What follows MASTER.INI's name in the detail line of one that is too
// big: ": more than 1048576 bytes".
std::string SettingsTooBigDetail();

// Reads MASTER.INI in the home directory, when it is there, and the files
// its keys name; no MASTER.INI sets nothing. One that cannot be read, is
// too big or has a line that is no setting (a bad value, a file that
// cannot be used) ends the run with "ERROR: MASTER.INI cannot be read" or
// "ERROR: MASTER.INI line N is not a setting" and a detail line, and the
// pause. `home` is the run's home directory, the working one.
Settings ReadSettings(FileLayer& files, Console& console, const HomePath& home);

}  // namespace oqlst

#endif  // OQLST_CONFIG_SETTINGS_H_
