/*
 * Keeps a whole file system in memory, as tables keyed by absolute, normalized paths, so that file
 * operations can run and be made to fail without touching a disk. A typical operation resolves its
 * name, reports itself to Call, which records it and may answer with an armed failure, and only
 * then checks the tables and acts. File contents are strings held by shared pointer: hard links
 * are names with the same string, and an open handle keeps its string when the name is deleted or
 * replaced. Errors that start as errno values pass through FileErrorFromErrno, while those found
 * in the tables are kError constants returned directly.
 */
#include "fakes/fake_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/error_numbers.h"

namespace oqlst {
namespace {

// "/a/b" gives "/a"; "/a" gives "/", and so does a path with no slash, the empty one included.
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return path.substr(0, slash);
}

}  // namespace

// The current directory is set before any name is resolved, since Resolve puts it in front of
// relative names.
FakeFileSystem::FakeFileSystem() : current_directory_("/home") {
  AddDirectory("/home");
}

// Works on the text alone and never looks at links: from "/home", "../a//./b" becomes "/a/b". An
// empty name becomes the current directory, which is why callers that must refuse one test for it
// first.
std::string FakeFileSystem::Resolve(std::string_view name) const {
  std::string text;
  if (!name.starts_with('/')) text = current_directory_ + "/";
  text += name;

  // The parts are views into `text`, which must stay unchanged until the path is built.
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view()
                                           : rest.substr(slash + 1);
    // Empty parts come from the leading slash and from doubled or trailing ones.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." at the root stays at the root.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string path;
  for (std::string_view part : parts) {
    path += '/';
    path += part;
  }
  return path;
}

// Records the call, then says whether an armed failure strikes it, with its errno in `error`. The
// observer runs before the failures are examined, so one it arms with a count of 1 can strike this
// same call.
bool FakeFileSystem::Call(FileOp op, const std::string& path, int* error) {
  calls_.push_back({op, path});
  if (observer_) observer_(calls_.back());
  bool fired = false;
  for (Failure& failure : failures_) {
    if (failure.op != op) continue;
    if (!failure.path.empty() && failure.path != path) continue;
    // Each matching failure counts down, even after another has fired. Armed with 2, one goes to 1
    // at the first match and to 0, firing, at the second. If two reach 0 together, the earlier one
    // gives the error and both are spent.
    if (--failure.calls_left == 0 && !fired) {
      fired = true;
      *error = failure.error;
    }
  }
  std::erase_if(failures_,
                [](const Failure& failure) { return failure.calls_left <= 0; });
  return fired;
}

// An unknown handle gives an empty path, so only a failure armed for any path can strike its
// calls.
std::string FakeFileSystem::PathOf(FileHandle handle) const {
  auto it = handles_.find(handle);
  return it == handles_.end() ? std::string() : it->second.path;
}

// With only "/home" present, "/home/x" is a missing file but "/no/x" a missing path.
int FakeFileSystem::MissingError(const std::string& path) const {
  return directories_.count(ParentOf(path)) != 0 ? kErrorFileNotFound
                                                 : kErrorPathNotFound;
}

// `name` is what later calls on the handle are recorded and failed under; `path` is where the
// bytes are. The path must already be in files_, since the lookup by [] would otherwise add a null
// string.
int FakeFileSystem::OpenHandle(const std::string& name, const std::string& path,
                               bool writable, FileHandle* handle) {
  // The lowest free number from 3 up, as POSIX gives descriptors once 0 to 2 are the standard
  // streams.
  FileHandle number = 3;
  while (handles_.count(number) != 0) ++number;
  handles_[number] = Handle{name, files_[path], 0, writable};
  *handle = number;
  return 0;
}

// The armed failure is tried before the handle limit and the tables, so a test's fault wins over
// the state of the files. An empty name is still recorded, with an empty path.
int FakeFileSystem::OpenForReading(const char* name, FileHandle* handle,
                                   uint64_t* size) {
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kOpen, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kOpen);
  }
  if (handle_limit_ >= 0 && OpenHandleCount() >= handle_limit_) {
    return FileErrorFromErrno(EMFILE, FileOp::kOpen);
  }
  if (path.empty()) return kErrorFileNotFound;
  // The handle's calls go by the name opened, a link's own name included,
  // as the faults armed for them do.
  const std::string opened = path;
  path = Follow(path);
  if (directories_.count(path) != 0 || special_.count(path) != 0)
    return kErrorAccessDenied;
  auto file = files_.find(path);
  if (file == files_.end()) return MissingError(path);
  // A file being written can't be opened for reading. Comparing the strings rather than the paths
  // catches it under its other hard links and after a rename.
  for (const auto& [number, open] : handles_) {
    if (open.writable && open.bytes == file->second) return kErrorAccessDenied;
  }
  *size = file->second->size();
  return OpenHandle(opened, path, false, handle);
}

// Unlike opening for reading, this doesn't follow a link: a link or special file at the name is
// refused.
int FakeFileSystem::CreateForWriting(const char* name, FileHandle* handle,
                                     uint64_t* replaced_names) {
  *replaced_names = 0;
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kCreate, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kCreate);
  }
  if (handle_limit_ >= 0 && OpenHandleCount() >= handle_limit_) {
    return FileErrorFromErrno(EMFILE, FileOp::kCreate);
  }
  if (path.empty()) return kErrorFileNotFound;
  if (directories_.count(path) != 0) return kErrorAccessDenied;
  if (directories_.count(ParentOf(path)) == 0) return kErrorPathNotFound;
  if (read_only_.count(path) != 0) return kErrorAccessDenied;
  if (special_.count(path) != 0 || links_.count(path) != 0) {
    return kErrorAccessDenied;
  }
  auto it = files_.find(path);
  uint64_t names = 0;
  if (it != files_.end()) (void)CountLinks(path.c_str(), &names);
  // If "/a" and "/b" are one file, creating "/a" reports 2 names and gives "/a" a new empty
  // string, while "/b" keeps the old bytes.
  if (names > 1) {
    // The name is taken from the file; its other names keep it.
    *replaced_names = names;
    files_[path] = std::make_shared<std::string>();
  } else if (it == files_.end()) {
    files_[path] = std::make_shared<std::string>();
  } else {
    it->second->clear();  // the same file, emptied, as every handle sees it
  }
  // Remembers which string was made here, so that Delete can tell this file from a later one of
  // the same name.
  created_[path] = files_[path];
  return OpenHandle(path, path, true, handle);
}

// The end of the file is success with a count of 0. A handle opened for writing can't be read.
int FakeFileSystem::Read(FileHandle handle, void* buffer, size_t size,
                         size_t* count) {
  *count = 0;
  int error = 0;
  if (Call(FileOp::kRead, PathOf(handle), &error)) {
    return FileErrorFromErrno(error, FileOp::kRead);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.writable) {
    return FileErrorFromErrno(EBADF, FileOp::kRead);
  }
  Handle& open = it->second;
  const std::string& bytes = *open.bytes;
  // Seek may have gone past the end, or the file may have been emptied since; without this test
  // the unsigned subtraction below would wrap.
  if (open.position >= bytes.size()) return 0;
  size_t n = std::min<uint64_t>(size, bytes.size() - open.position);
  std::memcpy(buffer, bytes.data() + open.position, n);
  open.position += n;
  *count = n;
  return 0;
}

// A full disk is success with a short count, not an error, whether it comes from an armed ENOSPC
// or EDQUOT or from the file's size limit. With a limit of 10 and the position at 8, writing 5
// bytes stores 2, and the next write stores 0.
int FakeFileSystem::Write(FileHandle handle, const void* buffer, size_t size,
                          size_t* count) {
  *count = 0;
  int error = 0;
  if (Call(FileOp::kWrite, PathOf(handle), &error)) {
    if (error == ENOSPC || error == EDQUOT) return 0;
    return FileErrorFromErrno(error, FileOp::kWrite);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.writable) {
    return FileErrorFromErrno(EBADF, FileOp::kWrite);
  }
  Handle& open = it->second;
  // Tested at each write, so a file made read-only after it was opened refuses from then on.
  if (read_only_.count(open.path) != 0) return kErrorAccessDenied;
  size_t n = std::min<uint64_t>(size, RoomAt(open));
  if (n == 0) return 0;
  std::string& bytes = *open.bytes;
  // A write past the end fills the gap with zeros: 2 bytes at position 5 of a 3-byte file make it
  // 7 long, with bytes 3 and 4 zero.
  if (bytes.size() < open.position + n) bytes.resize(open.position + n, '\0');
  std::memcpy(bytes.data() + open.position, buffer, n);
  open.position += n;
  *count = n;
  return 0;
}

// The limit goes by the name the handle was opened with, and is a highest position rather than a
// budget: writing again over earlier bytes uses up nothing.
uint64_t FakeFileSystem::RoomAt(const Handle& open) const {
  auto limit = size_limits_.find(open.path);
  if (limit == size_limits_.end()) return UINT64_MAX;
  return open.position >= limit->second ? 0 : limit->second - open.position;
}

// Copies from one handle's position to the other's and moves both. Failures are matched against
// the source's name. When copying is switched off, the call isn't recorded and uses up no armed
// failure.
int FakeFileSystem::CopyRange(FileHandle from, FileHandle to, size_t size,
                              size_t* count) {
  *count = 0;
  if (!copy_range_allowed_) return FileErrorFromErrno(ENOSYS, FileOp::kCopy);
  int error = 0;
  if (Call(FileOp::kCopy, PathOf(from), &error)) {
    return FileErrorFromErrno(error, FileOp::kCopy);
  }
  auto in = handles_.find(from);
  auto out = handles_.find(to);
  if (in == handles_.end() || out == handles_.end() || in->second.writable ||
      !out->second.writable) {
    return FileErrorFromErrno(EBADF, FileOp::kCopy);
  }
  Handle& source = in->second;
  Handle& target = out->second;
  if (read_only_.count(target.path) != 0) return kErrorAccessDenied;
  const std::string& bytes = *source.bytes;
  // The source's end is tested before the target's room, so a finished copy succeeds even onto a
  // full target.
  if (source.position >= bytes.size()) return 0;
  size_t n = std::min<uint64_t>(size, bytes.size() - source.position);
  n = std::min<uint64_t>(n, copy_size_limit_);
  n = std::min<uint64_t>(n, RoomAt(target));
  // A full target is an error here, where Write reports success with a count of 0.
  if (n == 0) return FileErrorFromErrno(ENOSPC, FileOp::kCopy);
  // A file opened for reading and then created again has one string behind both handles. The
  // resize below could move that string's bytes, so they are copied out first.
  const std::string chunk = bytes.substr(source.position, n);
  std::string& stored = *target.bytes;
  if (stored.size() < target.position + n) {
    stored.resize(target.position + n, '\0');
  }
  std::memcpy(stored.data() + target.position, chunk.data(), n);
  source.position += n;
  target.position += n;
  *count = n;
  return 0;
}

// A position past the end is accepted: a read there finds the end, and a write fills the gap.
int FakeFileSystem::Seek(FileHandle handle, int64_t position) {
  int error = 0;
  if (Call(FileOp::kSeek, PathOf(handle), &error)) {
    return FileErrorFromErrno(error, FileOp::kSeek);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) return FileErrorFromErrno(EBADF, FileOp::kSeek);
  if (position < 0) return FileErrorFromErrno(EINVAL, FileOp::kSeek);
  it->second.position = static_cast<uint64_t>(position);
  return 0;
}

// The handle is gone even when an armed failure makes the call fail, so a caller must not close it
// again. Its name is looked up before the erase, as the failure is matched by it.
int FakeFileSystem::Close(FileHandle handle) {
  int error = 0;
  bool fired = Call(FileOp::kClose, PathOf(handle), &error);
  if (handles_.erase(handle) == 0) {
    return FileErrorFromErrno(fired ? error : EBADF, FileOp::kClose);
  }
  return fired ? FileErrorFromErrno(error, FileOp::kClose) : 0;
}

// The name is the prefix and a six-digit count. From "/home", the prefix "t/x" first makes
// "/home/t/x000001" and returns "t/x000001", keeping the prefix as it was given.
int FakeFileSystem::CreateUniqueFile(const char* prefix, FileHandle* handle,
                                     std::string* name) {
  std::string path;
  // Taken names are skipped before the call is recorded, so the record holds only the name settled
  // on. The count never goes back, so a deleted file's name isn't given out again.
  do {
    std::string count = std::to_string(++unique_count_);
    path = Resolve(std::string(prefix) + std::string(6 - count.size(), '0') +
                   count);
  } while (Exists(path));
  int error = 0;
  if (Call(FileOp::kCreate, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kCreate);
  }
  if (handle_limit_ >= 0 && OpenHandleCount() >= handle_limit_) {
    return FileErrorFromErrno(EMFILE, FileOp::kCreate);
  }
  if (directories_.count(ParentOf(path)) == 0) return kErrorPathNotFound;
  // It is the directory that must be writable here, as the file is new.
  if (read_only_.count(ParentOf(path)) != 0) return kErrorAccessDenied;
  files_[path] = std::make_shared<std::string>();
  created_[path] = files_[path];
  *name = std::string(prefix) + path.substr(path.size() - 6);
  return OpenHandle(path, path, true, handle);
}

// Recorded and failed under the target's name, not the source's. Only plain files move; any other
// source is reported missing.
int FakeFileSystem::Rename(const char* from, const char* to) {
  const std::string source = Resolve(from);
  const std::string target = Resolve(to);
  int error = 0;
  if (Call(FileOp::kRename, target, &error)) {
    return FileErrorFromErrno(error, FileOp::kRename);
  }
  auto file = files_.find(source);
  if (file == files_.end()) return MissingError(source);
  if (directories_.count(target) != 0) return kErrorAccessDenied;
  if (directories_.count(ParentOf(target)) == 0) return kErrorPathNotFound;
  // A link or special file at the target is replaced itself; the link isn't followed.
  links_.erase(target);
  special_.erase(target);
  // Holds the string while the old name is erased, which would otherwise release it. Handles open
  // on a replaced target keep that file's old string.
  std::shared_ptr<std::string> bytes = file->second;
  files_.erase(file);
  files_[target] = std::move(bytes);
  // The owner goes with the file. A source with no owner set must also clear the target's, or the
  // moved file would take the owner of the one it replaced.
  if (auto owner = owners_.find(source); owner != owners_.end()) {
    owners_[target] = owner->second;
    owners_.erase(owner);
  } else {
    owners_.erase(target);
  }
  return 0;
}

// Describes the name itself without following a link. It isn't reported to Call, so it is neither
// recorded nor open to armed failures.
EntryKind FakeFileSystem::LookAtEntry(const char* name, uint32_t* owner) {
  const std::string path = Resolve(name);
  auto owned = owners_.find(path);
  *owner = owned == owners_.end() ? kFakeUser : owned->second;
  if (links_.count(path) != 0) return EntryKind::kSymbolicLink;
  if (auto special = special_.find(path); special != special_.end()) {
    switch (special->second) {
      case FakeFileKind::kFifo:
        return EntryKind::kFifo;
      case FakeFileKind::kSocket:
        return EntryKind::kSocket;
      case FakeFileKind::kDevice:
        return EntryKind::kDevice;
    }
  }
  if (directories_.count(path) != 0) return EntryKind::kDirectory;
  if (files_.count(path) != 0) return EntryKind::kRegular;
  *owner = 0;
  return EntryKind::kMissing;
}

int FakeFileSystem::Delete(const char* name) {
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kDelete, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kDelete);
  }
  if (path.empty()) return kErrorFileNotFound;
  if (directories_.count(path) != 0) return kErrorAccessDenied;
  auto file = files_.find(path);
  auto created = created_.find(path);
  // Adding a file again under a created name gives it a new string, so the comparison fails and
  // the newcomer stays. created_ shares ownership of its string, so no later string can have the
  // same address and pass for it. The entry outlives the deletion, so the rule still holds for a
  // file added afterwards.
  if (created != created_.end() && Exists(path) &&
      (file == files_.end() || created->second != file->second)) {
    return kErrorFileNotFound;  // another file has taken the name of the one
                                // created here
  }
  // Removes the link, not what it points to.
  if (special_.erase(path) != 0 || links_.erase(path) != 0) return 0;
  if (file == files_.end()) return MissingError(path);
  files_.erase(file);
  // Otherwise a new file of this name would start out read-only.
  read_only_.erase(path);
  return 0;
}

// Replaces the leftmost link in the path and starts again, since the result may lead through
// further links. With "/a" linked to "/b", "/a/c" becomes "/b/c". After 40 rounds the path is
// returned as it then stands, so a loop ends in a lookup of the link's own name.
std::string FakeFileSystem::Follow(const std::string& path) const {
  std::string followed = path;
  // Linux gives up after 40 links on one path; so does this.
  for (int links = 0; links < 40 && !links_.empty(); ++links) {
    size_t end = 1;
    auto link = links_.end();
    for (; end <= followed.size(); ++end) {
      // Only whole components are tried, so a link "/a" doesn't match "/ab".
      if (end != followed.size() && followed[end] != '/') continue;
      link = links_.find(followed.substr(0, end));
      if (link != links_.end()) break;
    }
    if (link == links_.end()) break;
    followed = link->second + followed.substr(end);
  }
  return followed;
}

// True for a link, a special file, or a file that has another name. A missing name isn't refused,
// and directories aren't considered, so callers test for those first.
bool FakeFileSystem::RefusedForCreating(const std::string& path) const {
  if (special_.count(path) != 0 || links_.count(path) != 0) return true;
  auto file = files_.find(path);
  if (file == files_.end()) return false;
  for (const auto& [other, bytes] : files_) {
    if (other != path && bytes == file->second) return true;
  }
  return false;
}

// An empty path is in no table and so comes out as a missing path. The new directory is stored
// resolved, ready for Resolve to prefix.
int FakeFileSystem::ChangeDirectory(const char* path) {
  std::string resolved = path[0] == '\0' ? std::string() : Resolve(path);
  int error = 0;
  if (Call(FileOp::kChangeDirectory, resolved, &error)) {
    return FileErrorFromErrno(error, FileOp::kChangeDirectory);
  }
  if (directories_.count(resolved) == 0) return kErrorPathNotFound;
  current_directory_ = resolved;
  return 0;
}

// `holder` receives the record in the file, cut to fit and ended with a null, also when the lock
// is refused, so the caller can say who holds it.
int FakeFileSystem::LockFile(const char* name, char* holder,
                             size_t holder_size) {
  if (holder_size > 0) holder[0] = '\0';
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kLock, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kLock);
  }
  if (path.empty()) return kErrorFileNotFound;
  if (directories_.count(path) != 0) return kErrorAccessDenied;
  if (directories_.count(ParentOf(path)) == 0) return kErrorPathNotFound;
  // The lock file is opened without following a link, and only a plain
  // file of one name is taken.
  if (RefusedForCreating(path)) return kErrorAccessDenied;
  bool held = held_locks_.count(path) != 0;
  if (held) {
    auto late = late_records_.find(path);
    // The count is compared before it is lowered: with 2 refusals, the first two find 2 and 1, and
    // the third finds 0 and writes the record. That happens before the file is looked up below, so
    // the third refusal already shows it.
    if (late != late_records_.end() && late->second.refusals-- <= 0) {
      files_[path] = std::make_shared<std::string>(late->second.record);
      late_records_.erase(late);
    }
  } else if (read_only_.count(path) != 0) {
    return kErrorAccessDenied;
  }
  auto file = files_.find(path);
  if (file != files_.end() && holder_size > 0) {
    size_t n = std::min(file->second->size(), holder_size - 1);
    std::memcpy(holder, file->second->data(), n);
    holder[n] = '\0';
  }
  if (held) return FileErrorFromErrno(EWOULDBLOCK, FileOp::kLock);
  // A record left by an earlier holder stays in the file until WriteLockRecord replaces it.
  if (file == files_.end()) files_[path] = std::make_shared<std::string>();
  locked_path_ = path;
  return 0;
}

// Looks at a lock file without taking the lock or creating anything. The call is recorded and
// armed as kOpen, though its error is translated as kLock.
int FakeFileSystem::InspectLockFile(const char* name, LockFileEntry* entry,
                                    char* holder, size_t holder_size) {
  if (holder_size > 0) holder[0] = '\0';
  *entry = LockFileEntry();
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kOpen, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kLock);
  }
  if (path.empty()) return kErrorFileNotFound;
  if (directories_.count(path) != 0) {
    *entry = {EntryKind::kDirectory, 2};
    return kErrorAccessDenied;
  }
  if (directories_.count(ParentOf(path)) == 0) return kErrorPathNotFound;
  if (links_.count(path) != 0) {
    *entry = {EntryKind::kSymbolicLink, 1};
    return kErrorAccessDenied;
  }
  if (auto special = special_.find(path); special != special_.end()) {
    *entry = {special->second == FakeFileKind::kFifo     ? EntryKind::kFifo
              : special->second == FakeFileKind::kSocket ? EntryKind::kSocket
                                                         : EntryKind::kDevice,
              1};
    return kErrorAccessDenied;
  }
  auto file = files_.find(path);
  // No file is success, with `entry` left at its defaults.
  if (file == files_.end()) return 0;
  entry->kind = EntryKind::kRegular;
  (void)CountLinks(name, &entry->links);
  // The kind and link count are filled in by now, so a caller that is refused can still see what
  // is there.
  if (RefusedForCreating(path) || read_only_.count(path) != 0) {
    return kErrorAccessDenied;
  }
  if (holder_size > 0) {
    size_t n = std::min(file->second->size(), holder_size - 1);
    std::memcpy(holder, file->second->data(), n);
    holder[n] = '\0';
  }
  return 0;
}

// Needs an earlier LockFile that succeeded, and writes to the latest file locked. Without one it
// fails before the call is recorded.
int FakeFileSystem::WriteLockRecord(const char* record, size_t size) {
  if (locked_path_.empty()) return kErrorInvalidHandle;
  int error = 0;
  if (Call(FileOp::kWrite, locked_path_, &error)) {
    return FileErrorFromErrno(error, FileOp::kWrite);
  }
  files_[locked_path_] = std::make_shared<std::string>(record, size);
  return 0;
}

int FakeFileSystem::FreeSpace(const char*, uint64_t* bytes) {
  *bytes = free_space_;
  return 0;
}

int FakeFileSystem::CountLinks(const char* name, uint64_t* links) {
  *links = 0;
  if (name[0] == '\0') return kErrorFileNotFound;
  std::string path = Resolve(name);
  if (directories_.count(path) != 0) {
    *links = 2;
    return 0;
  }
  if (links_.count(path) != 0 || special_.count(path) != 0) {
    *links = 1;
    return 0;
  }
  auto file = files_.find(path);
  if (file == files_.end()) return MissingError(path);
  // Names of one file share one string; the name asked about is counted too, so a plain file has
  // at least 1.
  for (const auto& [other, bytes] : files_) {
    if (bytes == file->second) ++*links;
  }
  return 0;
}

// The names are gathered before the first visit, so `visit` may add or delete files without
// upsetting the walk. Stopping early by returning false is still success.
int FakeFileSystem::ListDirectory(
    const char* path, const std::function<bool(std::string_view name)>& visit) {
  std::string resolved = path[0] == '\0' ? std::string() : Resolve(path);
  int error = 0;
  if (Call(FileOp::kListDirectory, resolved, &error)) {
    return FileErrorFromErrno(error, FileOp::kListDirectory);
  }
  resolved = Follow(resolved);
  if (directories_.count(resolved) == 0) return kErrorPathNotFound;
  // Every kind of entry below `resolved`, merged in byte order.
  std::set<std::string> names;
  // The closing slash keeps "/ab/x" out of a listing of "/a".
  std::string prefix = resolved == "/" ? "/" : resolved + "/";
  // Takes direct children only: below "/home/", "/home/a" gives "a" and "/home/a/b" nothing. The
  // size test leaves out the root itself.
  auto below = [&](const std::string& entry) {
    if (entry.size() <= prefix.size() || !entry.starts_with(prefix)) return;
    std::string_view rest = std::string_view(entry).substr(prefix.size());
    if (rest.find('/') == std::string_view::npos) names.emplace(rest);
  };
  // Paths with one prefix lie side by side in the sorted table, so the walk can stop at the first
  // without it.
  for (auto it = files_.lower_bound(prefix);
       it != files_.end() && it->first.starts_with(prefix); ++it) {
    below(it->first);
  }
  for (auto it = directories_.lower_bound(prefix);
       it != directories_.end() && it->starts_with(prefix); ++it) {
    below(*it);
  }
  for (const auto& [entry, kind] : special_) below(entry);
  for (const auto& [entry, target] : links_) below(entry);
  auto order = listing_orders_.find(resolved);
  if (order != listing_orders_.end()) {
    for (const std::string& name : order->second) {
      // Erasing the name keeps the loop below from visiting it again, and passes over names in the
      // order that don't exist.
      if (names.erase(name) != 0 && !visit(name)) return 0;
    }
  }
  for (const std::string& name : names) {
    if (!visit(name)) break;
  }
  return 0;
}

// ListDirectory looks the order up after following links, so `directory` must be the real
// directory, not a link to it.
void FakeFileSystem::SetListingOrder(std::string_view directory,
                                     std::vector<std::string> names) {
  listing_orders_[Resolve(directory)] = std::move(names);
}

// A link counts even when its target is missing, which Probe alone would report as missing.
bool FakeFileSystem::HasEntry(const char* name) {
  if (name[0] == '\0') return false;
  std::string path = Resolve(name);
  return links_.count(path) != 0 || Probe(name) != NodeKind::kMissing;
}

bool FakeFileSystem::HomeOfUser(const char* user, std::string* home) {
  auto it = users_.find(user);
  if (it == users_.end()) return false;
  *home = it->second;
  return true;
}

// Makes LockFile refuse this path as held by someone else. The file needn't exist; the refusal
// then comes with an empty holder.
void FakeFileSystem::HoldLock(std::string_view path) {
  held_locks_.insert(Resolve(path));
}

// Has an effect only on a path also given to HoldLock. With 0 refusals, the first refusal already
// shows the record.
void FakeFileSystem::WriteRecordAfterRefusals(std::string_view path,
                                              int refusals,
                                              std::string record) {
  late_records_[Resolve(path)] = LateRecord{refusals, std::move(record)};
}

// Follows links, so a dangling one is missing. Special files count as files; Inspect's `regular`
// tells them apart.
NodeKind FakeFileSystem::Probe(const char* name) {
  if (name[0] == '\0') return NodeKind::kMissing;
  std::string path = Follow(Resolve(name));
  if (directories_.count(path) != 0) return NodeKind::kDirectory;
  if (files_.count(path) != 0 || special_.count(path) != 0) {
    return NodeKind::kFile;
  }
  return NodeKind::kMissing;
}

FileFacts FakeFileSystem::Inspect(const char* name) {
  FileFacts facts;
  facts.kind = Probe(name);
  if (facts.kind == NodeKind::kMissing) return facts;
  std::string path = Follow(Resolve(name));
  auto file = files_.find(path);
  facts.regular = file != files_.end();
  if (facts.regular) facts.size = file->second->size();
  facts.may_write = read_only_.count(path) == 0;
  facts.may_execute =
      facts.kind == NodeKind::kDirectory || executable_.count(path) != 0;
  auto owner = owners_.find(path);
  facts.owner = owner == owners_.end() ? kFakeUser : owner->second;
  return facts;
}

// Set on the path as written. For a link, LookAtEntry reports the link's own owner and Inspect
// that of its target.
void FakeFileSystem::SetOwner(std::string_view path, uint32_t owner) {
  owners_[Resolve(path)] = owner;
}

// Gives the absolute path stored by AddSymbolicLink, which may differ from the text the link was
// made with.
bool FakeFileSystem::LinkTarget(const char* name, std::string* target) {
  auto link = links_.find(Resolve(name));
  if (link == links_.end()) return false;
  *target = link->second;
  return true;
}

bool FakeFileSystem::UserName(uint32_t id, std::string* name) {
  auto it = user_names_.find(id);
  if (it == user_names_.end()) return false;
  *name = it->second;
  return true;
}

void FakeFileSystem::SetExecutable(std::string_view path) {
  executable_.insert(Resolve(path));
}

int FakeFileSystem::RealPath(const char* path, std::string* real) {
  if (path[0] == '\0') return kErrorFileNotFound;
  std::string resolved = Follow(Resolve(path));
  if (directories_.count(resolved) == 0 && files_.count(resolved) == 0 &&
      special_.count(resolved) == 0) {
    return MissingError(resolved);
  }
  *real = resolved;
  return 0;
}

// Gives the name a new string, so handles already open keep reading the old contents. AppendToFile
// is the one that changes a file under them.
void FakeFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  std::string resolved = Resolve(path);
  AddDirectory(ParentOf(resolved));
  files_[resolved] = std::make_shared<std::string>(bytes);
}

// Changes the shared string, so open handles and other hard links see the added bytes. The file
// must exist, or at() throws.
void FakeFileSystem::AppendToFile(std::string_view path,
                                  std::string_view bytes) {
  files_.at(Resolve(path))->append(bytes);
}

void FakeFileSystem::AddSpecialFile(std::string_view path, FakeFileKind kind) {
  std::string resolved = Resolve(path);
  AddDirectory(ParentOf(resolved));
  files_.erase(resolved);
  special_[resolved] = kind;
}

// A relative target is resolved now, against the current directory: from "/home", "x" becomes
// "/home/x" wherever the link lies. The target needn't exist.
void FakeFileSystem::AddSymbolicLink(std::string_view path,
                                     std::string_view target) {
  std::string resolved = Resolve(path);
  AddDirectory(ParentOf(resolved));
  files_.erase(resolved);
  links_[resolved] = Resolve(target);
}

// Both names share one string, which is what CountLinks and RefusedForCreating look for.
// `existing` must be a plain file, or at() throws.
void FakeFileSystem::AddHardLink(std::string_view path,
                                 std::string_view existing) {
  std::string resolved = Resolve(path);
  AddDirectory(ParentOf(resolved));
  files_[resolved] = files_.at(Resolve(existing));
}

void FakeFileSystem::AddDirectory(std::string_view path) {
  std::string resolved = Resolve(path);
  // Adds missing parents upwards and stops at the first directory already there, whose own parents
  // were added along with it.
  while (directories_.insert(resolved).second && resolved != "/") {
    resolved = ParentOf(resolved);
  }
  directories_.insert("/");
}

// Looks for the name itself, so a dangling link exists.
bool FakeFileSystem::Exists(std::string_view path) const {
  std::string resolved = Resolve(path);
  return files_.count(resolved) != 0 || directories_.count(resolved) != 0 ||
         special_.count(resolved) != 0 || links_.count(resolved) != 0;
}

bool FakeFileSystem::IsDirectory(std::string_view path) const {
  return directories_.count(Resolve(path)) != 0;
}

// A missing file and an empty one both give an empty string; Exists tells them apart.
std::string FakeFileSystem::Contents(std::string_view path) const {
  auto it = files_.find(Resolve(path));
  return it == files_.end() ? std::string() : *it->second;
}

void FakeFileSystem::SetReadOnly(std::string_view path) {
  read_only_.insert(Resolve(path));
}

// The `nth` matching call from now on fails, once, counting from 1; an empty path matches any.
// `error` is an errno value. Calls on a handle match by the name it was opened with, renames by
// their target.
void FakeFileSystem::FailCall(FileOp op, std::string_view path, int nth,
                              int error) {
  failures_.push_back(
      {op, path.empty() ? std::string() : Resolve(path), nth, error});
}

// Holds for handles already open too, but doesn't shorten what the file has.
void FakeFileSystem::LimitFileSize(std::string_view path, size_t limit) {
  size_limits_[Resolve(path)] = limit;
}

// A negative limit means none. At the limit, opening and creating fail as EMFILE.
void FakeFileSystem::LimitOpenHandles(int limit) { handle_limit_ = limit; }

void FakeFileSystem::SetCallObserver(
    std::function<void(const FakeFileCall&)> observer) {
  observer_ = std::move(observer);
}

}  // namespace oqlst
