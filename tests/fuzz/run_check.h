#ifndef OQLST_TESTS_FUZZ_RUN_CHECK_H_
#define OQLST_TESTS_FUZZ_RUN_CHECK_H_

#include <string>
#include <string_view>

#include "fuzz/fuzz_case.h"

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

// The bytes are checked as the terminal's and the log's streams are.
std::string CheckTerminalStream(std::string_view bytes);
std::string CheckLogStream(std::string_view bytes);

}  // namespace oqlst

#endif  // OQLST_TESTS_FUZZ_RUN_CHECK_H_
