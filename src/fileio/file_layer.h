#ifndef OQLST_FILEIO_FILE_LAYER_H_
#define OQLST_FILEIO_FILE_LAYER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/dos_name_resolver.h"
#include "fileio/file_status.h"
#include "fileio/short_text.h"
#include "platform/blocking_call_hook.h"
#include "platform/file_system.h"

namespace oqlst {

// How a file is opened.
enum class OpenMode {
  // One of the program's own files, for reading; the name is taken as
  // FileName takes it.
  kRead,
  // The same with the name taken up to its first NUL however long (a
  // program's name).
  kReadWholeName,
  // One of the program's own files, created or emptied for writing.
  kCreate,
  // A name of the host system, for reading (see FileLayer::OpenHostFile).
  kHost,
};

// What every open file of the run shares: the system's files, the pending
// error and the hook called before blocking calls. Operations never look
// at the pending error before they work; a failure stores its number
// there (the newest failure wins) and is left for a check, which takes it
// with ExamineError.
class FileLayer {
 public:
  // The file system outlives the layer. `hook` may be null. `resolver`,
  // the lookup of host names, may be null: host names are then opened as
  // they stand.
  explicit FileLayer(FileSystem* file_system, BlockingCallHook* hook = nullptr,
                     DosNameResolver* resolver = nullptr)
      : file_system_(file_system), hook_(hook), resolver_(resolver) {}

  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  // An empty path does nothing. A path whose second character is ':'
  // names a drive, which Linux does not have: error 15. Otherwise changes
  // to the whole path (a missing directory is error 3).
  FileStatus ChangeDirectory(std::string_view path);
  // Deletes the named file (the name is taken as FileName takes it).
  FileStatus DeleteFile(std::string_view name);
  // Opens the named file as `mode` says (kRead, kReadWholeName or
  // kCreate; kHost names go to OpenHostFile); an empty name fails with
  // error 2. Tells whether *handle was opened; a failure is pending. For
  // kCreate, *replaced_names (when given) tells how many names a file had
  // whose name was given to the new file (see FileSystem::CreateForWriting),
  // 0 when none.
  FileStatus OpenFile(std::string_view name, OpenMode mode, FileHandle* handle,
                      uint64_t* replaced_names = nullptr);
  // Takes the exclusive lock of the named lock file for the rest of the
  // run (see FileSystem::LockFile); *holder gets what the file holds (at
  // most 255 bytes): the record of the run before, or, when another
  // process holds the lock, that process's (the failure pending is 33).
  // Nothing is written. Tells whether the lock was taken.
  FileStatus LockFile(std::string_view name, ShortText* holder);
  // What LockFile would do with the named lock file, found without
  // taking the lock, creating or writing anything (see
  // FileSystem::InspectLockFile): whether it would take it (the failure it
  // would fail with is pending), what stands at the name into *entry, and
  // what LockFile's *holder would get into *holder.
  FileStatus InspectLockFile(std::string_view name, LockFileEntry* entry,
                             ShortText* holder);
  // Makes the locked file hold `record` and nothing else. The record only
  // informs later runs: nothing is left pending.
  FileStatus WriteLockRecord(std::string_view record);
  // Looks in the working directory for another name that matches `name`
  // without regard to letter case, into *other (empty when there is none);
  // a directory that cannot be read is pending.
  FileStatus FindOtherCaseName(std::string_view name, ShortText* other);
  // The first name in the working directory that starts with `prefix`,
  // into *found (empty when there is none); a directory that cannot be
  // read is pending.
  FileStatus FindNameStartingWith(std::string_view prefix, ShortText* found);
  // How many names the named file has (see FileSystem::CountLinks); 0
  // and a pending error when it cannot be told.
  [[nodiscard]] uint64_t CountLinks(std::string_view name);
  // Opens for reading a file named by the host system, whose names are
  // DOS names: the name is taken as FileName takes it and its trailing
  // blanks are dropped (nothing left: error 2). It is opened as it stands
  // (a DOS-form name only when the working directory holds an entry named
  // as its first component, see DosNameResolver::MayExistAsStored); when
  // that finds no file (2 or 3) and there is a resolver, it is looked up
  // as DOS would find it (see dos_name_resolver.h) and what that finds is
  // opened. A DOS-form name that the lookup does not find fails with the
  // lookup's error (15, 2 or 3), any other name with the first open's.
  // *last_resort (when given) tells whether the file opened was found only
  // by the lookup's last resort, where the emulator's DOS view finds
  // nothing; *size_at_open (when given) the file's size when it was opened.
  FileStatus OpenHostFile(std::string_view name, FileHandle* handle,
                          bool* last_resort = nullptr,
                          uint64_t* size_at_open = nullptr);
  // The Linux file the last OpenHostFile opened, or tried last: for a
  // DOS-form name the lookup did not find, the drive's directory with the
  // name's components below it as they stand; empty when its drive is not
  // mapped.
  const std::string& last_host_path() const { return last_host_path_; }
  // What the system tells of the Linux path `path`, taken whole; nothing
  // is opened and nothing is pending.
  FileFacts Inspect(const std::string& path) {
    BeforeBlockingCall();
    return file_system_->Inspect(path.c_str());
  }
  // Whether an entry of that name is there (the name is taken as FileName
  // takes it), a symbolic link counting even when what it points to is
  // missing or cannot be reached. Nothing is pending either way.
  [[nodiscard]] bool Exists(std::string_view name);
  // The user's own home directory, the one "~" stands for; empty when the
  // system knows none.
  std::string UserHomeDirectory();
  // The home directory of the user named `user`, the one "~user" stands
  // for, into *home; false when the system knows no such user (or the name
  // holds a NUL).
  bool HomeOfUser(std::string_view user, std::string* home);

  // The calls on an open handle. Each tells whether it succeeded; a
  // failure is pending.
  //
  // Reads up to `size` bytes at the file's position; *count is 0 at the
  // end (and on a failure).
  FileStatus Read(FileHandle handle, void* buffer, size_t size, size_t* count);
  // Writes `size` bytes at the file's position; *count is how many were
  // stored, fewer on a full disk, which is no failure here.
  FileStatus Write(FileHandle handle, const void* buffer, size_t size,
                   size_t* count);
  // Moves to byte `position`. A seek never waits: the hook is not called.
  FileStatus Seek(FileHandle handle, int64_t position);
  // Copies up to `size` bytes from `from` to `to` inside the system (see
  // FileSystem::CopyRange). A failure is not pending: it stands also for
  // files the system cannot copy between, and the caller then reads and
  // writes the bytes itself, which tells what is really wrong.
  FileStatus CopyRange(FileHandle from, FileHandle to, size_t size,
                       size_t* count);
  // Closes `handle`; a failure is pending, the handle is gone either way.
  // A close never waits: the hook is not called.
  FileStatus CloseFile(FileHandle handle) {
    return Fail(file_system_->Close(handle));
  }
  // Closes a handle that is dropped unread, as a file is when it is opened
  // again; a failure is not kept.
  void DropFile(FileHandle handle) { file_system_->Close(handle); }

  // Returns the pending error (0 for none) and clears it.
  int ExamineError() {
    int number = pending_error_;
    pending_error_ = 0;
    return number;
  }
  // The same after the operation whose status is `status`: its failure,
  // or after a success one left pending before it.
  int ExamineError(FileStatus status) {
    int number = ExamineError();
    return status ? number : status.number();
  }
  // The pending error, left pending.
  int PeekError() const { return pending_error_; }
  bool HasPendingError() const { return pending_error_ != 0; }

  DosNameResolver* resolver() { return resolver_; }

  // Stores a failure's number in the pending error (0 is no failure) and
  // returns it as the operation's status.
  FileStatus Fail(int number) {
    if (number != 0) pending_error_ = static_cast<uint16_t>(number);
    return FileStatus(number);
  }

 private:
  // Calls the hook; every system call of the layer that can block is
  // preceded by this (see blocking_call_hook.h).
  void BeforeBlockingCall() {
    if (hook_ != nullptr) hook_->BeforeBlockingCall();
  }

  FileSystem* file_system_;
  // The failure left for a check: 0 when there is none.
  uint16_t pending_error_ = 0;
  BlockingCallHook* hook_;
  DosNameResolver* resolver_;
  std::string last_host_path_;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_FILE_LAYER_H_
