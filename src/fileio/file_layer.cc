#include "fileio/file_layer.h"

#include <cstddef>
#include <string>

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
  int drive = drives.current();
  if (name.size() >= 2 && name[1] == ':') {
    drive = DriveTable::DriveIndex(name[0]);
    name.remove_prefix(2);
  }
  const std::string* root = drives.Root(drive);
  if (root == nullptr) return std::string();
  std::string path = *root;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component =
        WithoutTrailingBlanks(name.substr(start, end - start));
    if (!component.empty()) {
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
  if (size >= 2 && path[1] == ':') return Fail(kErrorInvalidDrive);
  if (size >= kMaxPathSize) {
    // Longer than any path the system accepts.
    return Fail(kErrorPathNotFound);
  }
  char text[kMaxPathSize];
  for (size_t i = 0; i < size; ++i) text[i] = path[i];
  text[size] = '\0';
  BeforeBlockingCall();
  return Fail(file_system_->ChangeDirectory(text));
}

FileStatus FileLayer::OpenFile(std::string_view name, OpenMode mode,
                               FileHandle* handle, uint64_t* replaced_names) {
  uint64_t replaced = 0;
  if (replaced_names == nullptr) replaced_names = &replaced;
  *replaced_names = 0;
  if (mode == OpenMode::kHost) return OpenHostFile(name, handle);
  const bool create = mode == OpenMode::kCreate;
  FileName file_name(name, mode == OpenMode::kReadWholeName
                               ? FileName::kMaxWholeSize
                               : FileName::kMaxSize);
  if (file_name.empty()) return Fail(kErrorFileNotFound);
  BeforeBlockingCall();
  int error = create ? file_system_->CreateForWriting(file_name.c_str(), handle,
                                                      replaced_names)
                     : file_system_->OpenForReading(file_name.c_str(), handle);
  return Fail(error);
}

FileStatus FileLayer::LockFile(std::string_view name, ShortText* holder) {
  holder->Clear();
  FileName file_name(name);
  if (file_name.empty()) return Fail(kErrorFileNotFound);
  char held_by[ShortText::kMaxSize + 1];
  BeforeBlockingCall();
  int error =
      file_system_->LockFile(file_name.c_str(), held_by, sizeof(held_by));
  if (error == 0 || error == kErrorLockViolation) holder->Assign(held_by);
  return Fail(error);
}

FileStatus FileLayer::InspectLockFile(std::string_view name,
                                      LockFileEntry* entry, ShortText* holder) {
  holder->Clear();
  *entry = LockFileEntry();
  FileName file_name(name);
  if (file_name.empty()) return Fail(kErrorFileNotFound);
  char held_by[ShortText::kMaxSize + 1];
  BeforeBlockingCall();
  int error = file_system_->InspectLockFile(file_name.c_str(), entry, held_by,
                                            sizeof(held_by));
  if (error == 0) holder->Assign(held_by);
  return Fail(error);
}

FileStatus FileLayer::WriteLockRecord(std::string_view record) {
  BeforeBlockingCall();
  return FileStatus(
      file_system_->WriteLockRecord(record.data(), record.size()));
}

FileStatus FileLayer::OpenHostFile(std::string_view name, FileHandle* handle,
                                   bool* last_resort, uint64_t* size_at_open) {
  uint64_t size = 0;
  if (size_at_open == nullptr) size_at_open = &size;
  last_host_path_.clear();
  if (last_resort != nullptr) *last_resort = false;
  FileName file_name(name);
  std::string_view stored = WithoutTrailingBlanks(file_name.view());
  if (stored.empty()) return Fail(kErrorFileNotFound);
  const bool dos_form = DosNameResolver::IsDosForm(stored);
  // The name as it stands, NUL-terminated for the system; the member keeps
  // its buffer from one open to the next.
  last_host_path_.assign(stored);
  BeforeBlockingCall();
  // A DOS name rarely names a Linux file as it stands; what the working
  // directory holds tells, without a failing open for each name.
  int error =
      dos_form && resolver_ != nullptr && !resolver_->MayExistAsStored(stored)
          ? kErrorFileNotFound
          : file_system_->OpenForReading(last_host_path_.c_str(), handle,
                                         size_at_open);
  if ((error == kErrorFileNotFound || error == kErrorPathNotFound) &&
      resolver_ != nullptr) {
    Resolution found;
    int lookup = resolver_->Resolve(stored, &found);
    if (lookup == 0 && found.path != stored) {
      error = file_system_->OpenForReading(found.path.c_str(), handle,
                                           size_at_open);
      last_host_path_ = found.path;
      if (error == 0 && last_resort != nullptr) {
        *last_resort = found.last_resort;
      }
    } else if (lookup != 0 && dos_form) {
      error = lookup;
      last_host_path_ = PlainDosPath(resolver_->drives(), stored);
    }
  }
  return Fail(error);
}

FileStatus FileLayer::FindOtherCaseName(std::string_view name,
                                        ShortText* other) {
  other->Clear();
  FileName file_name(name);
  const std::string_view wanted = file_name.view();
  BeforeBlockingCall();
  return Fail(file_system_->ListDirectory(".", [&](std::string_view entry) {
    if (entry == wanted || !EqualsIgnoringAsciiCase(entry, wanted)) return true;
    other->Assign(entry);
    return false;
  }));
}

FileStatus FileLayer::FindNameStartingWith(std::string_view prefix,
                                           ShortText* found) {
  found->Clear();
  BeforeBlockingCall();
  return Fail(file_system_->ListDirectory(".", [&](std::string_view entry) {
    if (!entry.starts_with(prefix)) return true;
    found->Assign(entry);
    return false;
  }));
}

uint64_t FileLayer::CountLinks(std::string_view name) {
  FileName file_name(name);
  if (file_name.empty()) {
    Fail(kErrorFileNotFound).LeftForCheck();
    return 0;
  }
  uint64_t links = 0;
  BeforeBlockingCall();
  Fail(file_system_->CountLinks(file_name.c_str(), &links)).LeftForCheck();
  return links;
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

bool FileLayer::HomeOfUser(std::string_view user, std::string* home) {
  if (user.find('\0') != std::string_view::npos) return false;
  BeforeBlockingCall();
  return file_system_->HomeOfUser(std::string(user).c_str(), home);
}

FileStatus FileLayer::Read(FileHandle handle, void* buffer, size_t size,
                           size_t* count) {
  *count = 0;
  BeforeBlockingCall();
  int error = file_system_->Read(handle, buffer, size, count);
  if (error != 0) *count = 0;
  return Fail(error);
}

FileStatus FileLayer::Write(FileHandle handle, const void* buffer, size_t size,
                            size_t* count) {
  *count = 0;
  BeforeBlockingCall();
  int error = file_system_->Write(handle, buffer, size, count);
  if (error != 0) *count = 0;
  return Fail(error);
}

FileStatus FileLayer::Seek(FileHandle handle, int64_t position) {
  return Fail(file_system_->Seek(handle, position));
}

FileStatus FileLayer::CopyRange(FileHandle from, FileHandle to, size_t size,
                                size_t* count) {
  *count = 0;
  BeforeBlockingCall();
  int error = file_system_->CopyRange(from, to, size, count);
  if (error != 0) *count = 0;
  return FileStatus(error);
}

FileStatus FileLayer::DeleteFile(std::string_view name) {
  FileName file_name(name);
  if (file_name.empty()) return Fail(kErrorFileNotFound);
  BeforeBlockingCall();
  return Fail(file_system_->Delete(file_name.c_str()));
}

}  // namespace oqlst
