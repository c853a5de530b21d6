// oqlst-zip-stale: removes the private directories that killed runs of
// oqlst-zip left in a directory, for oqlst-zip to run at its start.
//
//   oqlst-zip-stale DIR
//
// A directory .oqlst-zip.PID.X in DIR is removed when the process PID is
// gone, the directory is the running user's, holds no subdirectory (its
// link count is 2) and holds nothing but regular files of that run: one
// file it linked, whatever that file's own link count, and zip's zi*
// temporaries. Anything else (a link, a directory, a second file of
// another name, a hidden name) and it stays as it is.
//
// Everything is done through descriptors: DIR is opened once, each
// directory in it with O_NOFOLLOW, and each check and each removal of a
// file is relative to the directory's own descriptor. Whoever else may
// write DIR can swap a name for a link between the check and the removal;
// no file outside the directory checked is removed for it.
//
// Prints nothing. Status 0; 1 when DIR cannot be opened or listed; 64 for
// wrong arguments.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPrefix = ".oqlst-zip.";

// The process id in an adapter directory's name, digits up to the next
// dot; empty when the name is of another form.
std::string_view ProcessIdIn(std::string_view name) {
  if (!name.starts_with(kPrefix)) return {};
  name.remove_prefix(kPrefix.size());
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string_view digits = name.substr(0, dot);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos)
    return {};
  return digits;
}

// True when the process `pid` is known to be gone; without /proc no
// process can be told gone.
bool ProcessIsGone(std::string_view pid) {
  struct stat status;
  if (stat("/proc/self", &status) != 0) return false;
  std::string path = "/proc/" + std::string(pid);
  return lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The names in the directory `fd` (a descriptor of its own is read), into
// *names; false when it is of another form than a run of the adapter
// leaves, or cannot be read.
bool OwnFilesOfARun(int fd, std::vector<std::string>* names) {
  int list_fd = dup(fd);
  if (list_fd < 0) return false;
  DIR* dir = fdopendir(list_fd);
  if (dir == nullptr) {
    close(list_fd);
    return false;
  }
  bool own = true;
  bool linked = false;
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    if (name.starts_with('.') ||
        fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      own = false;
      break;
    }
    if (!name.starts_with("zi")) {
      if (linked) {
        own = false;
        break;
      }
      linked = true;
    }
    names->emplace_back(name);
    errno = 0;
  }
  if (own && errno != 0) own = false;
  closedir(dir);
  return own;
}

// Removes the adapter directory `name` of the directory `home_fd` when it
// is all a dead run's own; anything else stays.
void RemoveWhenStale(int home_fd, const char* name) {
  std::string_view pid = ProcessIdIn(name);
  if (pid.empty() || !ProcessIsGone(pid)) return;
  int fd =
      openat(home_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status;
  std::vector<std::string> names;
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) &&
      status.st_uid == geteuid() && status.st_nlink == 2 &&
      OwnFilesOfARun(fd, &names)) {
    bool emptied = true;
    for (const std::string& file : names) {
      if (unlinkat(fd, file.c_str(), 0) != 0) {
        emptied = false;
        break;
      }
    }
    // The name still the directory emptied here: a swap since is a link
    // (not removed as a directory) or another directory (left).
    struct stat now;
    if (emptied && fstatat(home_fd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == status.st_dev && now.st_ino == status.st_ino) {
      unlinkat(home_fd, name, AT_REMOVEDIR);
    }
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: oqlst-zip-stale DIR\n", stderr);
    return 64;
  }
  int home_fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_fd < 0) return 1;
  int list_fd = dup(home_fd);
  DIR* home = list_fd < 0 ? nullptr : fdopendir(list_fd);
  if (home == nullptr) {
    if (list_fd >= 0) close(list_fd);
    close(home_fd);
    return 1;
  }
  // The names first: a removal while the directory is read could let
  // readdir pass over a name.
  std::vector<std::string> candidates;
  while (dirent* entry = readdir(home)) {
    if (!ProcessIdIn(entry->d_name).empty())
      candidates.emplace_back(entry->d_name);
  }
  closedir(home);
  for (const std::string& name : candidates)
    RemoveWhenStale(home_fd, name.c_str());
  close(home_fd);
  return 0;
}
