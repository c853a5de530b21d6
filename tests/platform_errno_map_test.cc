/*
 * Checks how a host errno becomes a small file error number, using one table of inputs and
 * expected results. The answer depends on the errno, the operation that failed and whether the
 * directory of the name is missing, and one loop passes each row to FileErrorFromErrno.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errno_map.h"

namespace oqlst {
namespace {

// One call and its answer. The errno alone does not decide it: ENOENT on kOpen gives 2, but 3 once
// directory_missing is true.
struct Row {
  int error;
  FileOp op;
  bool directory_missing;
  int expected;
};

TEST(FileErrorFromErrnoTest, MapsEveryRowOfTheTable) {
  // EIO shows the operation at work: 160 for kWrite, 161 for kRead and 162 for kOpen, kClose and
  // kSeek.
  const Row rows[] = {
      {ENOENT, FileOp::kOpen, false, 2},
      {ENOENT, FileOp::kDelete, false, 2},
      {ENOENT, FileOp::kOpen, true, 3},
      {ENOENT, FileOp::kCreate, true, 3},
      {ENOENT, FileOp::kChangeDirectory, false, 3},
      {ENOTDIR, FileOp::kOpen, false, 3},
      {ENAMETOOLONG, FileOp::kCreate, false, 3},
      {ELOOP, FileOp::kOpen, false, 3},
      // A lock file is opened without following a link.
      {ELOOP, FileOp::kLock, false, 5},
      {EWOULDBLOCK, FileOp::kLock, false, 33},
      {EWOULDBLOCK, FileOp::kRead, false, 162},
      {ENOEXEC, FileOp::kStart, false, 11},
      {EACCES, FileOp::kStart, false, 5},
      {EMFILE, FileOp::kOpen, false, 4},
      {ENFILE, FileOp::kCreate, false, 4},
      {EACCES, FileOp::kOpen, false, 5},
      {EPERM, FileOp::kDelete, false, 5},
      {EROFS, FileOp::kCreate, false, 5},
      {EISDIR, FileOp::kOpen, false, 5},
      {ETXTBSY, FileOp::kCreate, false, 5},
      {EBADF, FileOp::kClose, false, 6},
      {ENOMEM, FileOp::kOpen, false, 8},
      {ENXIO, FileOp::kOpen, false, 152},
      {ENODEV, FileOp::kRead, false, 152},
      {ENOMEDIUM, FileOp::kOpen, false, 152},
      {ESPIPE, FileOp::kSeek, false, 156},
      {EIO, FileOp::kWrite, false, 160},
      {EIO, FileOp::kRead, false, 161},
      {EIO, FileOp::kOpen, false, 162},
      {EIO, FileOp::kClose, false, 162},
      {EIO, FileOp::kSeek, false, 162},
      {EINVAL, FileOp::kSeek, false, 162},
      {EFBIG, FileOp::kWrite, false, 162},
      {0, FileOp::kOpen, false, 162},
  };
  for (const Row& row : rows) {
    // A failed row does not end the loop, so one run reports each wrong mapping with its inputs.
    EXPECT_EQ(FileErrorFromErrno(row.error, row.op, row.directory_missing),
              row.expected)
        << "errno " << row.error << " op " << static_cast<int>(row.op)
        << " directory_missing " << row.directory_missing;
  }
}

}  // namespace
}  // namespace oqlst
