#include "fileio/run_time_error.h"

#include <cstdio>

namespace oqlst {

void CheckIo(FileLayer& files, Place place) {
  int number = files.ExamineError();
  if (number != 0) throw RunTimeError{number, place};
}

size_t FormatRunTimeErrorReport(int number, Place place, char* buffer) {
  int length =
      std::snprintf(buffer, kReportSize, "Runtime error %03d at %04X:%04X.\r\n",
                    number, static_cast<unsigned>(place.segment),
                    static_cast<unsigned>(place.offset));
  if (length < 0) return 0;
  return static_cast<size_t>(length) < kReportSize ? length : kReportSize - 1;
}

}  // namespace oqlst
