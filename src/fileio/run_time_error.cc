/*
 * Turns a failed file status into a thrown RunTimeError and renders such errors as text. The coded
 * report is built on the heading, and its short form is cut from the report, so a change to the
 * heading reaches all three. The sentence in words is assembled separately, from the place's words
 * and the error's own strings.
 */
#include "fileio/run_time_error.h"

#include <cstdio>
#include <string_view>

#include "platform/error_numbers.h"

namespace oqlst {

void CheckIo(FileStatus status, Place place, int64_t subject) {
  if (!status) throw RunTimeError{status.number(), place, subject};
}

std::string RunTimeErrorHeading(int number) {
  char heading[kReportSize];
  int length =
      std::snprintf(heading, sizeof(heading), "Runtime error %03d", number);
  return length < 0 ? std::string() : std::string(heading);
}

size_t FormatRunTimeErrorReport(int number, Place place, char* buffer) {
  int length = std::snprintf(buffer, kReportSize, "%s at %04X:%04X.\r\n",
                             RunTimeErrorHeading(number).c_str(),
                             static_cast<unsigned>(place.segment),
                             static_cast<unsigned>(place.offset));
  if (length < 0) return 0;
  // snprintf returns the untruncated length, so a cut report counts as 47 bytes, leaving out the
  // terminating NUL.
  return static_cast<size_t>(length) < kReportSize ? static_cast<size_t>(length)
                                                   : kReportSize - 1;
}

std::string RunTimeErrorShown(int number, Place place) {
  char report[kReportSize];
  std::string_view shown(report,
                         FormatRunTimeErrorReport(number, place, report));
  // An empty report has no full stop: find gives npos and the result is empty.
  return std::string(shown.substr(0, shown.find('.')));
}

namespace {

// Names in the words come from the host's files: a control byte in them
// is shown as '?', so that it cannot act on the terminal.
void AppendPlain(std::string_view text, std::string* words) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would compare below 0x20 and turn into '?' without
    // this cast.
    unsigned char byte = static_cast<unsigned char>(c);
    *words += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
}

}  // namespace

std::string RunTimeErrorDoing(const RunTimeError& error) {
  std::string words;
  const char* place = error.place.words == nullptr ? "" : error.place.words;
  for (const char* c = place; *c != '\0'; ++c) {
    if (*c == '#') {
      words += std::to_string(error.subject);
    } else {
      words += *c;
    }
  }
  if (place[0] == '\0') words += "a file operation";
  if (!error.path.empty()) {
    words += ' ';
    AppendPlain(error.path, &words);
  }
  // No space is added here, unlike before the path, so `about` must bring its own separator.
  AppendPlain(error.about, &words);
  return words;
}

std::string RunTimeErrorWords(const RunTimeError& error) {
  std::string words = "OQLST: " + RunTimeErrorDoing(error);
  words += " failed: ";
  if (error.reason.empty()) {
    words += ReasonWords(error.number);
  } else {
    AppendPlain(error.reason, &words);
  }
  words += " (error " + std::to_string(error.number) + ")";
  if (!error.note.empty()) {
    words += "; ";
    AppendPlain(error.note, &words);
  }
  words += '\n';
  return words;
}

}  // namespace oqlst
