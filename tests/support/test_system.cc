#include "support/test_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace oqlst {
namespace {

namespace fs = std::filesystem;

constexpr auto kPoll = std::chrono::milliseconds(5);

// The directory the scratch directories go in: a socket's path must stay
// short.
std::string ScratchBase() {
  std::string base = fs::temp_directory_path().string();
  if (base.size() > 60) base = "/tmp";
  return base;
}

// An anonymous file to catch one output stream: a pipe could fill up
// while the child runs and nobody reads it.
int CaptureFile() {
  std::string name = ScratchBase() + "/oqlst-capture-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  if (fd < 0) return text;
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

// Starts `argv` in `directory` with standard input from /dev/null and
// standard output and error on `out` and `err`, every signal's handling the
// system's own and none blocked; with `new_session` in a session of its
// own. The child's id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory,
            bool new_session, int out, int err) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (new_session) setsid();
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits for `pid` up to `limit`, killing it then; its wait status, or
// false when it had to be killed.
bool WaitFor(pid_t pid, std::chrono::milliseconds limit, int* wait_status) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, wait_status, 0);
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

}  // namespace

ScratchDirectory::ScratchDirectory(std::string_view tag) {
  std::string name = ScratchBase() + "/" + std::string(tag) + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a directory like " << name;
    return;
  }
  path_ = name;
  // The tag is matched case-sensitively, but the random part or the
  // system's temporary directory could still hold it.
  if (path_.find("OQLST") != std::string::npos) {
    ADD_FAILURE() << path_ << " holds the home tag";
  }
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Read-only directories left by a test must not stop the removal.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchDirectory::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, std::string_view bytes, unsigned mode) {
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
  chmod(path.c_str(), mode);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult ShellCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
    result.output.append(buffer, n);
  }
  int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

std::string CommandOutput(const std::string& command) {
  return ShellCommand(command).output;
}

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::string& directory, bool without_terminal,
                     std::chrono::milliseconds limit) {
  ChildResult result;
  int out = CaptureFile();
  int err = CaptureFile();
  pid_t pid = Spawn(argv, directory, without_terminal, out, err);
  if (pid > 0) {
    int wait_status = 0;
    result.ended = WaitFor(pid, limit, &wait_status);
    if (result.ended) result.exit_status = StatusOf(wait_status);
  }
  result.standard_output = ReadAll(out);
  result.standard_error = ReadAll(err);
  return result;
}

int BackgroundChild::Wait(std::chrono::milliseconds limit) {
  if (pid <= 0) return -1;
  int wait_status = 0;
  const bool ended = WaitFor(pid, limit, &wait_status);
  pid = -1;
  return ended ? StatusOf(wait_status) : -1;
}

BackgroundChild StartInBackground(const std::vector<std::string>& argv,
                                  const std::string& directory,
                                  const std::string& standard_output,
                                  int error_fd) {
  BackgroundChild child;
  int out = open(standard_output.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return child;
  child.pid = Spawn(argv, directory, true, out, error_fd < 0 ? out : error_fd);
  close(out);
  return child;
}

}  // namespace oqlst
