#include "fileio/run_time_error.h"

#include <cstdio>
#include <string_view>

#include "platform/error_numbers.h"

namespace oqlst {

void CheckIo(FileLayer& files, Place place, int64_t subject) {
  int number = files.ExamineError();
  if (number != 0) throw RunTimeError{number, place, subject};
}

size_t FormatRunTimeErrorReport(int number, Place place, char* buffer) {
  int length =
      std::snprintf(buffer, kReportSize, "Runtime error %03d at %04X:%04X.\r\n",
                    number, static_cast<unsigned>(place.segment),
                    static_cast<unsigned>(place.offset));
  if (length < 0) return 0;
  return static_cast<size_t>(length) < kReportSize ? static_cast<size_t>(length)
                                                   : kReportSize - 1;
}

size_t FormatRunTimeErrorWords(const RunTimeError& error, char* buffer) {
  size_t size = 0;
  auto append = [&](std::string_view text) {
    for (char c : text) {
      if (size + 1 < kWordsSize) buffer[size++] = c;
    }
  };
  char number[24];
  append("OQLST: ");
  const char* words = error.place.words == nullptr ? "" : error.place.words;
  for (const char* c = words; *c != '\0'; ++c) {
    if (*c == '#') {
      std::snprintf(number, sizeof(number), "%lld",
                    static_cast<long long>(error.subject));
      append(number);
    } else {
      append(std::string_view(c, 1));
    }
  }
  if (words[0] == '\0') append("a file operation");
  if (!error.path.empty()) {
    append(" ");
    append(error.path);
  }
  append(" failed: ");
  append(ReasonWords(error.number));
  std::snprintf(number, sizeof(number), " (error %d)", error.number);
  append(number);
  if (!error.note.empty()) {
    append("; ");
    append(error.note);
  }
  append("\n");
  buffer[size] = '\0';
  return size;
}

}  // namespace oqlst
