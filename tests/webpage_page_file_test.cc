/*
 * PageFile puts a web page in place as a whole or leaves the old one as it was. Open takes a
 * temporary file in the page's own directory, Write fills it and Publish renames it over the page;
 * the tests look at the directory between and after these steps. Most of them run on a fake file
 * system, set up anew for each test, and the last one on a real directory under /tmp.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fileio/file_layer.h"
#include "platform/error_numbers.h"
#include "platform/posix_file_system.h"
#include "webpage/page_file.h"

namespace oqlst {
namespace {

class PageFileTest : public ::testing::Test {
 protected:
  PageFileTest() {
    fs_.AddDirectory("/var/www");
    fs_.AddFile("/var/www/files.html", "old page");
    // The id goes into the temporary name and, with the fake's numbered endings, lets the tests
    // spell out that name in full.
    process_.set_id(4711);
  }

  FakeFileSystem fs_;
  FileLayer files_{&fs_};
  FakeProcess process_;
};

TEST_F(PageFileTest, WritesBesideThePageAndRenamesOverIt) {
  PageFile page(files_, process_, "/var/www/files.html");
  ASSERT_FALSE(page.Open().failed());
  EXPECT_EQ(page.temporary(), "/var/www/.files.html.oqlst.4711.000001");
  ASSERT_TRUE(page.Write("<!DOCTYPE html>"));
  ASSERT_TRUE(page.Write(" new"));
  EXPECT_EQ(fs_.Contents("/var/www/files.html"), "old page");
  ASSERT_FALSE(page.Publish().failed());
  EXPECT_EQ(fs_.Contents("/var/www/files.html"), "<!DOCTYPE html> new");
  EXPECT_FALSE(fs_.Exists("/var/www/.files.html.oqlst.4711.000001"));
  // Checked while page is still in scope, so Publish itself has to close the handle, not the
  // destructor.
  EXPECT_EQ(fs_.OpenHandleCount(), 0);
}

TEST_F(PageFileTest, AnAbandonedPageLeavesTheOldOneAndNoTemporaryFile) {
  {
    // The inner block makes the destructor run before the checks; without Publish, it is what
    // closes and removes the temporary file.
    PageFile page(files_, process_, "/var/www/files.html");
    ASSERT_FALSE(page.Open().failed());
    ASSERT_TRUE(page.Write("half a pa"));
  }  // the run ended before the archive was made
  EXPECT_EQ(fs_.Contents("/var/www/files.html"), "old page");
  EXPECT_FALSE(fs_.Exists("/var/www/.files.html.oqlst.4711.000001"));
  EXPECT_EQ(fs_.OpenHandleCount(), 0);
}

TEST_F(PageFileTest, ALinkAtThePageIsRefusedNotReplaced) {
  fs_.AddFile("/etc/passwd", "root:x:0:0");
  fs_.AddSymbolicLink("/var/www/files.html", "/etc/passwd");
  PageFile page(files_, process_, "/var/www/files.html");
  const PageFileFailure failure = page.Open();
  EXPECT_EQ(failure.words, kPageIsALink);
  EXPECT_TRUE(page.temporary().empty());
  EXPECT_EQ(fs_.Contents("/etc/passwd"), "root:x:0:0");

  // A link that appears while the page is written is refused too.
  fs_.AddFile("/var/www/other.html", "old");
  PageFile other(files_, process_, "/var/www/other.html");
  ASSERT_FALSE(other.Open().failed());
  const std::string temporary = other.temporary();
  ASSERT_TRUE(other.Write("new"));
  fs_.AddSymbolicLink("/var/www/other.html", "/etc/passwd");
  // A rename replaces a link itself and does not follow it, so without a second look in Publish
  // the link would vanish unnoticed.
  EXPECT_EQ(other.Publish().words, kPageIsALink);
  EXPECT_FALSE(fs_.Exists(temporary));
  EXPECT_EQ(fs_.Contents("/etc/passwd"), "root:x:0:0");
}

// Only what a writer that is gone left, a regular file of the running
// user, is removed.
TEST_F(PageFileTest, RemovesOnlyTheStaleFilesOfGoneWriters) {
  // A stamp makes 815 a running process; the ids from 900 to 903 have none and count as gone. Each
  // file that must stay differs from the removable .900 one in a single point, so that each rule
  // is tried alone.
  process_.set_stamp(815, ProcessStamp{1, "boot"});
  const std::string dir = "/var/www/";
  fs_.AddFile(dir + ".files.html.oqlst.900.aaaaaa", "gone");
  // The running process has this id itself, so an earlier one with the same id must have left the
  // file.
  fs_.AddFile(dir + ".files.html.oqlst.4711.bbbbbb", "own id, earlier");
  fs_.AddFile(dir + ".files.html.oqlst.815.cccccc", "running");
  fs_.AddFile(dir + ".files.html.oqlst.901.dddddd", "other user's");
  fs_.SetOwner(dir + ".files.html.oqlst.901.dddddd", 1234);
  fs_.AddSymbolicLink(dir + ".files.html.oqlst.902.eeeeee", "/etc/passwd");
  fs_.AddDirectory(dir + ".files.html.oqlst.903.ffffff");
  fs_.AddFile(dir + ".files.html.oqlst.x.gggggg", "no id");
  fs_.AddFile(dir + ".other.html.oqlst.900.hhhhhh", "another page's");
  PageFile page(files_, process_, dir + "files.html");
  ASSERT_FALSE(page.Open().failed());
  EXPECT_FALSE(fs_.Exists(dir + ".files.html.oqlst.900.aaaaaa"));
  EXPECT_FALSE(fs_.Exists(dir + ".files.html.oqlst.4711.bbbbbb"));
  EXPECT_TRUE(fs_.Exists(dir + ".files.html.oqlst.815.cccccc"));
  EXPECT_TRUE(fs_.Exists(dir + ".files.html.oqlst.901.dddddd"));
  EXPECT_TRUE(fs_.Exists(dir + ".files.html.oqlst.902.eeeeee"));
  EXPECT_TRUE(fs_.Exists(dir + ".files.html.oqlst.903.ffffff"));
  EXPECT_TRUE(fs_.Exists(dir + ".files.html.oqlst.x.gggggg"));
  EXPECT_TRUE(fs_.Exists(dir + ".other.html.oqlst.900.hhhhhh"));
  EXPECT_EQ(fs_.Contents("/etc/passwd"), "");
}

TEST_F(PageFileTest, FailuresLeaveTheOldPage) {
  {
    PageFile page(files_, process_, "/nowhere/files.html");
    EXPECT_EQ(page.Open().number, kErrorPathNotFound);
  }
  {
    fs_.FailCall(FileOp::kRename, "/var/www/files.html", 1, EACCES);
    PageFile page(files_, process_, "/var/www/files.html");
    ASSERT_FALSE(page.Open().failed());
    const std::string temporary = page.temporary();
    ASSERT_TRUE(page.Write("new"));
    EXPECT_EQ(page.Publish().number, kErrorAccessDenied);
    EXPECT_FALSE(fs_.Exists(temporary));
  }
  {
    // The limit is set before Open takes the name, so the ending is foretold: the two PageFile
    // objects above use up the numbers before it, and another block put in here would shift it.
    // With room for 2 bytes, the 3 of "new" do not fit.
    fs_.LimitFileSize("/var/www/.files.html.oqlst.4711.000003", 2);
    PageFile page(files_, process_, "/var/www/files.html");
    ASSERT_FALSE(page.Open().failed());
    ASSERT_EQ(page.temporary(), "/var/www/.files.html.oqlst.4711.000003");
    EXPECT_FALSE(page.Write("new"));
    // A failed Write sticks: later ones fail too, and Publish reports the short write and renames
    // nothing.
    EXPECT_FALSE(page.Write("more"));
    EXPECT_EQ(page.Publish().number, kErrorShortWrite);
    EXPECT_FALSE(fs_.Exists("/var/www/.files.html.oqlst.4711.000003"));
  }
  EXPECT_EQ(fs_.Contents("/var/www/files.html"), "old page");
  EXPECT_EQ(fs_.OpenHandleCount(), 0);
}

// The real system: mode 0644 under a umask that takes more, O_NOFOLLOW's
// refusal, and the rename.
TEST(PosixPageFileTest, ModeIs0644WhateverTheUmaskAndTheRenameReplaces) {
  char dir_template[] = "/tmp/oqlst-page-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  PosixFileSystem fs;
  FileLayer files(&fs);
  FakeProcess process;
  process.set_id(getpid());
  // This mask alone would cut 0644 down to 0600, so the mode checked below cannot come from
  // creating the file under it.
  const mode_t old_mask = umask(077);
  {
    // The stream is a temporary object and closes at the end of the statement, so "old" is in the
    // file before Open.
    std::ofstream(dir + "/files.html") << "old";
    PageFile page(files, process, dir + "/files.html");
    ASSERT_FALSE(page.Open().failed());
    EXPECT_TRUE(page.temporary().starts_with(dir + "/.files.html.oqlst." +
                                             std::to_string(getpid()) + "."));
    ASSERT_TRUE(page.Write("new page"));
    ASSERT_FALSE(page.Publish().failed());
  }
  umask(old_mask);
  struct stat status;
  ASSERT_EQ(stat((dir + "/files.html").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  std::stringstream bytes;
  bytes << std::ifstream(dir + "/files.html").rdbuf();
  EXPECT_EQ(bytes.str(), "new page");

  ASSERT_EQ(symlink("/etc/hostname", (dir + "/link.html").c_str()), 0);
  PageFile link(files, process, dir + "/link.html");
  EXPECT_EQ(link.Open().words, kPageIsALink);
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
}  // namespace oqlst
