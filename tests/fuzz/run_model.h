#ifndef OQLST_TESTS_FUZZ_RUN_MODEL_H_
#define OQLST_TESTS_FUZZ_RUN_MODEL_H_

#include <string>
#include <vector>

#include "fuzz/fuzz_case.h"

namespace oqlst {

// How an area's line ended on the screen.
enum class AreaEnding { kDone, kError, kOpen };

// What a run on a FuzzCase must do, worked out from the rules of the run
// alone: a second, plain implementation over whole strings, sharing no code
// with the program. Faults that are not `predictable` are left out; the
// caller tells from the call log whether one of them fired.
struct Prediction {
  int exit_status = 0;
  // The run-time error report on standard output, or empty.
  std::string report;
  // The message the run ended with (a FatalExit text or the archiver's
  // failure), or empty.
  std::string message;
  // Every area line shown, in order.
  std::vector<AreaEnding> areas;
  // The master list in the home at the end; `list_exists` false when it is
  // gone.
  bool list_exists = false;
  std::string list;
  // The archiver was started: its path, and the master list it found.
  bool archiver_started = false;
  std::string archiver_path;
  std::string archived_list;
  // The master list would grow past a few megabytes: too slow a case to be
  // worth running.
  bool too_big = false;
};

// The largest master list a case is run with.
inline constexpr size_t kLargestPredictedList = 4 << 20;

Prediction PredictRun(const FuzzCase& c);

// A home with no fault from outside it: no failure armed on the file
// system, room on the disk, no bound on open files, and an archiver that
// works and leaves master.lst where it is.
bool HasNoOutsideFault(const FuzzCase& c);

}  // namespace oqlst

#endif  // OQLST_TESTS_FUZZ_RUN_MODEL_H_
