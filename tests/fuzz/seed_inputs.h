#ifndef OQLST_TESTS_FUZZ_SEED_INPUTS_H_
#define OQLST_TESTS_FUZZ_SEED_INPUTS_H_

#include <string>
#include <vector>

namespace oqlst {

// A few fuzz inputs that between them reach every ending of the run: the
// normal end with listings copied, each message, and run-time error
// reports from several places, with and without a terminal. They are
// found by a fixed pseudo-random search over mostly-zero inputs, keeping
// the first input of each kind of ending the model predicts, so they are
// the same on every machine.
std::vector<std::string> SeedInputs();

}  // namespace oqlst

#endif  // OQLST_TESTS_FUZZ_SEED_INPUTS_H_
