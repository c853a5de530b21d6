/*
 * Makes two awkward conditions happen on demand for a test: a file call that hangs and a disk that
 * is full. The FileHold constructor marks the path and starts a thread; there Serve reads the
 * permission events, lets them through with Allow or parks one in held_fd_, and wakes
 * WaitUntilHeld. mutex_ guards the count, the parked descriptor and the released flag between that
 * thread and the callers. SmallTmpfs works on its own: mount, Fill, unmount.
 */
#include "support/file_hold.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

namespace oqlst {

FileHold::FileHold(const std::string& path, Call call, int nth) : nth_(nth) {
  int fd = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
  if (fd < 0) {
    why_not_ = std::string("fanotify is refused here (") + strerror(errno) +
               "); it needs CAP_SYS_ADMIN";
    return;
  }
  uint64_t mask = call == Call::kOpen ? FAN_OPEN_PERM : FAN_ACCESS_PERM;
  if (fanotify_mark(fd, FAN_MARK_ADD, mask, AT_FDCWD, path.c_str()) != 0) {
    why_not_ = "fanotify cannot watch " + path + " (" + strerror(errno) +
               "): no permission events in this kernel";
    close(fd);
    return;
  }
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) {
    why_not_ = std::string("no eventfd: ") + strerror(errno);
    close(fd);
    return;
  }
  // Set only after the mark and the eventfd have succeeded, since armed() and the destructor take
  // it as the sign of a thread to stop; Serve polls both descriptors, so they come before the
  // thread.
  fanotify_fd_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

FileHold::~FileHold() {
  if (fanotify_fd_ < 0) return;
  // The held process is let go first; then the eventfd ends Serve's poll, and the descriptors
  // close only after the join, when the thread no longer uses them.
  Release();
  uint64_t one = 1;
  (void)!write(stop_fd_, &one, sizeof(one));
  thread_.join();
  close(stop_fd_);
  close(fanotify_fd_);
}

void FileHold::Allow(int event_fd) {
  struct fanotify_response response;
  response.fd = event_fd;
  response.response = FAN_ALLOW;
  (void)!write(fanotify_fd_, &response, sizeof(response));
  close(event_fd);
}

void FileHold::Serve() {
  std::vector<char> buffer(8192);
  while (true) {
    struct pollfd fds[2] = {{fanotify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    ssize_t n = read(fanotify_fd_, buffer.data(), buffer.size());
    if (n <= 0) continue;
    auto* event =
        reinterpret_cast<struct fanotify_event_metadata*>(buffer.data());
    while (FAN_EVENT_OK(event, n)) {
      if (event->fd >= 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        bool ours = event->pid == getpid();
        // Calls by this process or after Release are not counted. With nth 2, the first call makes
        // seen_ 1 and goes through, the second makes it 2 and stays unanswered, the third goes
        // through.
        if (!ours && !released_ && ++seen_ == nth_) {
          held_fd_ = event->fd;
          changed_.notify_all();
        } else {
          Allow(event->fd);
        }
      }
      event = FAN_EVENT_NEXT(event, n);
    }
  }
}

bool FileHold::WaitUntilHeld(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Release sets held_fd_ back to -1, so a wait begun after it runs to the limit and returns
  // false.
  return changed_.wait_for(lock, limit, [this] { return held_fd_ >= 0; });
}

void FileHold::Release() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_ = true;
  if (held_fd_ >= 0) {
    Allow(held_fd_);
    held_fd_ = -1;
  }
}

SmallTmpfs::SmallTmpfs(const std::string& path, size_t bytes) : path_(path) {
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
            options.c_str()) != 0) {
    why_not_ = "cannot mount a tmpfs on " + path + " (" + strerror(errno) +
               "); it needs root";
    return;
  }
  mounted_ = true;
}

SmallTmpfs::~SmallTmpfs() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

bool SmallTmpfs::Fill(const std::string& name) {
  int fd = open((path_ + "/" + name).c_str(),
                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(4096, 'x');
  while (true) {
    ssize_t n = write(fd, block.data(), block.size());
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // What is left may be less than a block.
  while (write(fd, "x", 1) == 1) {
  }
  // errno comes from the one-byte write that ended the loop; another error than ENOSPC means the
  // disk was not filled.
  bool full = errno == ENOSPC;
  close(fd);
  return full;
}

}  // namespace oqlst
