#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/posix_file_system.h"

namespace oqlst {
namespace {

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/oqlst-fs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directory(root_ + "/dir");
    Put("file", "abc");
  }
  void TearDown() override {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root_);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadAll(FileHandle handle) {
    std::string bytes;
    char buffer[7];
    size_t count = 0;
    while (file_system_.Read(handle, buffer, sizeof(buffer), &count) == 0 &&
           count > 0) {
      bytes.append(buffer, count);
    }
    return bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
  PosixFileSystem file_system_;
};

enum class Call { kOpen, kCreate, kDelete, kChangeDirectory };

TEST_F(PosixFileSystemTest, NamesThatCannotBeUsedGiveTheirErrorNumbers) {
  struct Case {
    Call call;
    const char* name;
    int expected;
  };
  const Case cases[] = {
      {Call::kOpen, "dir", 5},
      {Call::kCreate, "dir", 5},
      {Call::kDelete, "dir", 5},
      {Call::kOpen, "missing", 2},
      {Call::kDelete, "missing", 2},
      {Call::kOpen, "nodir/missing", 3},
      {Call::kCreate, "nodir/missing", 3},
      {Call::kDelete, "nodir/sub/missing", 3},
      {Call::kOpen, "file/missing", 3},
      {Call::kChangeDirectory, "missing", 3},
      {Call::kChangeDirectory, "file", 3},
  };
  for (const Case& c : cases) {
    std::string path = Path(c.name);
    FileHandle handle = -1;
    int result = 0;
    switch (c.call) {
      case Call::kOpen:
        result = file_system_.OpenForReading(path.c_str(), &handle);
        break;
      case Call::kCreate:
        result = file_system_.CreateForWriting(path.c_str(), &handle);
        break;
      case Call::kDelete:
        result = file_system_.Delete(path.c_str());
        break;
      case Call::kChangeDirectory:
        result = file_system_.ChangeDirectory(path.c_str());
        break;
    }
    EXPECT_EQ(result, c.expected)
        << "call " << static_cast<int>(c.call) << " on " << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
  EXPECT_FALSE(std::filesystem::exists(Path("nodir")));
}

TEST_F(PosixFileSystemTest, CreatesWritesReadsAndDeletesInTheWorkingDirectory) {
  ASSERT_EQ(file_system_.ChangeDirectory(root_.c_str()), 0);
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.CreateForWriting("file", &handle), 0);
  size_t count = 0;
  ASSERT_EQ(file_system_.Write(handle, "xy\0z", 4, &count), 0);
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(file_system_.Close(handle), 0);

  ASSERT_EQ(file_system_.OpenForReading("file", &handle), 0);
  EXPECT_EQ(ReadAll(handle), std::string("xy\0z", 4));  // "abc" was replaced
  ASSERT_EQ(file_system_.Seek(handle, 1), 0);
  EXPECT_EQ(ReadAll(handle), std::string("y\0z", 3));
  ASSERT_EQ(file_system_.Close(handle), 0);

  ASSERT_EQ(file_system_.Delete("file"), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("file")));
}

TEST_F(PosixFileSystemTest, SeekBeyondTheEndThenReadGivesNoBytes) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  for (int64_t position : {int64_t{3}, int64_t{1000}, int64_t{1} << 33}) {
    ASSERT_EQ(file_system_.Seek(handle, position), 0) << position;
    char byte = 0;
    size_t count = 99;
    EXPECT_EQ(file_system_.Read(handle, &byte, 1, &count), 0);
    EXPECT_EQ(count, 0u) << position;
  }
  EXPECT_EQ(file_system_.Close(handle), 0);
}

TEST_F(PosixFileSystemTest, ReadOnlyFileOpensForReading) {
  ASSERT_EQ(chmod(Path("file").c_str(), 0444), 0);
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  EXPECT_EQ(ReadAll(handle), "abc");
  EXPECT_EQ(file_system_.Close(handle), 0);
  if (geteuid() != 0) {  // root may write it anyway
    EXPECT_EQ(file_system_.CreateForWriting(Path("file").c_str(), &handle), 5);
  }
}

TEST_F(PosixFileSystemTest, FullDiskIsAShortCountAndNoError) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.CreateForWriting("/dev/full", &handle), 0);
  size_t count = 99;
  EXPECT_EQ(file_system_.Write(handle, "0123456789", 10, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file_system_.Close(handle), 0);
}

TEST_F(PosixFileSystemTest, HandleThatIsNotOpenIsError6) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  ASSERT_EQ(file_system_.Close(handle), 0);
  char byte;
  size_t count = 0;
  EXPECT_EQ(file_system_.Read(handle, &byte, 1, &count), 6);
  EXPECT_EQ(file_system_.Write(handle, "x", 1, &count), 6);
  EXPECT_EQ(file_system_.Seek(handle, 0), 6);
  EXPECT_EQ(file_system_.Close(handle), 6);
}

TEST_F(PosixFileSystemTest, CopyRangeMovesBothPositionsOrFailsCopyingNothing) {
  Put("source", "0123456789");
  FileHandle source = -1;
  FileHandle target = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("source").c_str(), &source), 0);
  ASSERT_EQ(file_system_.CreateForWriting(Path("target").c_str(), &target), 0);
  size_t count = 0;
  ASSERT_EQ(file_system_.Write(target, "ab", 2, &count), 0);
  ASSERT_EQ(file_system_.Seek(source, 2), 0);
  EXPECT_EQ(file_system_.CopyRange(source, target, 5, &count), 0);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(file_system_.CopyRange(source, target, 100, &count), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(file_system_.CopyRange(source, target, 100, &count), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(file_system_.Write(target, "!", 1, &count), 0);
  ASSERT_EQ(file_system_.Close(target), 0);
  EXPECT_EQ(ReadAll(source), "");
  ASSERT_EQ(file_system_.Close(source), 0);
  std::ifstream copied(Path("target"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}),
            "ab23456789!");

  // Neither a pipe nor a device can be copied from or to; nothing moves.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(write(pipe_ends[1], "xyz", 3), 3);
  close(pipe_ends[1]);
  ASSERT_EQ(file_system_.CreateForWriting(Path("target").c_str(), &target), 0);
  count = 99;
  EXPECT_NE(file_system_.CopyRange(pipe_ends[0], target, 3, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ReadAll(pipe_ends[0]), "xyz");
  close(pipe_ends[0]);
  ASSERT_EQ(file_system_.Close(target), 0);

  FileHandle full = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("source").c_str(), &source), 0);
  ASSERT_EQ(file_system_.CreateForWriting("/dev/full", &full), 0);
  count = 99;
  EXPECT_NE(file_system_.CopyRange(source, full, 3, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ReadAll(source), "0123456789");
  EXPECT_EQ(file_system_.Close(full), 0);
  EXPECT_EQ(file_system_.Close(source), 0);
}

TEST_F(PosixFileSystemTest, OpenedForReadingOnlyCannotBeWritten) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  size_t count = 99;
  EXPECT_EQ(file_system_.Write(handle, "x", 1, &count), 6);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file_system_.Close(handle), 0);
}

// The lock of a lock file: one holder at a time (two opens of one file
// conflict even within a process), the holder's record left for the next
// to read, a file left by an ended holder no obstacle, and no link or
// special file taken for the lock file.
TEST_F(PosixFileSystemTest, LockFileHasOneHolderAndTellsWhoItIs) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  Put("MASTER.LCK", "old record of a run that ended\n");
  char holder[64] = "untouched";
  ASSERT_EQ(file_system_.LockFile("MASTER.LCK", "4711 now\n", 9, holder,
                                  sizeof(holder)),
            0);
  EXPECT_EQ(std::string(holder), "");
  EXPECT_EQ(Read("MASTER.LCK"), "4711 now\n");

  PosixFileSystem second;
  EXPECT_EQ(
      second.LockFile("MASTER.LCK", "99 later\n", 9, holder, sizeof(holder)),
      33);
  EXPECT_EQ(std::string(holder), "4711 now\n");
  EXPECT_EQ(Read("MASTER.LCK"), "4711 now\n") << "the holder's record stays";

  // Neither a symbolic link, dangling or not, nor a pipe or a directory.
  std::filesystem::create_symlink(Path("file"), Path("LINK.LCK"));
  std::filesystem::create_symlink(Path("nowhere"), Path("DANGLING.LCK"));
  ASSERT_EQ(mkfifo(Path("FIFO.LCK").c_str(), 0644), 0);
  for (const char* name : {"LINK.LCK", "DANGLING.LCK", "FIFO.LCK", "dir"}) {
    EXPECT_EQ(second.LockFile(name, "99 later\n", 9, holder, sizeof(holder)), 5)
        << name;
  }
  EXPECT_EQ(Read("file"), "abc");
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
  EXPECT_EQ(second.LockFile("nodir/MASTER.LCK", "x", 1, holder, sizeof(holder)),
            3);
}

}  // namespace
}  // namespace oqlst
