#ifndef OQLST_TESTS_SUPPORT_TEST_SYSTEM_H_
#define OQLST_TESTS_SUPPORT_TEST_SYSTEM_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace oqlst {

// Whether the tests and the program under them are built with a sanitizer
// (AddressSanitizer or ThreadSanitizer): its processes start and end more
// slowly, so bounded loops take fewer rounds and endings more time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// What the tests themselves ask of the system: scratch directories, whole
// files, shell words and child processes.

// A fresh directory below the system's temporary directory (below /tmp
// where that one's name is too long for a socket path in it), removed with
// everything in it when the object goes, read-only directories included.
// Its name starts with `tag`. Its path never holds the home tag, so a
// program copied below it finds its home by the copy's own name.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(std::string_view tag = "oqlst-e2e");
  ~ScratchDirectory();

  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Empty when the directory could not be made (a test failure).
  const std::string& path() const { return path_; }
  // `relative` below the directory.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes `bytes` as the whole file with the given mode, its directories
// created; a test failure when it cannot.
void WriteFile(const std::string& path, std::string_view bytes,
               unsigned mode = 0644);
// True when something (a file, a link, a directory) has that name.
bool Exists(const std::string& path);

// `word` quoted for the shell, so that it stays one word, whatever it holds.
std::string ShellQuoted(std::string_view word);

// How a shell command line ended, and what it wrote.
struct CommandResult {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string output;
};
// Runs `command` with /bin/sh; `output` is its standard output (add 2>&1 to
// the command for its standard error too).
CommandResult ShellCommand(const std::string& command);
// The standard output of `command`, run by the shell.
std::string CommandOutput(const std::string& command);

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

// A program started in the background, in a session of its own (no
// controlling terminal), standard input from /dev/null, every signal's
// handling the system's own and none blocked.
struct BackgroundChild {
  pid_t pid = -1;
  // Waits for it, at most `limit`: the exit status, 128 + the signal that
  // ended it, or -1 when it had to be killed.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
};
// Starts `argv` in `directory` with standard output to the file
// `standard_output` and standard error to the descriptor `error_fd` (-1:
// to the same file).
BackgroundChild StartInBackground(const std::vector<std::string>& argv,
                                  const std::string& directory,
                                  const std::string& standard_output,
                                  int error_fd = -1);

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_TEST_SYSTEM_H_
