/*
 * Holds files and directories in memory under absolute paths and answers with the file layer's
 * error numbers. Operations pass through Call, which records them and may fire a failure planned
 * with FailCall before the state is touched; Close alone still does its work then. A file's bytes
 * are a shared string that the path and its open handles all point to, so a handle sees later
 * writes and outlives a delete. Read-only marks and size limits hang on the path instead, and are
 * looked up again at each write.
 */
#include "platform/fake_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace oqlst {
namespace {

// "/home/a.txt" gives "/home"; "/a" and "/" both give "/", so a climb through parents ends at the
// root.
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return path.substr(0, slash);
}

}  // namespace

FakeFileSystem::FakeFileSystem() : current_directory_("/home") {
  AddDirectory("/home");
}

// Works on the text alone, without looking at what exists. In "/home", "../x//./y" becomes
// "/home/../x//./y" and then "/x/y"; a ".." at the root has nothing to drop and is ignored.
std::string FakeFileSystem::Resolve(std::string_view name) const {
  std::string text;
  if (!name.starts_with('/')) text = current_directory_ + "/";
  text += name;

  // The parts are views into `text`, which must not change until the path is built.
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view()
                                           : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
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

bool FakeFileSystem::Call(FileOp op, const std::string& path, int* error) {
  calls_.push_back({op, path});
  // The observer runs before the failures are counted and before the operation has any effect, so
  // it sees the state the call will meet.
  if (observer_) observer_(calls_.back());
  bool fired = false;
  for (Failure& failure : failures_) {
    if (failure.op != op) continue;
    if (!failure.path.empty() && failure.path != path) continue;
    // Every matching failure counts down, even when another fires. With two planned as first and
    // second call, the first call fires one and brings the other to 1, and the next call fires
    // that. When two reach 0 together, the one planned earlier gives the error and both are spent.
    if (--failure.calls_left == 0 && !fired) {
      fired = true;
      *error = failure.error;
    }
  }
  std::erase_if(failures_,
                [](const Failure& failure) { return failure.calls_left <= 0; });
  return fired;
}

// An unknown handle gives an empty path, so the call is still recorded and can still meet a
// failure planned for any path.
std::string FakeFileSystem::PathOf(FileHandle handle) const {
  auto it = handles_.find(handle);
  return it == handles_.end() ? std::string() : it->second.path;
}

// With only "/home" present, "/home/x" gives 2 and "/none/x" gives 3.
int FakeFileSystem::MissingError(const std::string& path) const {
  return directories_.count(ParentOf(path)) != 0 ? 2 : 3;
}

int FakeFileSystem::OpenHandle(const std::string& path, bool writable,
                               FileHandle* handle) {
  // The lowest free number from 3 up, clear of the standard streams: with 3 and 5 open, the next
  // is 4.
  FileHandle number = 3;
  while (handles_.count(number) != 0) ++number;
  // The path must already be in files_, or the lookup would add an entry with no string behind it.
  handles_[number] = Handle{path, files_[path], 0, writable};
  *handle = number;
  return 0;
}

int FakeFileSystem::OpenForReading(const char* name, FileHandle* handle) {
  // An empty name is kept empty, since Resolve would turn it into the current directory.
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kOpen, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kOpen);
  }
  // A negative limit means none. The test comes before the name is looked at, so at the limit even
  // a missing file reports EMFILE.
  if (handle_limit_ >= 0 && OpenHandleCount() >= handle_limit_) {
    return FileErrorFromErrno(EMFILE, FileOp::kOpen);
  }
  if (path.empty()) return 2;
  if (directories_.count(path) != 0) return 5;
  auto file = files_.find(path);
  if (file == files_.end()) return MissingError(path);
  for (const auto& [number, open] : handles_) {
    // Compares the strings, not the paths: a file deleted and created anew has another string, so
    // a writer still open on the old one does not block it.
    if (open.writable && open.bytes == file->second) return 5;
  }
  return OpenHandle(path, false, handle);
}

// Every refusal comes before the file is emptied, so a refused file keeps its bytes. A missing
// parent directory is not created.
int FakeFileSystem::CreateForWriting(const char* name, FileHandle* handle) {
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kCreate, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kCreate);
  }
  if (handle_limit_ >= 0 && OpenHandleCount() >= handle_limit_) {
    return FileErrorFromErrno(EMFILE, FileOp::kCreate);
  }
  if (path.empty()) return 2;
  if (directories_.count(path) != 0) return 5;
  if (directories_.count(ParentOf(path)) == 0) return 3;
  if (read_only_.count(path) != 0) return 5;
  auto it = files_.find(path);
  if (it == files_.end()) {
    files_[path] = std::make_shared<std::string>();
  } else {
    it->second->clear();  // the same file, emptied, as every handle sees it
  }
  return OpenHandle(path, true, handle);
}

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
  // A Seek, or an emptying through CreateForWriting, can leave the position beyond the end;
  // without this test the subtraction below would wrap around.
  if (open.position >= bytes.size()) return 0;
  size_t n = std::min<uint64_t>(size, bytes.size() - open.position);
  std::memcpy(buffer, bytes.data() + open.position, n);
  open.position += n;
  *count = n;
  return 0;
}

int FakeFileSystem::Write(FileHandle handle, const void* buffer, size_t size,
                          size_t* count) {
  *count = 0;
  int error = 0;
  if (Call(FileOp::kWrite, PathOf(handle), &error)) {
    // A planned full disk is a success with a count of 0, as the interface reports it.
    if (error == ENOSPC || error == EDQUOT) return 0;
    return FileErrorFromErrno(error, FileOp::kWrite);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.writable) {
    return FileErrorFromErrno(EBADF, FileOp::kWrite);
  }
  Handle& open = it->second;
  if (read_only_.count(open.path) != 0) return 5;
  size_t n = std::min<uint64_t>(size, RoomAt(open));
  // Leaves before the resize, so a write with no room does not pad the file with zeros up to a
  // position beyond its end.
  if (n == 0) return 0;
  std::string& bytes = *open.bytes;
  if (bytes.size() < open.position + n) bytes.resize(open.position + n, '\0');
  std::memcpy(bytes.data() + open.position, buffer, n);
  open.position += n;
  *count = n;
  return 0;
}

// The limit is an offset in the file, not a budget for each write: with a limit of 10 and the
// position at 8, a write of 5 bytes stores 2.
uint64_t FakeFileSystem::RoomAt(const Handle& open) const {
  auto limit = size_limits_.find(open.path);
  if (limit == size_limits_.end()) return UINT64_MAX;
  return open.position >= limit->second ? 0 : limit->second - open.position;
}

int FakeFileSystem::CopyRange(FileHandle from, FileHandle to, size_t size,
                              size_t* count) {
  *count = 0;
  // Returns before Call, so a switched-off copy is neither recorded nor counted against planned
  // failures.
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
  if (read_only_.count(target.path) != 0) return 5;
  const std::string& bytes = *source.bytes;
  if (source.position >= bytes.size()) return 0;
  size_t n = std::min<uint64_t>(size, bytes.size() - source.position);
  n = std::min<uint64_t>(n, copy_size_limit_);
  n = std::min<uint64_t>(n, RoomAt(target));
  // Unlike Write, no room at all is an error here. With 100 bytes left and room for 30, one call
  // copies at most 30, and once the room is used up the next fails.
  if (n == 0) return FileErrorFromErrno(ENOSPC, FileOp::kCopy);
  // Copied out first because both handles may share one string, when a file opened for reading was
  // then opened by CreateForWriting; the resize could move the bytes being read.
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

int FakeFileSystem::Seek(FileHandle handle, int64_t position) {
  int error = 0;
  if (Call(FileOp::kSeek, PathOf(handle), &error)) {
    return FileErrorFromErrno(error, FileOp::kSeek);
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) return FileErrorFromErrno(EBADF, FileOp::kSeek);
  if (position < 0) return FileErrorFromErrno(EINVAL, FileOp::kSeek);
  // A position beyond the end is taken as it is; the file grows only when something is written
  // there.
  it->second.position = static_cast<uint64_t>(position);
  return 0;
}

int FakeFileSystem::Close(FileHandle handle) {
  int error = 0;
  bool fired = Call(FileOp::kClose, PathOf(handle), &error);
  // The handle is released even when a planned failure fires, so closing it again gives EBADF.
  if (handles_.erase(handle) == 0) {
    return FileErrorFromErrno(fired ? error : EBADF, FileOp::kClose);
  }
  return fired ? FileErrorFromErrno(error, FileOp::kClose) : 0;
}

int FakeFileSystem::Delete(const char* name) {
  std::string path = name[0] == '\0' ? std::string() : Resolve(name);
  int error = 0;
  if (Call(FileOp::kDelete, path, &error)) {
    return FileErrorFromErrno(error, FileOp::kDelete);
  }
  if (path.empty()) return 2;
  if (directories_.count(path) != 0) return 5;
  // Only the path's share of the bytes goes; open handles keep theirs. A read-only mark does not
  // prevent the delete, and is dropped so that a new file of that name can be written.
  if (files_.erase(path) == 0) return MissingError(path);
  read_only_.erase(path);
  return 0;
}

int FakeFileSystem::ChangeDirectory(const char* path) {
  std::string resolved = path[0] == '\0' ? std::string() : Resolve(path);
  int error = 0;
  if (Call(FileOp::kChangeDirectory, resolved, &error)) {
    return FileErrorFromErrno(error, FileOp::kChangeDirectory);
  }
  // An empty path was left unresolved and names no directory, so it fails with 3.
  if (directories_.count(resolved) == 0) return 3;
  current_directory_ = resolved;
  return 0;
}

void FakeFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  std::string resolved = Resolve(path);
  AddDirectory(ParentOf(resolved));
  // A new string rather than new contents: handles opened before keep the old bytes.
  files_[resolved] = std::make_shared<std::string>(bytes);
}

void FakeFileSystem::AddDirectory(std::string_view path) {
  std::string resolved = Resolve(path);
  // Climbs until it meets a directory already present, whose parents were added along with it.
  // "/a/b" on a fresh tree adds "/a/b" and "/a", then stops at "/".
  while (directories_.insert(resolved).second && resolved != "/") {
    resolved = ParentOf(resolved);
  }
  directories_.insert("/");
}

bool FakeFileSystem::Exists(std::string_view path) const {
  std::string resolved = Resolve(path);
  return files_.count(resolved) != 0 || directories_.count(resolved) != 0;
}

bool FakeFileSystem::IsDirectory(std::string_view path) const {
  return directories_.count(Resolve(path)) != 0;
}

// A missing file and an empty one look the same here; Exists tells them apart.
std::string FakeFileSystem::Contents(std::string_view path) const {
  auto it = files_.find(Resolve(path));
  return it == files_.end() ? std::string() : *it->second;
}

void FakeFileSystem::SetReadOnly(std::string_view path) {
  read_only_.insert(Resolve(path));
}

// `error` is an errno value, and `nth` counts matching calls from now on, starting at 1: with 3,
// two pass and the third fails, once. The path is resolved now, so a later ChangeDirectory does
// not shift it.
void FakeFileSystem::FailCall(FileOp op, std::string_view path, int nth,
                              int error) {
  failures_.push_back(
      {op, path.empty() ? std::string() : Resolve(path), nth, error});
}

// Bytes already stored beyond the limit stay; only Write and CopyRange consult it.
void FakeFileSystem::LimitFileSize(std::string_view path, size_t limit) {
  size_limits_[Resolve(path)] = limit;
}

// Handles already open stay open even when they exceed the new limit; only further opens fail.
void FakeFileSystem::LimitOpenHandles(int limit) { handle_limit_ = limit; }

void FakeFileSystem::SetCallObserver(
    std::function<void(const FakeFileCall&)> observer) {
  observer_ = std::move(observer);
}

}  // namespace oqlst
