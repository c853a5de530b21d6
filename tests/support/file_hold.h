#ifndef OQLST_TESTS_SUPPORT_FILE_HOLD_H_
#define OQLST_TESTS_SUPPORT_FILE_HOLD_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace oqlst {

// Holds another process's open or read of one regular file until Release,
// through fanotify's permission events: the program under test waits in
// that call as it would on a slow disk or a FIFO with no writer. Needs
// CAP_SYS_ADMIN; where the system refuses, armed() is false and why_not()
// says why (a test skips with it).
class FileHold {
 public:
  enum class Call { kOpen, kRead };

  // Holds the `nth` (from 1) open or read of `path` by another process;
  // the ones before it go through.
  FileHold(const std::string& path, Call call, int nth = 1);
  // Releases what is held.
  ~FileHold();

  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;

  bool armed() const { return fanotify_fd_ >= 0; }
  const std::string& why_not() const { return why_not_; }
  // Waits up to `limit` for the held call to have begun; true when it has.
  bool WaitUntilHeld(
      std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Lets the held call (and every later one) go on.
  void Release();

 private:
  void Serve();
  void Allow(int event_fd);

  int fanotify_fd_ = -1;
  int stop_fd_ = -1;
  int nth_;
  std::string why_not_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int seen_ = 0;
  int held_fd_ = -1;
  bool released_ = false;
};

// A small tmpfs mounted on `path` for as long as the object lives. Needs
// root; where the mount is refused, mounted() is false and why_not() says
// why.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& path, size_t bytes);
  ~SmallTmpfs();

  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  // Fills what is left of it with a file `name` below it, so that the next
  // write finds the disk full.
  bool Fill(const std::string& name);

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_FILE_HOLD_H_
