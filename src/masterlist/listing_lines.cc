#include "masterlist/listing_lines.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace oqlst {
namespace {

constexpr char kCtrlZ = 26;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters DOS takes in a file name: letters, digits, the marks
// below and every code from 128 up; a table, as every line asks.
struct NameCharacters {
  bool taken[256] = {};
  constexpr NameCharacters() {
    for (int c = 128; c < 256; ++c) taken[c] = true;
    for (int c = '0'; c <= '9'; ++c) taken[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) taken[c] = taken[c + 'a' - 'A'] = true;
    for (char c : std::string_view("!#$%&'()-@^_`{}~")) {
      taken[static_cast<unsigned char>(c)] = true;
    }
  }
};
constexpr NameCharacters kNameCharacters;
bool IsNameCharacter(char c) {
  return kNameCharacters.taken[static_cast<unsigned char>(c)];
}

// Where the first CR or LF of `bytes` is, or npos; `lf` remembers the
// next LF found, for the lines of a chunk after this one (the bytes
// searched only lose lines at their front). Two searches of one byte each
// cost far less than one for either of two bytes.
size_t FindLineEnd(std::string_view bytes, const char** lf) {
  const char* start = bytes.data();
  const char* end = start + bytes.size();
  if (*lf == nullptr || *lf < start) {
    const void* found = std::memchr(start, '\n', bytes.size());
    *lf = found != nullptr ? static_cast<const char*>(found) : end;
  }
  const size_t limit = static_cast<size_t>(*lf - start);
  if (const void* cr = std::memchr(start, '\r', limit); cr != nullptr) {
    return static_cast<size_t>(static_cast<const char*>(cr) - start);
  }
  return *lf != end ? limit : std::string_view::npos;
}

// Moves `at` past the characters of `text` that `take` accepts; returns
// how many.
template <typename Take>
size_t Span(std::string_view text, size_t* at, Take take) {
  const size_t from = *at;
  while (*at < text.size() && take(text[*at])) ++*at;
  return *at - from;
}

// The number the digits stand for; false when it has more than 19 digits.
bool AddDigits(std::string_view digits, uint64_t* value) {
  for (char c : digits) {
    if (*value > (UINT64_MAX - 9) / 10) return false;
    *value = *value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// A size at `at`: digits, or groups of three after a first of one to
// three, each led by "," or ".".
bool ReadSize(std::string_view text, size_t* at, uint64_t* size) {
  const size_t from = *at;
  const size_t first = Span(text, at, IsDigit);
  if (first == 0 || !AddDigits(text.substr(from, first), size)) return false;
  if (first > 3) return true;
  while (*at + 3 < text.size() && (text[*at] == ',' || text[*at] == '.')) {
    size_t group = *at + 1;
    const size_t digits = Span(text, &group, IsDigit);
    if (digits != 3) break;
    if (!AddDigits(text.substr(*at + 1, 3), size)) return false;
    *at = group;
  }
  return true;
}

int TwoDigits(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A date MM-DD-YY or MM-DD-YYYY at `at` that is a day of the calendar.
bool ReadDate(std::string_view text, size_t* at, ListingDate* date) {
  const std::string_view rest = text.substr(*at);
  if (rest.size() < 8 || !IsDigit(rest[0]) || !IsDigit(rest[1]) ||
      rest[2] != '-' || !IsDigit(rest[3]) || !IsDigit(rest[4]) ||
      rest[5] != '-' || !IsDigit(rest[6]) || !IsDigit(rest[7])) {
    return false;
  }
  size_t year_digits = 2;
  if (rest.size() >= 10 && IsDigit(rest[8]) && IsDigit(rest[9])) {
    year_digits = 4;
  }
  if (rest.size() > 6 + year_digits && !IsBlank(rest[6 + year_digits])) {
    return false;
  }
  int year = TwoDigits(rest, 6);
  if (year_digits == 4) {
    year = year * 100 + TwoDigits(rest, 8);
  } else {
    year += year >= 80 ? 1900 : 2000;
  }
  const int month = TwoDigits(rest, 0);
  const int day = TwoDigits(rest, 3);
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return false;
  }
  date->year = year;
  date->month = month;
  date->day = day;
  date->number = DayNumber(year, month, day);
  *at += 6 + year_digits;
  return true;
}

}  // namespace

int64_t DayNumber(int year, int month, int day) {
  // Counted from March, so that a leap day ends its year.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

ListingLineKind ClassifyListingLine(std::string_view text, bool after_file_line,
                                    ListingLine* line) {
  if (!text.empty() && IsBlank(text.front())) {
    return after_file_line ? ListingLineKind::kContinuation
                           : ListingLineKind::kText;
  }
  size_t at = 0;
  const size_t base = Span(text, &at, IsNameCharacter);
  if (base < 1 || base > 8) return ListingLineKind::kText;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const size_t extension = Span(text, &at, IsNameCharacter);
    if (extension < 1 || extension > 3) return ListingLineKind::kText;
  }
  const size_t name_end = at;
  if (Span(text, &at, IsBlank) == 0) return ListingLineKind::kText;
  uint64_t size = 0;
  if (!ReadSize(text, &at, &size)) return ListingLineKind::kText;
  if (Span(text, &at, IsBlank) == 0) return ListingLineKind::kText;
  ListingDate date;
  if (!ReadDate(text, &at, &date)) return ListingLineKind::kText;
  line->name = text.substr(0, name_end);
  line->size = size;
  line->date = date;
  return ListingLineKind::kFile;
}

void ListingLineParser::Hand(std::string_view text, std::string_view end,
                             bool starts, bool ends, ListingLineSink& sink) {
  ListingLine line;
  if (starts) {
    kind_ = ClassifyListingLine(text, after_file_line_, &line);
    if (kind_ == ListingLineKind::kFile) ++file_lines_;
    after_file_line_ = kind_ != ListingLineKind::kText;
  }
  line.kind = kind_;
  line.text = text;
  line.end = end;
  line.starts = starts;
  line.ends = ends;
  sink.Line(line);
  begun_ = !ends;
}

void ListingLineParser::Feed(std::string_view bytes, ListingLineSink& sink) {
  if (cut_) return;
  const size_t ctrl_z = bytes.find(kCtrlZ);
  if (ctrl_z != std::string_view::npos) bytes = bytes.substr(0, ctrl_z);
  const char* next_lf = nullptr;
  while (!bytes.empty()) {
    if (!held_.empty() && held_.back() == '\r') {
      // The byte after a CR that ended the last chunk.
      held_.pop_back();
      const bool crlf = bytes.front() == '\n';
      Hand(held_, crlf ? "\r\n" : "\r", !begun_, true, sink);
      held_.clear();
      if (crlf) bytes.remove_prefix(1);
      continue;
    }
    const size_t end = FindLineEnd(bytes, &next_lf);
    // The rest of the chunk, or a line whose CR may be the first half of a
    // CR LF, is held. Past kHeldLineSize the held start goes on as a piece.
    const bool open = end == std::string_view::npos ||
                      (bytes[end] == '\r' && end + 1 == bytes.size());
    std::string_view text = bytes.substr(0, open ? bytes.size() : end);
    if (open) {
      if (bytes[bytes.size() - 1] == '\r') text.remove_suffix(1);
      while (held_.size() + text.size() > kHeldLineSize) {
        const size_t take = kHeldLineSize - held_.size();
        held_.append(text.substr(0, take));
        text.remove_prefix(take);
        Hand(held_, {}, !begun_, false, sink);
        held_.clear();
      }
      held_.append(text);
      if (bytes[bytes.size() - 1] == '\r') held_.push_back('\r');
      bytes = {};
      break;
    }
    const bool crlf = bytes[end] == '\r' && bytes[end + 1] == '\n';
    const std::string_view line_end = bytes.substr(end, crlf ? 2 : 1);
    if (held_.empty()) {
      Hand(text, line_end, !begun_, true, sink);
    } else {
      held_.append(text);
      Hand(held_, line_end, !begun_, true, sink);
      held_.clear();
    }
    bytes.remove_prefix(end + line_end.size());
  }
  if (ctrl_z != std::string_view::npos) {
    Finish(sink);
    cut_ = true;
  }
}

void ListingLineParser::Finish(ListingLineSink& sink) {
  if (cut_) return;
  if (!held_.empty()) {
    const bool cr = held_.back() == '\r';
    if (cr) held_.pop_back();
    Hand(held_, cr ? "\r" : "", !begun_, true, sink);
    held_.clear();
  } else if (begun_) {
    Hand({}, {}, false, true, sink);
  }
}

}  // namespace oqlst
