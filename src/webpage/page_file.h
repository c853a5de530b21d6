#ifndef OQLST_WEBPAGE_PAGE_FILE_H_
#define OQLST_WEBPAGE_PAGE_FILE_H_

#include <string>
#include <string_view>

#include "fileio/file_layer.h"
#include "platform/process.h"

namespace oqlst {

// Why the web page's file could not be written: the file layer's error
// number, or 0 with `words` of its own (a symbolic link at the page's
// name).
struct PageFileFailure {
  int number = 0;
  std::string_view words;
  bool failed() const { return number != 0 || !words.empty(); }
};

// The web page's file, written under a temporary name beside its path
// and then renamed over the page, so that a reader finds the old page or
// the new one whole and never a part. The temporary name is a dot name
// that holds the writer's process id, ".master.html.oqlst.4711.Ab3xYz"
// for "master.html"; it is created exclusively, following no link, mode
// 0644. What a page that is not published leaves is the old page.
class PageFile {
 public:
  // `path` the page's Linux path, absolute or in the working directory.
  PageFile(FileLayer& files, Process& process, std::string path);
  // Abandons a page not published.
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Removes the temporary files of earlier writers of this page whose
  // process is gone (regular files of the running user, no other entry),
  // then creates this one's. A symbolic link at the page's name is
  // refused. Nothing is created on a failure.
  PageFileFailure Open();
  // Appends `bytes` to the temporary file; false when they were not all
  // stored (then every later write is refused too).
  bool Write(std::string_view bytes);
  // Closes the temporary file and renames it over the page, which must
  // still be no symbolic link; on a failure the temporary file is removed
  // and the old page left.
  PageFileFailure Publish();
  // Closes and removes the temporary file; the old page stays.
  void Abandon();

  const std::string& path() const { return path_; }
  // The temporary file's name; empty while none is open.
  const std::string& temporary() const { return temporary_; }

 private:
  void RemoveStaleFiles();
  PageFileFailure RefuseLink();

  FileLayer& files_;
  Process& process_;
  std::string path_;
  std::string directory_;     // with its "/", empty for the working one
  std::string stale_prefix_;  // ".NAME.oqlst."
  std::string temporary_;
  FileHandle handle_ = -1;
  bool open_ = false;
  PageFileFailure write_failure_;
};

// The message of a page that cannot be written.
inline constexpr std::string_view kWebPageNotWritten =
    "ERROR: the web page cannot be written";

// The words of a page that is a symbolic link.
inline constexpr std::string_view kPageIsALink =
    "a symbolic link, which is not replaced";

}  // namespace oqlst

#endif  // OQLST_WEBPAGE_PAGE_FILE_H_
