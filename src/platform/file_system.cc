/*
 * Fallbacks for file systems that do not override these calls: they touch no file and report
 * failure or a missing entry, except HasEntry, which relies on the subclass's Probe.
 */
#include "platform/file_system.h"

#include <cerrno>

#include "platform/errno_map.h"

namespace oqlst {

int FileSystem::CopyRange(FileHandle, FileHandle, size_t, size_t* count) {
  *count = 0;
  return FileErrorFromErrno(ENOSYS, FileOp::kCopy);
}

int FileSystem::CreateUniqueFile(const char*, FileHandle*, std::string*) {
  return FileErrorFromErrno(EACCES, FileOp::kCreate);
}

int FileSystem::Rename(const char*, const char*) {
  return FileErrorFromErrno(EACCES, FileOp::kRename);
}

EntryKind FileSystem::LookAtEntry(const char*, uint32_t* owner) {
  *owner = 0;
  // Owner 0 is also root's user id, so only the returned kind tells that nothing was found.
  return EntryKind::kMissing;
}

bool FileSystem::HasEntry(const char* name) {
  return Probe(name) != NodeKind::kMissing;
}

}  // namespace oqlst
