#ifndef OQLST_FAKES_FAKE_FILE_SYSTEM_H_
#define OQLST_FAKES_FAKE_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errno_map.h"
#include "platform/file_system.h"

namespace oqlst {

// The id of the user a FakeFileSystem runs as, and owned by, unless told.
inline constexpr uint32_t kFakeUser = 1000;

// What a special entry of a FakeFileSystem stands for.
enum class FakeFileKind { kFifo, kSocket, kDevice };

// One call made on a FakeFileSystem: the operation and the normalised path
// it named (for Read, Write, Seek and Close the path the handle was opened
// with; empty for a handle that is not open).
struct FakeFileCall {
  FileOp op;
  std::string path;

  bool operator==(const FakeFileCall&) const = default;
};

// An in-memory file system for tests, behaving as the real one does on
// Linux: a position per handle, reads past the end give 0 bytes, writes at
// the position (a gap past the end reads as NUL bytes), seeks beyond the end
// allowed, handles numbered from 3 up with the lowest free number reused, an
// open file kept readable after it is deleted. A directory fails every open
// with 5, and so does an open for reading of a file that a handle holds open
// for writing; a missing file is 2 when its directory exists and 3 when not.
// Names are case-sensitive and resolved against the current directory
// (initially "/home"); "." and ".." are resolved by the text of the path
// alone. Special files (FIFOs, sockets, devices) fail every open with 5;
// a symbolic link, wherever it stands in a path, is followed for reading,
// listing and probing; at the end of a path it is refused with 5 for
// creating and locking. A file with a second name is refused for locking;
// creating gives its name to a new file, the others keep it. A file that was
// created here is deleted only while its name still names that file (else 2).
// A directory lists every entry right below it.
class FakeFileSystem : public FileSystem {
 public:
  FakeFileSystem();

  using FileSystem::OpenForReading;
  int OpenForReading(const char* name, FileHandle* handle,
                     uint64_t* size) override;
  using FileSystem::CreateForWriting;
  int CreateForWriting(const char* name, FileHandle* handle,
                       uint64_t* replaced_names) override;
  int Read(FileHandle handle, void* buffer, size_t size,
           size_t* count) override;
  int Write(FileHandle handle, const void* buffer, size_t size,
            size_t* count) override;
  int Seek(FileHandle handle, int64_t position) override;
  int Close(FileHandle handle) override;
  int Delete(const char* name) override;
  int ChangeDirectory(const char* path) override;
  // Fails with ENOSYS, and is not logged, until AllowCopyRange: like a
  // system that cannot copy between files. Then it is logged as a kCopy on
  // the path of `from`, FailCall can make it fail, it copies as a Read and
  // a Write would, and on a full disk it copies what fits, failing with
  // ENOSPC when nothing does.
  int CopyRange(FileHandle from, FileHandle to, size_t size,
                size_t* count) override;
  // Logged as a kLock on its path; FailCall can make it fail. Creates the
  // file when missing (its directory must exist) and gives what it holds;
  // a link, a special file or a file with a second name fails with 5;
  // fails with 33 when HoldLock said another process holds it.
  int LockFile(const char* name, char* holder, size_t holder_size) override;
  // Logged as a kWrite on the locked file's path; FailCall can make it fail.
  int WriteLockRecord(const char* record, size_t size) override;
  // Logged as a kOpen on its path (it opens for reading only); FailCall
  // can make it fail. What LockFile would do, the lock held by another
  // process left out, and nothing made or changed.
  int InspectLockFile(const char* name, LockFileEntry* entry, char* holder,
                      size_t holder_size) override;
  // Logged as a kCreate on the name created; FailCall can make it fail.
  // The names are the prefix and a count, "000001" first, passing over
  // names that are taken; the directory must exist.
  int CreateUniqueFile(const char* prefix, FileHandle* handle,
                       std::string* name) override;
  // Logged as a kRename on `to`; FailCall can make it fail. A directory at
  // `to` fails with 5; a link or a special file there is replaced.
  int Rename(const char* from, const char* to) override;
  // Not logged.
  EntryKind LookAtEntry(const char* name, uint32_t* owner) override;
  // Not logged: the names AddHardLink gave the file; a link or a special
  // file counts 1, a directory 2.
  int CountLinks(const char* name, uint64_t* links) override;
  // Logged as a kList on the directory, which FailCall can make fail. The
  // names SetListingOrder gave come first, in that order, the others after
  // them in byte order.
  int ListDirectory(
      const char* path,
      const std::function<bool(std::string_view name)>& visit) override;
  // None is logged. A real path is the resolved one of a name that exists
  // (links followed); a link is an entry whatever it points to.
  NodeKind Probe(const char* name) override;
  // Not logged. Every entry may be written unless SetReadOnly said
  // otherwise; only a directory or a file given SetExecutable may be
  // executed.
  FileFacts Inspect(const char* name) override;
  bool HasEntry(const char* name) override;
  int RealPath(const char* path, std::string* real) override;
  // "/users/sysop" unless set_user_home says otherwise.
  std::string UserHomeDirectory() override { return user_home_; }
  void set_user_home(std::string_view path) { user_home_ = path; }
  // The users AddUser named, and no other.
  bool HomeOfUser(const char* user, std::string* home) override;
  // A user of the password database and that user's home directory, and
  // when given, the user's id.
  void AddUser(std::string_view user, std::string_view home, int64_t id = -1) {
    users_[std::string(user)] = home;
    if (id >= 0) user_names_[static_cast<uint32_t>(id)] = user;
  }
  // Not logged. The target AddSymbolicLink gave, resolved.
  bool LinkTarget(const char* name, std::string* target) override;
  // The names AddUser gave an id, and no other.
  bool UserName(uint32_t id, std::string* name) override;
  // kFakeUser unless set_running_user says otherwise.
  uint32_t RunningUser() override { return running_user_; }
  void set_running_user(uint32_t id) { running_user_ = id; }
  // As much as a uint64_t holds unless set_free_space says otherwise.
  int FreeSpace(const char* path, uint64_t* bytes) override;
  void set_free_space(uint64_t bytes) { free_space_ = bytes; }
  // Every entry is the running user's (kFakeUser) unless SetOwner says
  // otherwise.
  void SetOwner(std::string_view path, uint32_t owner);

  // Creates or replaces the file, and every directory above it.
  void AddFile(std::string_view path, std::string_view bytes);
  // Adds `bytes` at the end of the existing file at `path`, as another
  // program writing it would: handles open on it see them too.
  void AppendToFile(std::string_view path, std::string_view bytes);
  // Creates a FIFO, socket or device at `path` (its directory too).
  void AddSpecialFile(std::string_view path, FakeFileKind kind);
  // Creates a symbolic link at `path` to `target` (which need not exist).
  void AddSymbolicLink(std::string_view path, std::string_view target);
  // Gives the existing file at `existing` a second name, `path`.
  void AddHardLink(std::string_view path, std::string_view existing);
  // The directory lists these entries first, in this order, as a system
  // lists a directory in an order of its own.
  void SetListingOrder(std::string_view directory,
                       std::vector<std::string> names);
  // Creates the directory and every directory above it.
  void AddDirectory(std::string_view path);
  // True when a file, a directory or a special entry of that name exists.
  bool Exists(std::string_view path) const;
  bool IsDirectory(std::string_view path) const;
  // The file's bytes; empty when there is no such file.
  std::string Contents(std::string_view path) const;
  // The file can still be opened for reading; creating it or writing to it
  // fails with 5.
  void SetReadOnly(std::string_view path);
  // The running user may execute the file (see Inspect).
  void SetExecutable(std::string_view path);

  // Makes the `nth` call (counted from 1, from now on) of `op` on `path`
  // fail with the system error `error` (EIO, EMFILE, EACCES, ...), turned
  // into an error number as the real file system turns it; an empty path
  // matches every path. A failing Close still releases the handle, and an
  // ENOSPC or EDQUOT on a Write is a full disk (short count, no error), both
  // as on Linux. Several failures may be armed at once.
  void FailCall(FileOp op, std::string_view path, int nth, int error);
  // From now on the file at `path` holds at most `limit` bytes: a write
  // beyond stores what fits and reports the short count (a full disk).
  void LimitFileSize(std::string_view path, size_t limit);
  // Opens and creates fail with 4 while `limit` handles are open.
  void LimitOpenHandles(int limit);
  // From now on another process holds the lock of the file at `path`:
  // LockFile on it fails with 33 and gives what the file holds.
  void HoldLock(std::string_view path);
  // The holder of a lock writes its record late: after `refusals` more
  // refused LockFile calls on `path`, the file holds `record`.
  void WriteRecordAfterRefusals(std::string_view path, int refusals,
                                std::string record);
  // From now on CopyRange copies.
  void AllowCopyRange() { copy_range_allowed_ = true; }
  // From now on a CopyRange moves at most `limit` bytes, fewer than asked,
  // as a system may before the end of the file.
  void LimitCopySize(size_t limit) { copy_size_limit_ = limit; }
  // Called with every call, after it is logged and before it works.
  void SetCallObserver(std::function<void(const FakeFileCall&)> observer);

  // Every call so far, in order.
  const std::vector<FakeFileCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  int OpenHandleCount() const { return static_cast<int>(handles_.size()); }
  bool IsOpen(FileHandle handle) const { return handles_.count(handle) != 0; }
  const std::string& current_directory() const { return current_directory_; }
  // The absolute, normalised form of `name` as a call would use it.
  std::string Resolve(std::string_view name) const;

 private:
  struct Handle {
    std::string path;
    std::shared_ptr<std::string> bytes;
    uint64_t position = 0;
    bool writable = false;
  };
  struct Failure {
    FileOp op;
    std::string path;
    int calls_left;
    int error;
  };

  // Logs the call and tells whether an armed failure fires on it; the
  // system error goes to *error.
  bool Call(FileOp op, const std::string& path, int* error);
  std::string PathOf(FileHandle handle) const;
  // 2 or 3 for a name that is neither a file nor a directory.
  int MissingError(const std::string& path) const;
  // A handle whose calls are logged under `name`, on the bytes of `path`.
  int OpenHandle(const std::string& name, const std::string& path,
                 bool writable, FileHandle* handle);
  // How many bytes a write at the handle's position may still store.
  uint64_t RoomAt(const Handle& open) const;

  // A link's target, resolved; the path itself when it is no link.
  std::string Follow(const std::string& path) const;
  // True when a link, a special file or a second name stands at `path`.
  bool RefusedForCreating(const std::string& path) const;

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::map<std::string, FakeFileKind> special_;
  std::map<std::string, std::string> links_;
  std::map<std::string, std::vector<std::string>> listing_orders_;
  // The bytes of each file created here, by its name.
  std::map<std::string, std::shared_ptr<std::string>> created_;
  std::set<std::string> directories_;
  std::set<std::string> read_only_;
  std::set<std::string> executable_;
  std::set<std::string> held_locks_;
  // The path LockFile locked; empty before.
  std::string locked_path_;
  struct LateRecord {
    int refusals = 0;
    std::string record;
  };
  std::map<std::string, LateRecord> late_records_;
  std::map<std::string, size_t> size_limits_;
  int unique_count_ = 0;
  std::map<FileHandle, Handle> handles_;
  std::vector<Failure> failures_;
  std::vector<FakeFileCall> calls_;
  std::function<void(const FakeFileCall&)> observer_;
  std::string current_directory_;
  std::string user_home_ = "/users/sysop";
  std::map<std::string, std::string> users_;
  std::map<uint32_t, std::string> user_names_;
  std::map<std::string, uint32_t> owners_;
  uint32_t running_user_ = kFakeUser;
  uint64_t free_space_ = UINT64_MAX;
  int handle_limit_ = -1;
  bool copy_range_allowed_ = false;
  size_t copy_size_limit_ = SIZE_MAX;
};

}  // namespace oqlst

#endif  // OQLST_FAKES_FAKE_FILE_SYSTEM_H_
