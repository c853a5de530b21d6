#ifndef OQLST_TESTS_FUZZ_RUN_CHECK_H_
#define OQLST_TESTS_FUZZ_RUN_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_case.h"
#include "fuzz/run_model.h"

namespace oqlst {

// Runs the whole program on the case, on the fake file system, console and
// archiver, and checks what it did:
//  - it ended in one of its three ways: status 0 and nothing on standard
//    output, or one run-time error report whose number gives the status;
//  - no byte of a name reached the terminal raw: the terminal got only
//    UTF-8 glyphs and the console's own sequences, the log only glyphs and
//    line ends, and a terminal was reset at the end;
//  - it ended within bounds: it never wrote far more than the model's
//    master list;
//  - unless a fault that the model leaves out fired: the ending, the
//    message and its pause, the master list, the archiver's start and the
//    area lines' endings are those the model predicts.
// Returns an empty text when all holds, else what failed.
std::string RunAndCheck(const FuzzCase& c);

// The check's verdict held to the run's, on a case whose home has no fault
// from outside it (HasNoOutsideFault): --check and a run without a terminal
// on the same home; when the check finds no fault the run ends with status
// 0, and when the run walked every area the listings the check marks "a
// run shows ERROR!" are exactly those the run showed ERROR! for. Returns an
// empty text when it holds, else what failed and the check's report.
std::string CheckAgreesWithRun(const FuzzCase& c);
// The same on the outcomes: the check's status and report, the run's
// status and log; the areas compared one by one when `plain_fields`, else
// by the count of ERROR!.
std::string CheckVerdictAgrees(int check_status, std::string_view report,
                               int run_status, std::string_view log,
                               bool plain_fields);
// How the check's report ends each area, in the order of its lines: kDone
// for a listing found, kError for one marked "a run shows ERROR!", kOpen
// for a record cut short in its name.
std::vector<AreaEnding> AreaEndingsOfCheck(std::string_view report);

// The bytes are checked as the terminal's and the log's streams are.
std::string CheckTerminalStream(std::string_view bytes);
std::string CheckLogStream(std::string_view bytes);

}  // namespace oqlst

#endif  // OQLST_TESTS_FUZZ_RUN_CHECK_H_
