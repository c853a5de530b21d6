/*
 * Gives the interface's defaults: a copy that is refused, leaving Read and Write, and an entry
 * test through Probe.
 */
#include "platform/file_system.h"

#include <cerrno>

#include "platform/errno_map.h"

namespace oqlst {

int FileSystem::CopyRange(FileHandle, FileHandle, size_t, size_t* count) {
  *count = 0;
  return FileErrorFromErrno(ENOSYS, FileOp::kCopy);
}

bool FileSystem::HasEntry(const char* name) {
  return Probe(name) != NodeKind::kMissing;
}

}  // namespace oqlst
