/*
 * Watches and finds other processes by polling /proc, and drives a tmux server through its client.
 * The waiting functions look at least once, even with a limit of zero, then sleep briefly between
 * looks until a steady-clock deadline. StatAfterName serves the checks for a parent, a stop and a
 * zombie; an unreadable entry comes back as empty text, which matches no state.
 */
#include "support/signal_support.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/test_system.h"

namespace oqlst {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);

std::string LinkTarget(const std::string& link) {
  char target[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
  if (n < 0) return "";
  return std::string(target, static_cast<size_t>(n));
}

// The text of /proc/PID/stat after the program's name: the state first.
std::string StatAfterName(pid_t pid) {
  // The name stands in parentheses and may itself hold a ')', so the last one is the end: "42 (a)
  // b) S 1" gives "S 1". The 2 skips the parenthesis and the blank.
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return "";
  return text.substr(close + 2);
}

}  // namespace

bool WaitForPendingSignal(pid_t pid, int signal_number,
                          std::chrono::milliseconds limit) {
  // Signal n is bit n - 1 of the mask, so SIGINT (2) is 0x2. Polling sees a signal only while it
  // stays pending, as a blocked one does.
  const unsigned long long bit = 1ULL << (signal_number - 1);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    std::istringstream status(
        ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
      // The thread's own pending signals and the process's shared ones.
      if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) {
        continue;
      }
      // Both labels are 7 characters long; strtoull skips the tab after them and reads the mask as
      // hexadecimal.
      unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      if ((mask & bit) != 0) return true;
    }
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

pid_t FindProcessOf(const std::string& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    pid_t found = -1;
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
      // atoi gives 0 for entries such as "self" or "meminfo", which leaves only the process
      // directories.
      if (pid <= 0) continue;
      // The kernel's link holds the resolved program file, so `path` must be absolute and free of
      // symbolic links to match.
      if (LinkTarget("/proc/" + std::string(entry->d_name) + "/exe") == path) {
        found = pid;
        break;
      }
    }
    closedir(proc);
    if (found > 0) return found;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

std::string TmuxSocketOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ",
                   std::ios::binary);
  std::string variable;
  // The entries of environ end in NUL, not newline. TMUX holds the socket, then more fields after
  // commas: "/tmp/s,12,0" gives "/tmp/s".
  while (std::getline(in, variable, '\0')) {
    if (variable.rfind("TMUX=", 0) == 0) {
      std::string value = variable.substr(5);
      return value.substr(0, value.find(','));
    }
  }
  return "";
}

bool TmuxCommand(const std::string& socket,
                 const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/tmux", "-S", socket};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildResult result = RunChild(argv, "/", false, std::chrono::seconds(10));
  return result.ended && result.exit_status == 0;
}

pid_t ParentOf(pid_t pid) {
  const std::string stat = StatAfterName(pid);
  if (stat.empty()) return -1;
  std::istringstream fields(stat);
  char state = 0;
  pid_t parent = -1;
  fields >> state >> parent;
  return parent;
}

bool WaitForStop(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    // Only the capital T counts; a process stopped by a tracer shows a small t.
    if (StatAfterName(pid).starts_with('T')) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Signal 0 delivers nothing and only asks whether the process exists. A zombie still answers
  // until its parent reaps it, hence the look at the state.
  while (kill(pid, 0) == 0) {
    // A zombie of someone else's counts as gone.
    if (StatAfterName(pid).starts_with('Z')) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

}  // namespace oqlst
