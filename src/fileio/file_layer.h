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

// What an open of a host name found (see FileLayer::OpenHostFile).
struct [[nodiscard]] HostOpen {
  FileStatus status;
  // The Linux file opened, or tried last: for a DOS-form name the lookup
  // did not find, the drive's directory with the name's components below
  // it as they stand; empty when its drive is not mapped or the name is
  // empty.
  std::string linux_path;
  // The file opened was found only by the lookup's last resort, where the
  // emulator's DOS view finds nothing.
  bool last_resort = false;
  // The file's size when it was opened (0 when it was not).
  uint64_t size_at_open = 0;
};

// What every open file of the run shares: the system's files and the hook
// called before blocking calls. It keeps no outcome: each operation
// returns its own, and a file that must remember a failure (ByteFile,
// TextReader) keeps it itself.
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
  // error 2. Tells whether *handle was opened; for
  // kCreate, *replaced_names (when given) tells how many names a file had
  // whose name was given to the new file (see FileSystem::CreateForWriting),
  // 0 when none.
  FileStatus OpenFile(std::string_view name, OpenMode mode, FileHandle* handle,
                      uint64_t* replaced_names = nullptr);
  // Takes the exclusive lock of the named lock file for the rest of the
  // run (see FileSystem::LockFile); *holder gets what the file holds (at
  // most 255 bytes): the record of the run before, or, when another
  // process holds the lock, that process's (the failure is then 33).
  // Nothing is written. Tells whether the lock was taken.
  FileStatus LockFile(std::string_view name, ShortText* holder);
  // What LockFile would do with the named lock file, found without
  // taking the lock, creating or writing anything (see
  // FileSystem::InspectLockFile): whether it would take it (or the failure it
  // would fail with), what stands at the name into *entry, and
  // what LockFile's *holder would get into *holder.
  FileStatus InspectLockFile(std::string_view name, LockFileEntry* entry,
                             ShortText* holder);
  // Makes the locked file hold `record` and nothing else.
  FileStatus WriteLockRecord(std::string_view record);
  // Looks in the working directory for another name that matches `name`
  // without regard to letter case, into *other (empty when there is none);
  // fails when the directory cannot be read.
  FileStatus FindOtherCaseName(std::string_view name, ShortText* other);
  // The first name in the working directory that starts with `prefix`,
  // into *found (empty when there is none); fails when the directory
  // cannot be read.
  FileStatus FindNameStartingWith(std::string_view prefix, ShortText* found);
  // The calls below take a Linux path as it stands, of any length: the
  // web page's, which may lie outside the home.
  //
  // Creates a new file `prefix` and six random characters, exclusively,
  // mode 0644, open for writing; its name into *name (see
  // FileSystem::CreateUniqueFile).
  FileStatus CreateUniqueFile(const std::string& prefix, FileHandle* handle,
                              std::string* name);
  // Renames `from` to `to` in one step (see FileSystem::Rename).
  FileStatus RenameFile(const std::string& from, const std::string& to);
  // Deletes the file `path`.
  FileStatus DeletePath(const std::string& path);
  // What stands at `path` itself, and its owner (see
  // FileSystem::LookAtEntry).
  EntryKind LookAtEntry(const std::string& path, uint32_t* owner);
  // Calls `visit` with the name of each entry of the directory `path`
  // until it returns false.
  FileStatus ListDirectory(
      const std::string& path,
      const std::function<bool(std::string_view name)>& visit);
  // How many names the named file has (see FileSystem::CountLinks), into
  // *links; 0 and the failure when it cannot be told.
  FileStatus CountLinks(std::string_view name, uint64_t* links);
  // Opens for reading a file named by the host system, whose names are
  // DOS names: the name is taken as FileName takes it and its trailing
  // blanks are dropped (nothing left: error 2). It is opened as it stands
  // (a DOS-form name only when the working directory holds an entry named
  // as its first component, see DosNameResolver::MayExistAsStored); when
  // that finds no file (2 or 3) and there is a resolver, it is looked up
  // as DOS would find it (see dos_name_resolver.h) and what that finds is
  // opened. A DOS-form name that the lookup does not find fails with the
  // lookup's error (15, 2 or 3), any other name with the first open's.
  // The result tells the Linux file opened or tried, whether only the
  // lookup's last resort found it and its size when it was opened.
  HostOpen OpenHostFile(std::string_view name, FileHandle* handle);
  // The same into *opened, written over; the room of its Linux path is
  // kept for the next name.
  void OpenHostFile(std::string_view name, FileHandle* handle,
                    HostOpen* opened);
  // What the system tells of the Linux path `path`, taken whole; nothing
  // is opened.
  FileFacts Inspect(const std::string& path) {
    BeforeBlockingCall();
    return file_system_->Inspect(path.c_str());
  }
  // Whether an entry of that name is there (the name is taken as FileName
  // takes it), a symbolic link counting even when what it points to is
  // missing or cannot be reached.
  [[nodiscard]] bool Exists(std::string_view name);
  // The user's own home directory, the one "~" stands for; empty when the
  // system knows none.
  std::string UserHomeDirectory();
  // The home directory of the user named `user`, the one "~user" stands
  // for, into *home; false when the system knows no such user (or the name
  // holds a NUL).
  bool HomeOfUser(std::string_view user, std::string* home);
  // The target of the symbolic link `name` (taken as FileName takes it) as
  // the link holds it; false when it is no link.
  bool LinkTarget(std::string_view name, std::string* target);
  // The name of the user of id `id`; false when the system knows none.
  bool UserName(uint32_t id, std::string* name) {
    return file_system_->UserName(id, name);
  }
  // The id of the user whose rights the run has.
  uint32_t RunningUser() { return file_system_->RunningUser(); }
  FileStatus FreeSpace(std::string_view path, uint64_t* bytes) {
    return FileStatus(
        file_system_->FreeSpace(std::string(path).c_str(), bytes));
  }

  // The calls on an open handle. Each tells whether it succeeded.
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
  // FileSystem::CopyRange). A failure stands also for files the system
  // cannot copy between: the caller then reads and writes the bytes
  // itself, which tells what is really wrong.
  FileStatus CopyRange(FileHandle from, FileHandle to, size_t size,
                       size_t* count);
  // Closes `handle`; the handle is gone even when this fails. A close
  // never waits: the hook is not called.
  FileStatus CloseFile(FileHandle handle) {
    return FileStatus(file_system_->Close(handle));
  }
  // Closes a handle that is dropped unread, as a file is when it is opened
  // again; a failure changes nothing.
  void DropFile(FileHandle handle) { file_system_->Close(handle); }

  DosNameResolver* resolver() { return resolver_; }

 private:
  // Calls the hook; every system call of the layer that can block is
  // preceded by this (see blocking_call_hook.h).
  void BeforeBlockingCall() {
    if (hook_ != nullptr) hook_->BeforeBlockingCall();
  }

  FileSystem* file_system_;
  BlockingCallHook* hook_;
  DosNameResolver* resolver_;
  // What the resolver found for the last host name, its path's room kept
  // for the next.
  Resolution resolution_;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_FILE_LAYER_H_
