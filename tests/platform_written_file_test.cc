#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fakes/fake_file_system.h"
#include "platform/posix_file_system.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// A file held open for writing cannot be opened for reading, by any of its
// names, until it is closed: the master list copied into itself would grow
// for as long as it is read.
TEST(WrittenFileTest, RealFileOpenForWritingIsNotOpenedForReading) {
  ScratchDirectory scratch("written");
  const std::string& directory = scratch.path();
  ASSERT_FALSE(directory.empty());
  const std::string list = directory + "/master.lst";
  const std::string link = directory + "/link.lst";
  const std::string other = directory + "/other.lst";

  PosixFileSystem files;
  FileHandle writer = -1;
  ASSERT_EQ(files.CreateForWriting(list.c_str(), &writer), 0);
  ASSERT_EQ(symlink(list.c_str(), link.c_str()), 0);
  FileHandle second = -1;
  ASSERT_EQ(files.CreateForWriting(other.c_str(), &second), 0);
  ASSERT_EQ(files.Close(second), 0);

  FileHandle reader = -1;
  EXPECT_EQ(files.OpenForReading(list.c_str(), &reader), 5);
  EXPECT_EQ(files.OpenForReading(link.c_str(), &reader), 5);
  // Another file, written and closed, is read as usual.
  ASSERT_EQ(files.OpenForReading(other.c_str(), &reader), 0);
  EXPECT_EQ(files.Close(reader), 0);

  ASSERT_EQ(files.Close(writer), 0);
  ASSERT_EQ(files.OpenForReading(link.c_str(), &reader), 0);
  EXPECT_EQ(files.Close(reader), 0);
}

TEST(WrittenFileTest, FakeFileOpenForWritingIsNotOpenedForReading) {
  FakeFileSystem files;
  files.AddFile("/home/LIST1.TXT", "listing");
  FileHandle writer = -1;
  ASSERT_EQ(files.CreateForWriting("master.lst", &writer), 0);
  FileHandle reader = -1;
  EXPECT_EQ(files.OpenForReading("/home/./master.lst", &reader), 5);
  ASSERT_EQ(files.OpenForReading("LIST1.TXT", &reader), 0);
  EXPECT_EQ(files.Close(reader), 0);
  ASSERT_EQ(files.Close(writer), 0);
  ASSERT_EQ(files.OpenForReading("master.lst", &reader), 0);
  EXPECT_EQ(files.Close(reader), 0);
}

}  // namespace
}  // namespace oqlst
