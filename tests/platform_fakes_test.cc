/*
 * Pins down the in-memory file system and the process runner that stand in for the real ones in
 * tests. Calls return 0 or a small error number and give their results through pointers. The tests
 * cover name resolution, handle numbers and positions, armed faults, size and handle limits, and
 * the call log. The last test ties the two fakes together: the program body given to FakeProcess
 * writes into the same FakeFileSystem the test inspects.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"

namespace oqlst {
namespace {

std::string ReadAll(FakeFileSystem& fs, FileHandle handle) {
  std::string bytes;
  // Shorter than most contents read here, so "abcdef" takes two reads of 3 bytes and a third with
  // count 0 that ends the loop.
  char buffer[3];
  size_t count = 0;
  // An error ends the loop just as the end of the file does, so a failed read shows up as missing
  // bytes.
  while (fs.Read(handle, buffer, sizeof(buffer), &count) == 0 && count > 0) {
    bytes.append(buffer, count);
  }
  return bytes;
}

TEST(FakeFileSystemTest, ResolvesNamesAgainstTheCurrentDirectory) {
  FakeFileSystem fs;
  fs.AddDirectory("/srv/bbs/util");
  struct Case {
    const char* name;
    const char* expected;
  };
  // The current directory starts as /home, so "./a/../b" becomes /home/b. Going up stops at the
  // root: "../.." from /home gives "/".
  for (const Case& c : {Case{"a", "/home/a"}, Case{"./a/../b", "/home/b"},
                        Case{"a//b/", "/home/a/b"}, Case{"/x/./y", "/x/y"},
                        Case{"../..", "/"}, Case{"/../a", "/a"}}) {
    EXPECT_EQ(fs.Resolve(c.name), c.expected) << c.name;
  }
  ASSERT_EQ(fs.ChangeDirectory("/srv/bbs/util"), 0);
  EXPECT_EQ(fs.Resolve("../F.DAT"), "/srv/bbs/F.DAT");
  // The move is relative to the directory set just before, so ".." leads from /srv/bbs/util to
  // /srv/bbs.
  ASSERT_EQ(fs.ChangeDirectory(".."), 0);
  EXPECT_EQ(fs.current_directory(), "/srv/bbs");
}

TEST(FakeFileSystemTest, NamesThatCannotBeUsedGiveTheirErrorNumbers) {
  FakeFileSystem fs;
  fs.AddFile("/bbs/file", "x");
  fs.AddFile("/bbs/locked", "x");
  fs.SetReadOnly("/bbs/locked");
  FileHandle handle;
  EXPECT_EQ(fs.OpenForReading("/bbs/missing", &handle), 2);
  // 2 means the last part of the name is missing, 3 that the path to it is missing or, as in the
  // next check, runs through a file.
  EXPECT_EQ(fs.OpenForReading("/nodir/missing", &handle), 3);
  EXPECT_EQ(fs.OpenForReading("/bbs/file/x", &handle), 3);
  EXPECT_EQ(fs.OpenForReading("", &handle), 2);
  EXPECT_EQ(fs.OpenForReading("/bbs", &handle), 5);
  EXPECT_EQ(fs.CreateForWriting("/bbs", &handle), 5);
  EXPECT_EQ(fs.CreateForWriting("/nodir/new", &handle), 3);
  EXPECT_EQ(fs.CreateForWriting("/bbs/locked", &handle), 5);
  EXPECT_EQ(fs.Delete("/bbs/missing"), 2);
  EXPECT_EQ(fs.Delete("/bbs"), 5);
  EXPECT_EQ(fs.ChangeDirectory("/nodir"), 3);
  EXPECT_EQ(fs.ChangeDirectory("/bbs/file"), 3);
  // None of the refused calls above may leave a handle behind.
  EXPECT_EQ(fs.OpenHandleCount(), 0);

  // Read-only refuses a create with 5, yet still allows reading.
  ASSERT_EQ(fs.OpenForReading("/bbs/locked", &handle), 0);
  EXPECT_EQ(ReadAll(fs, handle), "x");
}

TEST(FakeFileSystemTest, HandlesKeepTheirOwnPositions) {
  FakeFileSystem fs;
  fs.AddFile("f", "abcdef");
  FileHandle first, second;
  ASSERT_EQ(fs.OpenForReading("f", &first), 0);
  ASSERT_EQ(fs.OpenForReading("f", &second), 0);
  // Numbers start at 3, as on a POSIX system where 0 to 2 are the standard streams.
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 4);
  ASSERT_EQ(fs.Seek(first, 4), 0);
  EXPECT_EQ(ReadAll(fs, first), "ef");
  EXPECT_EQ(ReadAll(fs, second), "abcdef");
  // Seeking past the end succeeds, and the next read finds no bytes.
  ASSERT_EQ(fs.Seek(first, 100), 0);
  EXPECT_EQ(ReadAll(fs, first), "");

  ASSERT_EQ(fs.Delete("f"), 0);  // still readable through its handle
  ASSERT_EQ(fs.Seek(second, 0), 0);
  EXPECT_EQ(ReadAll(fs, second), "abcdef");
  EXPECT_FALSE(fs.Exists("f"));

  ASSERT_EQ(fs.Close(first), 0);
  FileHandle third;
  ASSERT_EQ(fs.CreateForWriting("g", &third), 0);
  EXPECT_EQ(third, 3);  // the lowest free number again
  size_t count;
  // The new file is empty, so writing at 2 leaves a gap at 0 and 1 that is filled with zero bytes.
  ASSERT_EQ(fs.Seek(third, 2), 0);
  ASSERT_EQ(fs.Write(third, "xy", 2, &count), 0);
  // The length 4 is needed because the literal starts with NUL bytes, which would otherwise end
  // the string at once.
  EXPECT_EQ(fs.Contents("g"), std::string("\0\0xy", 4));
  char byte;
  EXPECT_EQ(fs.Read(third, &byte, 1, &count), 6);  // opened for writing
  EXPECT_EQ(fs.Close(third), 0);
  EXPECT_EQ(fs.Close(third), 6);
}

TEST(FakeFileSystemTest, InjectedFailureFiresOnTheNthMatchingCall) {
  FakeFileSystem fs;
  fs.AddFile("a", "123");
  fs.AddFile("b", "456");
  FileHandle a, b;
  ASSERT_EQ(fs.OpenForReading("a", &a), 0);
  ASSERT_EQ(fs.OpenForReading("b", &b), 0);
  // Counting starts when the fault is armed and goes by operation and path, so the second read of
  // "a" fails with EIO, seen as 161.
  fs.FailCall(FileOp::kRead, "a", 2, EIO);
  fs.FailCall(FileOp::kOpen, "", 2, EMFILE);

  char byte;
  size_t count;
  EXPECT_EQ(fs.Read(a, &byte, 1, &count), 0);
  EXPECT_EQ(fs.Read(b, &byte, 1, &count), 0);  // another path: not counted
  EXPECT_EQ(fs.Read(a, &byte, 1, &count), 161);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(fs.Read(a, &byte, 1, &count), 0);  // fired once only
  // The failed read did not move the position: the first read took '1', so this one takes '2'.
  EXPECT_EQ(byte, '2');

  FileHandle handle;
  // This open fails by itself with 2 but still counts as the first, so the next open is the second
  // and gets EMFILE, seen as 4.
  EXPECT_EQ(fs.OpenForReading("missing", &handle), 2);
  EXPECT_EQ(fs.OpenForReading("a", &handle), 4);

  fs.FailCall(FileOp::kClose, "b", 1, EIO);
  EXPECT_EQ(fs.Close(b), 162);
  // A close that reports an error still gives up the handle, so it must not be closed again.
  EXPECT_FALSE(fs.IsOpen(b));

  // A file opened through a symbolic link: its calls go by the link's
  // name, as the faults armed for the name the run opened expect.
  fs.AddSymbolicLink("link", "a");
  FileHandle linked;
  ASSERT_EQ(fs.OpenForReading("link", &linked), 0);
  fs.FailCall(FileOp::kClose, "link", 1, EIO);
  EXPECT_EQ(fs.Close(linked), 162);
}

TEST(FakeFileSystemTest, FullDiskStoresWhatFitsAndReportsTheShortCount) {
  FakeFileSystem fs;
  // The limit is set before the file exists. The short name and the full name used below both
  // resolve to /home/master.lst.
  fs.LimitFileSize("master.lst", 5);
  FileHandle handle;
  ASSERT_EQ(fs.CreateForWriting("master.lst", &handle), 0);
  size_t count;
  EXPECT_EQ(fs.Write(handle, "abc", 3, &count), 0);
  EXPECT_EQ(count, 3u);
  // Three of the five bytes are used, so "de" fits and "fg" is dropped. The call still returns 0,
  // so a caller has to compare the count to notice a full disk.
  EXPECT_EQ(fs.Write(handle, "defg", 4, &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(fs.Write(handle, "h", 1, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(fs.Contents("/home/master.lst"), "abcde");

  fs.FailCall(FileOp::kWrite, "", 1, ENOSPC);
  // Back at 0 the byte would fit under the limit, so the zero count below comes from the armed
  // ENOSPC.
  ASSERT_EQ(fs.Seek(handle, 0), 0);
  // A value Write would not give, so that the 0 below must have been stored by the call.
  count = 99;
  EXPECT_EQ(fs.Write(handle, "z", 1, &count), 0);
  EXPECT_EQ(count, 0u);
}

TEST(FakeFileSystemTest, CopyRangeCopiesOnlyOnceAllowed) {
  FakeFileSystem fs;
  fs.AddFile("LIST.TXT", "0123456789");
  fs.LimitFileSize("master.lst", 6);
  FileHandle source, target;
  ASSERT_EQ(fs.OpenForReading("LIST.TXT", &source), 0);
  ASSERT_EQ(fs.CreateForWriting("master.lst", &target), 0);
  size_t count = 99;
  EXPECT_NE(fs.CopyRange(source, target, 4, &count), 0);
  EXPECT_EQ(count, 0u);
  // The two entries are the open and the create.
  EXPECT_EQ(fs.calls().size(), 2u);  // the refused copy is not logged

  fs.AllowCopyRange();
  EXPECT_EQ(fs.CopyRange(source, target, 4, &count), 0);
  EXPECT_EQ(count, 4u);
  // The armed failure moves neither position; the next copy goes on from byte 4.
  fs.FailCall(FileOp::kCopy, "LIST.TXT", 1, EXDEV);
  EXPECT_NE(fs.CopyRange(source, target, 4, &count), 0);
  EXPECT_EQ(count, 0u);
  // The disk holds two more bytes, then a copy fails.
  EXPECT_EQ(fs.CopyRange(source, target, 4, &count), 0);
  EXPECT_EQ(count, 2u);
  // With 6 bytes stored the target is full. Here that is an error, unlike in Write, because
  // success with count 0 means the end of the source.
  EXPECT_NE(fs.CopyRange(source, target, 4, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(fs.Contents("master.lst"), "012345");
  char rest[10];
  // The two copies moved the source position to 6, and the failed ones left it there.
  ASSERT_EQ(fs.Read(source, rest, sizeof rest, &count), 0);
  EXPECT_EQ(std::string(rest, count), "6789");
  EXPECT_EQ(fs.CopyRange(source, target, 4, &count), 0);  // at the end
  EXPECT_EQ(count, 0u);
  // A copy is logged once, under the full name of its source.
  EXPECT_EQ(fs.calls().back(), (FakeFileCall{FileOp::kCopy, "/home/LIST.TXT"}));
}

TEST(FakeFileSystemTest, OpenHandleLimitAndCallLog) {
  FakeFileSystem fs;
  fs.AddFile("a", "");
  fs.LimitOpenHandles(1);
  FileHandle first, second;
  ASSERT_EQ(fs.OpenForReading("a", &first), 0);
  EXPECT_EQ(fs.CreateForWriting("b", &second), 4);
  ASSERT_EQ(fs.Close(first), 0);
  ASSERT_EQ(fs.CreateForWriting("b", &second), 0);
  ASSERT_EQ(fs.Delete("a"), 0);

  // The log holds full names and includes the create refused by the handle limit, which is why
  // /home/b is listed twice.
  const std::vector<FakeFileCall> expected = {
      {FileOp::kOpen, "/home/a"},   {FileOp::kCreate, "/home/b"},
      {FileOp::kClose, "/home/a"},  {FileOp::kCreate, "/home/b"},
      {FileOp::kDelete, "/home/a"},
  };
  EXPECT_EQ(fs.calls(), expected);
}

TEST(FakeProcessTest, RecordsTheRunAndLetsTheProgramWork) {
  FakeFileSystem fs;
  FakeProcess process(&fs);
  process.set_outcome({true, false, 0, 9});
  // Runs inside RunProgram. The relative name in argv[1] lands in the directory current at that
  // time, "/", hence /MASTER.ZIP below.
  process.set_program(
      [&](const FakeProgramRun& run) { fs.AddFile(run.argv[1], "PK"); });
  ASSERT_EQ(fs.ChangeDirectory("/"), 0);
  const char* argv[] = {"/bin/zip", "MASTER.ZIP", "MASTER.LST", nullptr};
  int started = 0;
  ProgramOutcome outcome =
      process.RunProgram("/bin/zip", argv, [&](int pid) { started = pid; });

  EXPECT_EQ(started, process.program_id());
  EXPECT_EQ(outcome.signal, 9);
  ASSERT_EQ(process.runs().size(), 1u);
  EXPECT_EQ(process.runs()[0].path, "/bin/zip");
  // The closing nullptr marks the end of argv and is not recorded.
  EXPECT_EQ(process.runs()[0].argv,
            (std::vector<std::string>{"/bin/zip", "MASTER.ZIP", "MASTER.LST"}));
  EXPECT_EQ(process.runs()[0].directory, "/");
  EXPECT_EQ(fs.Contents("/MASTER.ZIP"), "PK");

  // "/srv/OQLST" has 10 characters and fits with its NUL. With ".EXE" it has 14 and does not fit,
  // and the buffer is then emptied, not filled with a cut-off path.
  char path[11] = "xxxxx";
  process.set_own_path("/srv/OQLST");
  EXPECT_TRUE(process.OwnPath(path, sizeof(path)));
  EXPECT_STREQ(path, "/srv/OQLST");
  process.set_own_path("/srv/OQLST.EXE");
  EXPECT_FALSE(process.OwnPath(path, sizeof(path)));
  EXPECT_STREQ(path, "");
  process.clear_own_path();
  EXPECT_FALSE(process.OwnPath(path, sizeof(path)));
  EXPECT_STREQ(path, "");
}

}  // namespace
}  // namespace oqlst
