#ifndef OQLST_TESTS_SUPPORT_SIGNAL_SUPPORT_H_
#define OQLST_TESTS_SUPPORT_SIGNAL_SUPPORT_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/test_system.h"

namespace oqlst {

// Helpers for tests that signal a running program or close its terminal.

// The process whose program file is `path`, waiting up to `limit` for it
// to appear; -1 when none did.
pid_t FindProcessOf(const std::string& path,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
// The tmux server socket of the pane a process runs in (from its TMUX
// variable); empty when it has none.
std::string TmuxSocketOf(pid_t pid);
// Runs one tmux client command on `socket`; true when it succeeded.
bool TmuxCommand(const std::string& socket,
                 const std::vector<std::string>& args);
// Waits up to `limit` for the process to be gone; false if it is not.
bool WaitForExit(pid_t pid,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));

// Waits up to `limit` for `signal_number` to be pending for the process
// (a key pressed in its terminal reaches it some time after tmux has taken
// the key); false if it never is.
bool WaitForPendingSignal(
    pid_t pid, int signal_number,
    std::chrono::milliseconds limit = std::chrono::seconds(10));

// The parent of a process; -1 when it cannot be told.
pid_t ParentOf(pid_t pid);
// Waits up to `limit` for the process to be stopped (state T in
// /proc/PID/stat); false if it is not.
bool WaitForStop(pid_t pid,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_SIGNAL_SUPPORT_H_
