#ifndef OQLST_TESTS_SUPPORT_CHILD_PROCESS_H_
#define OQLST_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <chrono>
#include <string>
#include <vector>

namespace oqlst {

// How a program run by the tests ended, and what it wrote.
struct ChildResult {
  // True when it ended within the time limit (it is killed otherwise).
  bool ended = false;
  // The exit status; 128 + the signal when a signal ended it.
  int exit_status = -1;
  std::string standard_output;
  std::string standard_error;
};

// Runs `argv` (argv[0] a path, no search of PATH) in `directory` with
// standard input from /dev/null and waits for it, at most `limit`.
// Standard output and standard error are captured separately. With
// `without_terminal` the child starts a session of its own, so it has no
// controlling terminal even when the test runs in one.
ChildResult RunChild(
    const std::vector<std::string>& argv, const std::string& directory,
    bool without_terminal = false,
    std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_CHILD_PROCESS_H_
