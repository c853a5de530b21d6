#include "fileio/file_layer.h"

#include <cstddef>
#include <string>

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

bool FileLayer::OpenFile(std::string_view name, bool create,
                         FileHandle* handle) {
  FileName file_name(name);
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

bool FileLayer::OpenHostFile(std::string_view name, FileHandle* handle) {
  FileName file_name(name);
  std::string_view stored = file_name.view();
  while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  if (stored.empty()) {
    Fail(kErrorFileNotFound);
    return false;
  }
  const std::string exact(stored);
  const bool dos_form = DosNameResolver::IsDosForm(stored);
  BeforeBlockingCall();
  // A DOS name rarely names a Linux file as it stands; what the working
  // directory holds tells, without a failing open for each name.
  int error =
      dos_form && resolver_ != nullptr && !resolver_->MayExistAsStored(stored)
          ? kErrorFileNotFound
          : file_system_->OpenForReading(exact.c_str(), handle);
  if ((error == kErrorFileNotFound || error == kErrorPathNotFound) &&
      resolver_ != nullptr) {
    std::string path;
    int lookup = resolver_->Resolve(stored, &path);
    if (lookup == 0 && path != exact) {
      error = file_system_->OpenForReading(path.c_str(), handle);
    } else if (lookup != 0 && dos_form) {
      error = lookup;
    }
  }
  Fail(error);
  return error == 0;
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
