// oqlst-setup-home: finds, or makes, the home directory of a board for
// oqlst-setup, without lending root's hand to the board's user.
//
//   oqlst-setup-home make HOME USER
//   oqlst-setup-home owner HOME
//
// HOME is an absolute path. Run as root, the way to HOME is walked from /
// one component at a time, each opened relative to the one before without
// following a link (O_NOFOLLOW). A symbolic link on the way is followed
// only when it is root's and the directory holding it is root's and
// writable by root alone: no one else can change where it leads. Any
// other link is refused, named. Run as any other user, the way is the
// system's own, links followed.
//
// make: HOME's parent must exist. A HOME that exists must be a directory
// (not a link) of USER's. A missing HOME is made, mode 755, that directory
// alone: by USER where USER may write the parent, else by root relative
// to the parent's descriptor and given to USER, and then only when every
// directory on the way is root's and writable by root alone. Prints
// "existing", "made-by-user" or "made-by-root".
//
// owner: HOME must be a directory (not a link); prints its owner's name.
//
// A refusal is one line on standard output, "PATH: reason", status 1, and
// nothing is made; 64 for wrong arguments.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace {

// Links followed on the way to one home, as the system's own limit.
constexpr int kMostLinks = 40;

// A refusal's line: "PATH: reason", status 1.
int Refuse(const std::string& path, const std::string& reason) {
  std::printf("%s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

std::string UserName(uid_t uid) {
  if (passwd* entry = getpwuid(uid)) return entry->pw_name;
  return "user " + std::to_string(uid);
}

// A directory's owner and mode, as a reason shows them: "bbs's, mode 775".
std::string OwnerAndMode(const struct stat& status) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%o",
                static_cast<unsigned>(status.st_mode & 07777));
  return UserName(status.st_uid) + "'s, mode " + mode;
}

// Root's, and no one but its owner may write it.
bool RootAlone(const struct stat& status) {
  return status.st_uid == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string Join(const std::string& dir, std::string_view name) {
  return (dir == "/" ? dir : dir + "/") + std::string(name);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The names between the slashes of `path`, without empty ones and ".".
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> names;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") names.emplace_back(name);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return names;
}

std::string Reason(int error) {
  if (error == ENOENT) return "no such directory";
  if (error == ENOTDIR) return "not a directory";
  return std::strerror(error);
}

// An open directory and the path it was reached by (links resolved).
struct Directory {
  int fd = -1;
  std::string path;
  // The first directory on the way that is not root's or that others than
  // root may write, with its owner and mode; empty when there is none.
  std::string not_root_alone;
};

// The walk of root: opens the directory `path`, following only links no
// one but root can change, into *dir. On a refusal, *refused is set to its
// status.
bool WalkAsRoot(const std::string& path, Directory* dir, int* refused) {
  std::deque<std::string> rest = Components(path);
  dir->fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  dir->path = "/";
  int links = 0;
  while (true) {
    struct stat status;
    if (dir->fd < 0 || fstat(dir->fd, &status) != 0) {
      *refused = Refuse(dir->path, Reason(errno));
      return false;
    }
    if (dir->not_root_alone.empty() && !RootAlone(status))
      dir->not_root_alone = dir->path + ": " + OwnerAndMode(status);
    if (rest.empty()) return true;
    const std::string name = rest.front();
    rest.pop_front();
    const std::string next_path =
        name == ".." ? ParentOf(dir->path) : Join(dir->path, name);
    int next = openat(dir->fd, name.c_str(),
                      O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next >= 0) {
      close(dir->fd);
      dir->fd = next;
      dir->path = next_path;
      continue;
    }
    const int error = errno;
    struct stat link;
    if (fstatat(dir->fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode)) {
      *refused = Refuse(next_path, Reason(error));
      return false;
    }
    const char* rule =
        "; run as root, oqlst-setup follows only root's links in directories "
        "only root may write";
    if (link.st_uid != 0) {
      *refused = Refuse(next_path, "a symbolic link of " +
                                       UserName(link.st_uid) + "'s" + rule);
      return false;
    }
    if (!RootAlone(status)) {
      *refused =
          Refuse(next_path,
                 "a symbolic link in a directory others than root may "
                 "write (" +
                     dir->path + ": " + OwnerAndMode(status) + ")" + rule);
      return false;
    }
    if (++links > kMostLinks) {
      *refused = Refuse(next_path, "too many levels of symbolic links");
      return false;
    }
    // No one but root can change the link now, so it is read as checked.
    char target[4096];
    ssize_t size = readlinkat(dir->fd, name.c_str(), target, sizeof target - 1);
    if (size <= 0 || static_cast<size_t>(size) >= sizeof target - 1) {
      *refused = Refuse(next_path, "the symbolic link cannot be read");
      return false;
    }
    std::string_view to(target, static_cast<size_t>(size));
    std::deque<std::string> more = Components(to);
    rest.insert(rest.begin(), more.begin(), more.end());
    if (to.starts_with('/')) {
      close(dir->fd);
      dir->fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
      dir->path = "/";
    }
  }
}

// The walk of any other user: the system's own, links followed.
bool WalkAsUser(const std::string& path, Directory* dir, int* refused) {
  dir->fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  dir->path = path;
  if (dir->fd >= 0) return true;
  *refused = Refuse(path, Reason(errno));
  return false;
}

struct Board {
  std::string name;
  uid_t uid;
  gid_t gid;
};

// mkdirat as the board's user, in a child process that has become it: 0
// or the error number of the call; -1 when the child could not become
// the user.
int MakeAsBoardUser(int parent_fd, const char* name, const Board& board) {
  pid_t child = fork();
  if (child < 0) return errno;
  if (child == 0) {
    if (initgroups(board.name.c_str(), board.gid) != 0 ||
        setgid(board.gid) != 0 || setuid(board.uid) != 0)
      _exit(255);
    _exit(mkdirat(parent_fd, name, 0755) == 0 ? 0 : errno & 0x7f);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

int Make(const std::string& home, const Board& board, bool as_root) {
  const std::string parent_path = ParentOf(home);
  const std::string name = home.substr(home.rfind('/') + 1);
  Directory parent;
  int refused = 0;
  if (!(as_root ? WalkAsRoot(parent_path, &parent, &refused)
                : WalkAsUser(parent_path, &parent, &refused)))
    return refused;
  struct stat status;
  if (fstatat(parent.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(status.st_mode))
      return Refuse(home, "a symbolic link, not a directory");
    if (!S_ISDIR(status.st_mode)) return Refuse(home, "not a directory");
    if (status.st_uid != board.uid)
      return Refuse(home, "not owned by " + board.name);
    std::puts("existing");
    return 0;
  }
  if (errno != ENOENT) return Refuse(home, Reason(errno));

  if (!as_root) {
    if (mkdirat(parent.fd, name.c_str(), 0755) != 0)
      return Refuse(
          home, std::string("cannot be made (") + std::strerror(errno) + ")");
    std::puts("made-by-user");
    return 0;
  }
  int error = MakeAsBoardUser(parent.fd, name.c_str(), board);
  if (error == 0) {
    std::puts("made-by-user");
    return 0;
  }
  if (error < 0) return Refuse(home, "cannot be made as " + board.name);
  if (error != EACCES && error != EPERM)
    return Refuse(home,
                  std::string("cannot be made (") + std::strerror(error) + ")");
  if (!parent.not_root_alone.empty())
    return Refuse(home, "cannot be made: " + board.name + " may not write " +
                            parent.path +
                            ", and root makes a home only below directories "
                            "of root's that only root may write (" +
                            parent.not_root_alone + ")");
  if (mkdirat(parent.fd, name.c_str(), 0755) != 0)
    return Refuse(home,
                  std::string("cannot be made (") + std::strerror(errno) + ")");
  if (fchownat(parent.fd, name.c_str(), board.uid, board.gid,
               AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR);
    return Refuse(home, "cannot be given to " + board.name + " (" +
                            std::strerror(error) + ")");
  }
  std::puts("made-by-root");
  return 0;
}

int Owner(const std::string& home, bool as_root) {
  Directory parent;
  int refused = 0;
  if (!(as_root ? WalkAsRoot(ParentOf(home), &parent, &refused)
                : WalkAsUser(ParentOf(home), &parent, &refused)))
    return refused;
  const std::string name = home.substr(home.rfind('/') + 1);
  struct stat status;
  if (fstatat(parent.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return Refuse(home, Reason(errno));
  if (S_ISLNK(status.st_mode))
    return Refuse(home, "a symbolic link, not a directory");
  if (!S_ISDIR(status.st_mode)) return Refuse(home, "not a directory");
  std::puts(UserName(status.st_uid).c_str());
  return 0;
}

int Usage() {
  std::fputs(
      "usage: oqlst-setup-home make HOME USER\n"
      "       oqlst-setup-home owner HOME\n",
      stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const std::string home = argv[2];
  if (!home.starts_with('/')) return Usage();
  if (home.find_first_not_of('/') == std::string::npos)
    return Refuse(home, "the root directory is no home");
  // HOME without a trailing slash, its last component a name.
  std::string path = home.substr(0, home.find_last_not_of('/') + 1);
  const bool as_root = geteuid() == 0;
  umask(022);
  if (mode == "owner" && argc == 3) return Owner(path, as_root);
  if (mode != "make" || argc != 4) return Usage();

  passwd* entry = getpwnam(argv[3]);
  if (entry == nullptr) return Refuse(argv[3], "no such user");
  const Board board{entry->pw_name, entry->pw_uid, entry->pw_gid};
  if (board.uid == 0 || board.gid == 0)
    return Refuse(board.name,
                  "root's user or group; the job runs as the "
                  "board's own unprivileged user");
  if (!as_root && board.uid != geteuid())
    return Refuse(board.name, "only root can set up a home for another user");
  const std::string last = path.substr(path.rfind('/') + 1);
  if (last == "." || last == "..")
    return Refuse(path, "a home is named by a path without . and ..");
  return Make(path, board, as_root);
}
