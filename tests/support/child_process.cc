/*
 * Runs a program in a child process and returns its output and how it ended. RunChild makes two
 * capture files, forks, points the child's standard streams at them and polls until the child ends
 * or the limit passes. Only then does it read the files back, which also closes them.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace oqlst {
namespace {

// An anonymous file to catch one output stream: a pipe could fill up
// while the child runs and nobody reads it.
int CaptureFile() {
  std::string name =
      (std::filesystem::temp_directory_path() / "oqlst-capture-XXXXXX")
          .string();
  // Close-on-exec keeps this descriptor out of the program; the copies that dup2 makes as 1 and 2
  // do not inherit the flag.
  int fd = mkostemp(name.data(), O_CLOEXEC);
  // The file lives on through its descriptor and vanishes when the last one is closed.
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  if (fd < 0) return text;
  // Parent and child share one file offset, which the child's writes have moved to the end.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof(buffer))) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::string& directory, bool without_terminal,
                     std::chrono::milliseconds limit) {
  ChildResult result;
  int out = CaptureFile();
  int err = CaptureFile();
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    if (without_terminal) setsid();
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir(directory.c_str()) != 0) {
      // _exit skips the parent's exit handlers and buffered output, which the fork duplicated.
      _exit(126);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) {
    close(out);
    close(err);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wait_status = 0;
  while (true) {
    pid_t done = waitpid(pid, &wait_status, WNOHANG);
    if (done == pid) {
      result.ended = true;
      result.exit_status = StatusOf(wait_status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child; `ended` stays false, but its output so far is still returned.
      waitpid(pid, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.standard_output = ReadAll(out);
  result.standard_error = ReadAll(err);
  return result;
}

}  // namespace oqlst
