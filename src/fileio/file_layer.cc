#include "fileio/file_layer.h"

#include <cstddef>

#include "fileio/error_numbers.h"
#include "fileio/file_name.h"

namespace oqlst {

namespace {

// A change of directory takes the whole path, not only the first 79 bytes
// of a file name; this is just the room that carries it to the system.
constexpr size_t kMaxPathSize = 4096;

}  // namespace

void FileLayer::ChangeDirectory(std::string_view path) {
  size_t size = 0;
  while (size < path.size() && path[size] != '\0') ++size;
  if (size == 0) return;
  if (size >= 2 && path[1] == ':') {
    Fail(kErrorInvalidDrive);
    return;
  }
  if (size >= kMaxPathSize) {
    // Longer than any path the system accepts.
    Fail(kErrorPathNotFound);
    return;
  }
  char text[kMaxPathSize];
  for (size_t i = 0; i < size; ++i) text[i] = path[i];
  text[size] = '\0';
  BeforeBlockingCall();
  Fail(file_system_->ChangeDirectory(text));
}

bool FileLayer::OpenFile(std::string_view name, bool create, FileHandle* handle,
                         bool whole_name) {
  FileName file_name(name,
                     whole_name ? FileName::kMaxWholeSize : FileName::kMaxSize);
  if (file_name.empty()) {
    Fail(kErrorFileNotFound);
    return false;
  }
  BeforeBlockingCall();
  int error = create ? file_system_->CreateForWriting(file_name.c_str(), handle)
                     : file_system_->OpenForReading(file_name.c_str(), handle);
  Fail(error);
  return error == 0;
}

bool FileLayer::LockFile(std::string_view name, std::string_view record,
                         ShortText* holder) {
  holder->Clear();
  FileName file_name(name);
  if (file_name.empty()) {
    Fail(kErrorFileNotFound);
    return false;
  }
  char held_by[ShortText::kMaxSize + 1];
  BeforeBlockingCall();
  int error = file_system_->LockFile(file_name.c_str(), record.data(),
                                     record.size(), held_by, sizeof(held_by));
  if (error == kErrorLockViolation) holder->Assign(held_by);
  Fail(error);
  return error == 0;
}

void FileLayer::FindOtherCaseName(std::string_view name, ShortText* other) {
  other->Clear();
  FileName file_name(name);
  char found[ShortText::kMaxSize + 1];
  BeforeBlockingCall();
  int error =
      file_system_->FindOtherCaseName(file_name.c_str(), found, sizeof(found));
  Fail(error);
  if (error == 0) other->Assign(found);
}

void FileLayer::DeleteFile(std::string_view name) {
  FileName file_name(name);
  if (file_name.empty()) {
    Fail(kErrorFileNotFound);
    return;
  }
  BeforeBlockingCall();
  Fail(file_system_->Delete(file_name.c_str()));
}

}  // namespace oqlst
