/*
 * Turns names held by the program into NUL-terminated text for the file system object, calls the
 * hook ahead of calls that can block, and wraps the error number that comes back in a FileStatus.
 * Short names pass through FileName, and an empty one mostly ends the call before the system is
 * asked; calls that take a std::string hand the path on whole. Host names take a longer way: an
 * open of the name as it stands, then the resolver's lookup and a second open. That lookup writes
 * into one Resolution shared by the layer, so two host opens must not overlap.
 */
#include "fileio/file_layer.h"

#include <cstddef>
#include <string>
#include <utility>

#include "fileio/ascii_text.h"
#include "fileio/file_name.h"
#include "platform/error_numbers.h"

namespace oqlst {

namespace {

// A change of directory takes the whole path, not only the first 79 bytes
// of a file name; this is just the room that carries it to the system.
constexpr size_t kMaxPathSize = 4096;

// A DOS-form name on its drive's directory, each "\\" a "/", blanks
// ending a component dropped: where the name would be if no component
// differed in case. Empty when the drive is not mapped.
std::string PlainDosPath(const DriveTable& drives, std::string_view name) {
  // A name without a drive letter belongs to the current drive.
  int drive = drives.current();
  if (name.size() >= 2 && name[1] == ':') {
    drive = DriveTable::DriveIndex(name[0]);
    name.remove_prefix(2);
  }
  const std::string* root = drives.Root(drive);
  if (root == nullptr) return std::string();
  std::string path = *root;
  size_t start = 0;
  // Empty components are skipped, so leading, doubled and closing separators add nothing: with the
  // root "/dos", "\BBS\\A.TXT" gives "/dos/BBS/A.TXT".
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component =
        WithoutTrailingBlanks(name.substr(start, end - start));
    if (!component.empty()) {
      // A root that already ends in "/" gets no second one.
      if (path.empty() || path.back() != '/') path += '/';
      path += component;
    }
    start = end + 1;
  }
  return path;
}

}  // namespace

FileStatus FileLayer::ChangeDirectory(std::string_view path) {
  size_t size = 0;
  while (size < path.size() && path[size] != '\0') ++size;
  if (size == 0) return FileStatus();
  if (size >= 2 && path[1] == ':') return FileStatus(kErrorInvalidDrive);
  // The limit itself is refused to leave room for the NUL: a path of 4095 bytes puts it in
  // text[4095], the last element.
  if (size >= kMaxPathSize) {
    // Longer than any path the system accepts.
    return FileStatus(kErrorPathNotFound);
  }
  char text[kMaxPathSize];
  for (size_t i = 0; i < size; ++i) text[i] = path[i];
  text[size] = '\0';
  BeforeBlockingCall();
  return FileStatus(file_system_->ChangeDirectory(text));
}

FileStatus FileLayer::OpenFile(std::string_view name, OpenMode mode,
                               FileHandle* handle, uint64_t* replaced_names) {
  uint64_t replaced = 0;
  // Pointing at a local lets the code below store the count without testing for null.
  if (replaced_names == nullptr) replaced_names = &replaced;
  *replaced_names = 0;
  // Host names leave before the FileName below is built, since OpenHostFile does its own cutting
  // and trimming; only the status is kept, and the path and size found are dropped.
  if (mode == OpenMode::kHost) return OpenHostFile(name, handle).status;
  const bool create = mode == OpenMode::kCreate;
  FileName file_name(name, mode == OpenMode::kReadWholeName
                               ? FileName::kMaxWholeSize
                               : FileName::kMaxSize);
  if (file_name.empty()) return FileStatus(kErrorFileNotFound);
  BeforeBlockingCall();
  int error = create ? file_system_->CreateForWriting(file_name.c_str(), handle,
                                                      replaced_names)
                     : file_system_->OpenForReading(file_name.c_str(), handle);
  return FileStatus(error);
}

FileStatus FileLayer::LockFile(std::string_view name, ShortText* holder) {
  holder->Clear();
  FileName file_name(name);
  if (file_name.empty()) return FileStatus(kErrorFileNotFound);
  // Room for the 255 bytes a ShortText takes and the NUL after them.
  char held_by[ShortText::kMaxSize + 1];
  BeforeBlockingCall();
  int error =
      file_system_->LockFile(file_name.c_str(), held_by, sizeof(held_by));
  // The buffer starts uninitialised, so it is read only after the two outcomes that fill it: the
  // lock taken, or held by another process.
  if (error == 0 || error == kErrorLockViolation) holder->Assign(held_by);
  return FileStatus(error);
}

FileStatus FileLayer::InspectLockFile(std::string_view name,
                                      LockFileEntry* entry, ShortText* holder) {
  holder->Clear();
  *entry = LockFileEntry();
  FileName file_name(name);
  if (file_name.empty()) return FileStatus(kErrorFileNotFound);
  char held_by[ShortText::kMaxSize + 1];
  BeforeBlockingCall();
  int error = file_system_->InspectLockFile(file_name.c_str(), entry, held_by,
                                            sizeof(held_by));
  if (error == 0) holder->Assign(held_by);
  return FileStatus(error);
}

// No handle is passed: the file system object itself knows the locked file, so LockFile must have
// succeeded first.
FileStatus FileLayer::WriteLockRecord(std::string_view record) {
  BeforeBlockingCall();
  return FileStatus(
      file_system_->WriteLockRecord(record.data(), record.size()));
}

HostOpen FileLayer::OpenHostFile(std::string_view name, FileHandle* handle) {
  HostOpen opened;
  OpenHostFile(name, handle, &opened);
  return opened;
}

void FileLayer::OpenHostFile(std::string_view name, FileHandle* handle,
                             HostOpen* result) {
  // The result may still hold the last name's outcome, so each field is reset; clear() leaves the
  // string its room.
  HostOpen& opened = *result;
  opened.status = FileStatus();
  opened.linux_path.clear();
  opened.last_resort = false;
  opened.size_at_open = 0;
  FileName file_name(name);
  // The name is cut to 79 bytes before its blanks are dropped. This view points into file_name,
  // which must stay alive as long as it is used.
  std::string_view stored = WithoutTrailingBlanks(file_name.view());
  if (stored.empty()) {
    opened.status = FileStatus(kErrorFileNotFound);
    return;
  }
  const bool dos_form = DosNameResolver::IsDosForm(stored);
  // The name as it stands, NUL-terminated for the system.
  const FileName as_stored(stored);
  BeforeBlockingCall();
  // A DOS name rarely names a Linux file as it stands; what the working
  // directory holds tells, without a failing open for each name.
  int error =
      dos_form && resolver_ != nullptr && !resolver_->MayExistAsStored(stored)
          ? kErrorFileNotFound
          : file_system_->OpenForReading(as_stored.c_str(), handle,
                                         &opened.size_at_open);
  bool tried_as_stored = true;
  // Only "not found" leads to the lookup. Another failure, such as error 5, means something stands
  // at that name, and it is reported as it is.
  if ((error == kErrorFileNotFound || error == kErrorPathNotFound) &&
      resolver_ != nullptr) {
    Resolution& found = resolution_;
    int lookup = resolver_->Resolve(stored, &found);
    // When the lookup gives back the very same text, no second open is made and the first error
    // stands.
    if (lookup == 0 && found.path != stored) {
      error = file_system_->OpenForReading(found.path.c_str(), handle,
                                           &opened.size_at_open);
      opened.linux_path.assign(found.path);
      // The flag describes an opened file, so a failed second open leaves it false.
      opened.last_resort = error == 0 && found.last_resort;
      tried_as_stored = false;
    } else if (lookup != 0 && dos_form) {
      // The lookup's error says more than the first open's: an unmapped drive gives 15 here, with
      // an empty path, instead of 2. A name not in DOS form skips this branch and keeps the first
      // error.
      error = lookup;
      opened.linux_path = PlainDosPath(resolver_->drives(), stored);
      tried_as_stored = false;
    }
  }
  if (tried_as_stored) opened.linux_path.assign(stored);
  // A failed open may have touched the size, so it is put back to 0.
  if (error != 0) opened.size_at_open = 0;
  opened.status = FileStatus(error);
}

FileStatus FileLayer::FindOtherCaseName(std::string_view name,
                                        ShortText* other) {
  other->Clear();
  FileName file_name(name);
  const std::string_view wanted = file_name.view();
  BeforeBlockingCall();
  return FileStatus(
      file_system_->ListDirectory(".", [&](std::string_view entry) {
        // For "LIST.TXT" the entry "LIST.TXT" itself is passed over, while "list.txt" is taken and
        // returning false ends the listing.
        if (entry == wanted || !EqualsIgnoringAsciiCase(entry, wanted))
          return true;
        other->Assign(entry);
        return false;
      }));
}

FileStatus FileLayer::FindNameStartingWith(std::string_view prefix,
                                           ShortText* found) {
  found->Clear();
  BeforeBlockingCall();
  return FileStatus(
      file_system_->ListDirectory(".", [&](std::string_view entry) {
        // Case counts here, and an empty prefix matches the first entry visited.
        if (!entry.starts_with(prefix)) return true;
        found->Assign(entry);
        return false;
      }));
}

FileStatus FileLayer::CountLinks(std::string_view name, uint64_t* links) {
  *links = 0;
  FileName file_name(name);
  if (file_name.empty()) return FileStatus(kErrorFileNotFound);
  BeforeBlockingCall();
  int error = file_system_->CountLinks(file_name.c_str(), links);
  // Callers can rely on 0 after a failure, whatever the call stored before it.
  if (error != 0) *links = 0;
  return FileStatus(error);
}

bool FileLayer::Exists(std::string_view name) {
  FileName file_name(name);
  if (file_name.empty()) return false;
  BeforeBlockingCall();
  return file_system_->HasEntry(file_name.c_str());
}

std::string FileLayer::UserHomeDirectory() {
  return file_system_->UserHomeDirectory();
}

bool FileLayer::LinkTarget(std::string_view name, std::string* target) {
  FileName file_name(name);
  if (file_name.empty()) return false;
  BeforeBlockingCall();
  return file_system_->LinkTarget(file_name.c_str(), target);
}

bool FileLayer::HomeOfUser(std::string_view user, std::string* home) {
  // c_str() would end at the NUL, so "ab", NUL, "cd" would ask for the user "ab".
  if (user.find('\0') != std::string_view::npos) return false;
  BeforeBlockingCall();
  return file_system_->HomeOfUser(std::string(user).c_str(), home);
}

FileStatus FileLayer::Read(FileHandle handle, void* buffer, size_t size,
                           size_t* count) {
  *count = 0;
  BeforeBlockingCall();
  int error = file_system_->Read(handle, buffer, size, count);
  // Success with a count below `size` is possible, so callers must look at both.
  if (error != 0) *count = 0;
  return FileStatus(error);
}

FileStatus FileLayer::Write(FileHandle handle, const void* buffer, size_t size,
                            size_t* count) {
  *count = 0;
  BeforeBlockingCall();
  int error = file_system_->Write(handle, buffer, size, count);
  if (error != 0) *count = 0;
  return FileStatus(error);
}

FileStatus FileLayer::Seek(FileHandle handle, int64_t position) {
  return FileStatus(file_system_->Seek(handle, position));
}

FileStatus FileLayer::CopyRange(FileHandle from, FileHandle to, size_t size,
                                size_t* count) {
  *count = 0;
  BeforeBlockingCall();
  int error = file_system_->CopyRange(from, to, size, count);
  if (error != 0) *count = 0;
  return FileStatus(error);
}

FileStatus FileLayer::CreateUniqueFile(const std::string& prefix,
                                       FileHandle* handle, std::string* name) {
  BeforeBlockingCall();
  return FileStatus(
      file_system_->CreateUniqueFile(prefix.c_str(), handle, name));
}

FileStatus FileLayer::RenameFile(const std::string& from,
                                 const std::string& to) {
  BeforeBlockingCall();
  return FileStatus(file_system_->Rename(from.c_str(), to.c_str()));
}

FileStatus FileLayer::DeletePath(const std::string& path) {
  BeforeBlockingCall();
  return FileStatus(file_system_->Delete(path.c_str()));
}

EntryKind FileLayer::LookAtEntry(const std::string& path, uint32_t* owner) {
  BeforeBlockingCall();
  return file_system_->LookAtEntry(path.c_str(), owner);
}

FileStatus FileLayer::ListDirectory(
    const std::string& path,
    const std::function<bool(std::string_view name)>& visit) {
  BeforeBlockingCall();
  return FileStatus(file_system_->ListDirectory(path.c_str(), visit));
}

// The name is cut to 79 bytes here, so a longer path has to go through DeletePath.
FileStatus FileLayer::DeleteFile(std::string_view name) {
  FileName file_name(name);
  if (file_name.empty()) return FileStatus(kErrorFileNotFound);
  BeforeBlockingCall();
  return FileStatus(file_system_->Delete(file_name.c_str()));
}

}  // namespace oqlst
