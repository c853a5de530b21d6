#ifndef OQLST_PLATFORM_FILE_SYSTEM_H_
#define OQLST_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace oqlst {

// The system's handle of an open file.
using FileHandle = int;

// What a name stands for, after symbolic links.
enum class NodeKind { kMissing, kFile, kDirectory };

// What stands at a name itself, a symbolic link not followed.
enum class EntryKind {
  kMissing,
  kRegular,
  kDirectory,
  kSymbolicLink,
  kFifo,
  kSocket,
  kDevice,
};

// What InspectLockFile found at the lock file's name.
struct LockFileEntry {
  EntryKind kind = EntryKind::kMissing;
  // How many names it has; 0 when it is missing.
  uint64_t links = 0;
};

// What the system tells of a name without opening it.
struct FileFacts {
  NodeKind kind = NodeKind::kMissing;
  // A plain file: no directory, device, FIFO or socket.
  bool regular = false;
  uint64_t size = 0;
  // The running user may write it, or execute (a directory: enter) it.
  bool may_write = false;
  bool may_execute = false;
  // The user id of its owner.
  uint32_t owner = 0;
};

// The operating system's files, as the file layer needs them. Every call
// returns 0 on success or one of the file layer's error numbers (see
// errno_map.h for how the system's errors become those numbers).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading only, following links. The open
  // never waits (a FIFO with no writer, a terminal, a device) and only a
  // regular file is opened: a directory, FIFO, socket or device fails with
  // 5, and so does a file that this file system holds open for writing
  // (the master list is never read while it is written: copied into
  // itself, it would grow for as long as it is read).
  // *size is the file's size when it was opened.
  virtual int OpenForReading(const char* name, FileHandle* handle,
                             uint64_t* size) = 0;
  int OpenForReading(const char* name, FileHandle* handle) {
    uint64_t size = 0;
    return OpenForReading(name, handle, &size);
  }
  // Creates the file, or empties an existing one, and opens it for writing
  // only. A symbolic link is not followed, and only a regular file is
  // taken: a link, a directory, FIFO, socket or device fails with 5 and is
  // left unchanged. A regular file that has other names too (hard links)
  // is not written: this name alone is removed, as unlink removes a name
  // (the file, its bytes and its other names stay), and a new file is
  // created in its place, exclusively (5 when another has taken the name
  // meanwhile). *replaced_names is how many names the old file had then,
  // 0 when no file was replaced.
  virtual int CreateForWriting(const char* name, FileHandle* handle,
                               uint64_t* replaced_names) = 0;
  int CreateForWriting(const char* name, FileHandle* handle) {
    uint64_t replaced_names = 0;
    return CreateForWriting(name, handle, &replaced_names);
  }
  // Reads up to `size` bytes at the file's position; *count is 0 at the end.
  virtual int Read(FileHandle handle, void* buffer, size_t size,
                   size_t* count) = 0;
  // Writes `size` bytes at the file's position. A full disk (or a file-size
  // limit) is not an error: *count then tells how many bytes were stored.
  virtual int Write(FileHandle handle, const void* buffer, size_t size,
                    size_t* count) = 0;
  // Moves to `position` bytes from the start; beyond the end is no error.
  virtual int Seek(FileHandle handle, int64_t position) = 0;
  virtual int Close(FileHandle handle) = 0;
  // Removes the named file. A name this file system created is removed
  // only while it still names the file created (the same device and
  // inode); when another file has taken the name it is left alone and the
  // result is 2.
  virtual int Delete(const char* name) = 0;
  // A missing directory is error 3.
  virtual int ChangeDirectory(const char* path) = 0;
  // Copies up to `size` bytes from `from` to `to` inside the system, each
  // file at its own position and both positions moving on; *count is how
  // many, 0 at the end of `from`. A failure copies nothing. It also stands
  // for files that the system cannot copy between (a pipe, a device,
  // another file system): the caller then moves the bytes through Read and
  // Write, which tell what is really wrong. A full disk is a failure here.
  // The default cannot copy at all.
  virtual int CopyRange(FileHandle from, FileHandle to, size_t size,
                        size_t* count);
  // Takes an exclusive lock on the file `name` for the rest of the
  // process, without waiting: the file is opened (created when missing)
  // without following a symbolic link and so that no program started later
  // inherits it, and the system releases the lock however the process
  // ends. Either way `holder` (at least 1 byte, NUL-terminated, cut to
  // `holder_size` - 1) gets what the file holds: the record of the run
  // before when the lock is taken, that of the process holding it when it
  // is not (fails with 33). Nothing is written. A file that is not a
  // regular file, or that has another name too (a hard link), fails with 5.
  virtual int LockFile(const char* name, char* holder, size_t holder_size) = 0;
  // Makes the file locked by LockFile hold `record` (`size` bytes) and
  // nothing else, written before the rest is cut, so that a reader never
  // finds it empty. The record only informs a later run: a full disk or a
  // size limit that keeps it out is the caller's to ignore. Fails with 6
  // when no lock is held.
  virtual int WriteLockRecord(const char* record, size_t size) = 0;
  // What LockFile would do with `name`, found without creating the file,
  // opening it for writing or taking the lock: 0 when LockFile would take
  // it (a missing file it would create; whether its directory may be
  // written is not asked), else the error number LockFile fails with (not
  // 33: whether another process holds the lock is not asked either).
  // *entry tells what stands at the name and how many names it has; when
  // the result is 0, `holder` gets what LockFile would give.
  virtual int InspectLockFile(const char* name, LockFileEntry* entry,
                              char* holder, size_t holder_size) = 0;
  // Creates a new file named `prefix` and six more characters of
  // A-Z, a-z and 0-9 chosen at random, and opens it for writing only: the
  // open creates it exclusively and follows no link (O_CREAT, O_EXCL,
  // O_NOFOLLOW), and the file is given mode 0644 whatever the umask. A name
  // that is taken is passed over for another. *name gets the name created.
  // The default creates nothing and fails with 5.
  virtual int CreateUniqueFile(const char* prefix, FileHandle* handle,
                               std::string* name);
  // Gives the file `from` the name `to` in one step, replacing the entry
  // that `to` names (a symbolic link there is replaced, not followed). The
  // default renames nothing and fails with 5.
  virtual int Rename(const char* from, const char* to);
  // What stands at `name` itself, a symbolic link not followed, and the
  // user id of its owner; kMissing when nothing is there or it cannot be
  // looked at. The default finds nothing.
  virtual EntryKind LookAtEntry(const char* name, uint32_t* owner);
  // How many names the file `name` has (a symbolic link is not followed:
  // its own count), into *links; 2 when it is missing.
  virtual int CountLinks(const char* name, uint64_t* links) = 0;

  // The calls below serve the lookup of names written by a DOS host; they
  // change nothing.

  // Calls `visit` with the name of every entry of the directory `path`
  // ("." and ".." left out), in the system's order, until it returns
  // false. Returns 0, or the error number of a directory that cannot be
  // listed: 3 when it is missing or no directory, 5 when it may not be
  // read.
  virtual int ListDirectory(
      const char* path,
      const std::function<bool(std::string_view name)>& visit) = 0;
  // Whether an entry of that name is there at all, a symbolic link
  // counting whether or not what it points to is. The default asks Probe.
  virtual bool HasEntry(const char* name);
  // What `name` stands for; kMissing also when it cannot be looked at.
  // Anything that is not a directory (a device, a FIFO) is a kFile.
  virtual NodeKind Probe(const char* name) = 0;
  // What `name` stands for (a symbolic link followed), its size, and what
  // the running user may do with it; kMissing also when it cannot be
  // looked at. Nothing is opened, so no time of the file changes.
  virtual FileFacts Inspect(const char* name) = 0;
  // The absolute form of `path` with every symbolic link, "." and ".."
  // resolved, into *real. Returns 0, or the error number (2 or 3 for a
  // path that does not exist).
  virtual int RealPath(const char* path, std::string* real) = 0;
  // The user's own home directory, the one "~" stands for; empty when the
  // system knows none.
  virtual std::string UserHomeDirectory() = 0;
  // The home directory of the user named `user` in the password database,
  // the one "~user" stands for, into *home; false when the system knows no
  // such user.
  virtual bool HomeOfUser(const char* user, std::string* home) = 0;
  // The target of the symbolic link `name`, as the link holds it, into
  // *target; false when `name` is no symbolic link or cannot be read.
  virtual bool LinkTarget(const char* name, std::string* target) = 0;
  // The name of the user of id `id` in the password database, into *name;
  // false when the system knows no such user.
  virtual bool UserName(uint32_t id, std::string* name) = 0;
  // The id of the user whose rights every call has (the effective user).
  virtual uint32_t RunningUser() = 0;
  // The bytes that the running user may still write on the file system
  // that holds `path` (a user's share: what is kept for root left out),
  // into *bytes. Returns 0, or the error number when it cannot be told.
  virtual int FreeSpace(const char* path, uint64_t* bytes) = 0;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_FILE_SYSTEM_H_
