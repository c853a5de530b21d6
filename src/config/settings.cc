#include "config/settings.h"

#include <string>
#include <string_view>

#include "fileio/ascii_text.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The keys MASTER.INI takes, and whether a key may be set on more than one
// line.
struct Key {
  std::string_view name;
  bool repeatable;
};
constexpr Key kKeys[] = {{"skip", true}, {"web-page", false}};
constexpr size_t kSkipKey = 0;
constexpr size_t kWebPageKey = 1;

// "skip" or "skip, ..." for the detail lines.
std::string KeysTaken() {
  std::string keys;
  for (const Key& key : kKeys) {
    if (!keys.empty()) keys += ", ";
    keys += key.name;
  }
  return keys;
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

}  // namespace

int SkipLineOf(const Settings& settings, std::string_view stored) {
  if (size_t end = stored.find('\0'); end != std::string_view::npos) {
    stored = stored.substr(0, end);
  }
  stored = Trim(stored);
  for (const AreaSkip& skip : settings.skips) {
    if (EqualsIgnoringAsciiCase(skip.listing, stored)) return skip.line;
  }
  return 0;
}

SettingsProblem ParseSettings(std::string_view text, Settings* settings) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  if (size_t end = text.find(kCtrlZ); end != std::string_view::npos) {
    text = text.substr(0, end);
  }
  // The line each key was first set on, in the order of kKeys.
  int set_on[std::size(kKeys)] = {};
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line =
        Trim(text.substr(0, std::min(end, text.size())));
    if (end == std::string_view::npos) {
      text = {};
    } else {
      const bool crlf =
          text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (line.empty() || line.front() == '#') continue;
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
    if (value.empty()) return Problem(SettingsProblem::kNoValue, number, key);
    if (which == kSkipKey) {
      settings->skips.push_back(AreaSkip{std::string(value), number});
    } else if (which == kWebPageKey) {
      settings->web_page = value;
      settings->web_page_line = number;
    }
  }
  return SettingsProblem();
}

SettingsText ReadSettingsText(FileLayer& files) {
  return ReadWholeFile(files, kSettingsName, kMaxSettingsSize);
}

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
      detail += "\"" + problem.key +
                (EqualsIgnoringAsciiCase(problem.key, "web-page")
                     ? "\" needs the path of the page to write; "
                     : "\" needs a listing's name as its area record stores "
                       "it; ") +
                "MASTER.INI takes ";
      break;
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
  const SettingsProblem problem = ParseSettings(read.text, &settings);
  if (problem.kind != SettingsProblem::kNone) {
    FatalExit(
        console, SettingsMessage(problem),
        Detail().HomeFile(home, kSettingsName).Text(SettingsDetail(problem)),
        /*pause=*/true);
  }
  return settings;
}

}  // namespace oqlst
