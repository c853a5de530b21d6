/*
 * Writes the page into a temporary file in the page's own directory and renames it into place at
 * the end. Open clears what dead writers left and creates the file, Write fills it, and Publish or
 * Abandon ends it. The flag open_ tells that the handle and the temporary file still have to be
 * disposed of, and both ways of ending clear it. The first failed write is kept in write_failure_
 * and comes back from Publish, so a caller may write on and ask once at the end.
 */
#include "webpage/page_file.h"

#include <utility>
#include <vector>

#include "platform/error_numbers.h"

namespace oqlst {
namespace {

bool AllDigits(std::string_view text) {
  // At most nine digits, so that the largest, 999999999, fits the int that std::stoi returns.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

PageFile::PageFile(FileLayer& files, Process& process, std::string path)
    : files_(files), process_(process), path_(std::move(path)) {
  const size_t slash = path_.rfind('/');
  // For "web/master.html" the directory is "web/" and the prefix ".master.html.oqlst."; keeping
  // the slash lets names be joined by plain concatenation.
  const std::string name =
      slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (slash != std::string::npos) directory_ = path_.substr(0, slash + 1);
  stale_prefix_ = "." + name + ".oqlst.";
}

PageFile::~PageFile() { Abandon(); }

void PageFile::RemoveStaleFiles() {
  // Names are only gathered during the listing and deleted after it, so the directory does not
  // change while it is read.
  std::vector<std::string> stale;
  const std::string directory = directory_.empty() ? "." : directory_;
  // A directory that cannot be listed leaves nothing to remove here; the
  // create below tells what is wrong with it.
  (void)files_.ListDirectory(directory, [&](std::string_view entry) {
    if (!entry.starts_with(stale_prefix_)) return true;
    std::string_view rest = entry.substr(stale_prefix_.size());
    const size_t dot = rest.find('.');
    // After the prefix come the process id, a dot and six characters: "4711.Ab3xYz" has 11
    // characters and its dot at 4, and 11 - 4 - 1 is 6.
    if (dot == std::string_view::npos || rest.size() - dot - 1 != 6) {
      return true;
    }
    const std::string_view pid = rest.substr(0, dot);
    if (!AllDigits(pid)) return true;
    const int id = std::stoi(std::string(pid));
    ProcessStamp stamp;
    // The running process wrote none yet: one of its id is an earlier
    // process's.
    if (id != process_.Id() && process_.StampOf(id, &stamp)) return true;
    stale.emplace_back(entry);
    return true;
  });
  const uint32_t user = files_.RunningUser();
  for (const std::string& entry : stale) {
    const std::string path = directory_ + entry;
    uint32_t owner = 0;
    if (files_.LookAtEntry(path, &owner) != EntryKind::kRegular ||
        owner != user) {
      continue;
    }
    (void)files_.DeletePath(path);
  }
}

PageFileFailure PageFile::RefuseLink() {
  uint32_t owner = 0;
  if (files_.LookAtEntry(path_, &owner) == EntryKind::kSymbolicLink) {
    return PageFileFailure{0, kPageIsALink};
  }
  return {};
}

PageFileFailure PageFile::Open() {
  // A second Open drops the file of the first, and its write failure with it.
  Abandon();
  write_failure_ = {};
  if (PageFileFailure link = RefuseLink(); link.failed()) return link;
  RemoveStaleFiles();
  const std::string prefix =
      directory_ + stale_prefix_ + std::to_string(process_.Id()) + ".";
  if (FileStatus created =
          files_.CreateUniqueFile(prefix, &handle_, &temporary_);
      !created) {
    temporary_.clear();
    return PageFileFailure{created.number(), {}};
  }
  open_ = true;
  return {};
}

bool PageFile::Write(std::string_view bytes) {
  if (!open_ || write_failure_.failed()) return false;
  while (!bytes.empty()) {
    size_t count = 0;
    if (FileStatus written =
            files_.Write(handle_, bytes.data(), bytes.size(), &count);
        !written) {
      write_failure_ = PageFileFailure{written.number(), {}};
      return false;
    }
    // A write that succeeds but stores nothing would repeat this loop forever, so it counts as a
    // failure.
    if (count == 0) {
      write_failure_ = PageFileFailure{kErrorShortWrite, {}};
      return false;
    }
    bytes.remove_prefix(count);
  }
  return true;
}

PageFileFailure PageFile::Publish() {
  if (!open_) return PageFileFailure{kErrorNotOpen, {}};
  PageFileFailure failure = write_failure_;
  // Cleared before the close, so that the destructor's Abandon does not close the handle again.
  open_ = false;
  // A close may report an error that the writes did not, but an earlier write failure is the one
  // returned.
  if (FileStatus closed = files_.CloseFile(handle_);
      !closed && !failure.failed()) {
    failure = PageFileFailure{closed.number(), {}};
  }
  // Looked at again because the name may have become a link since Open, and the rename would
  // replace the link itself.
  if (!failure.failed()) failure = RefuseLink();
  if (!failure.failed()) {
    if (FileStatus renamed = files_.RenameFile(temporary_, path_); !renamed) {
      failure = PageFileFailure{renamed.number(), {}};
    }
  }
  if (failure.failed()) (void)files_.DeletePath(temporary_);
  temporary_.clear();
  return failure;
}

void PageFile::Abandon() {
  if (!open_) return;
  open_ = false;
  (void)files_.CloseFile(handle_);
  (void)files_.DeletePath(temporary_);
  temporary_.clear();
}

}  // namespace oqlst
