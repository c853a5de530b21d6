/*
 * Runs PosixFileSystem against real files, links, pipes, devices and mounts. Calls answer 0 or an
 * error number and hand handles, counts and sizes back through pointers; a handle goes from an
 * open or create through reads, writes, seeks or copies to Close. The tests act through
 * file_system_ and check what is left on disk by other means, std::filesystem or plain system
 * calls, so the class does not vouch for itself. Some change state of the whole process, such as
 * the working directory, the file-size limit or HOME, and it has to be put back before the next
 * test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "support/file_hold.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// Members are destroyed in reverse order, so file_system_ goes before the scratch directory it
// worked in. The tests rely on "dir" being an empty directory and "file" holding "abc" when they
// begin.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    // With an empty root_ the names below would be "/dir" and "/file" at the top of the file
    // system. A fatal failure in SetUp also keeps gtest from running the test body.
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directory(root_ + "/dir");
    Put("file", "abc");
  }
  void TearDown() override {
    // Several tests move into root_. This runs before scratch_ is destroyed, so the process no
    // longer stands in that directory by then, and the next test does not inherit it.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // The temporary stream is closed at the end of the statement, so the bytes are in the file when
  // Put returns. A file already there is emptied first.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // Reads from the handle's current position and leaves it at the end. The small buffer makes
  // longer contents take several calls: ten bytes need at least two reads, then one that gives a
  // count of 0. An error ends the loop too, and the bytes gathered so far are returned, so callers
  // compare the contents.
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
  // Goes by name and needs no handle of file_system_, so a test can look at a file while it is
  // locked.
  std::string Read(const std::string& name) const {
    return ReadFile(Path(name));
  }

  ScratchDirectory scratch_{"oqlst-fs"};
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
  // In this table 5 stands for a name that is there but is a directory, 2 for a last component
  // that is missing, and 3 for a path that breaks off earlier, be it at a missing directory or at
  // a plain file used as one. ChangeDirectory gives 3 even when only the last component is wrong,
  // so "missing" is 2 to open and 3 to change to.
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
  // The error numbers alone would not show a side effect: the refused delete must leave the
  // directory, and the refused create must not make the missing one.
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
  EXPECT_FALSE(std::filesystem::exists(Path("nodir")));
}

TEST_F(PosixFileSystemTest, CreatesWritesReadsAndDeletesInTheWorkingDirectory) {
  ASSERT_EQ(file_system_.ChangeDirectory(root_.c_str()), 0);
  FileHandle handle = -1;
  // The relative name is resolved in the directory just changed to, so this is the "file" that
  // SetUp filled with three bytes.
  ASSERT_EQ(file_system_.CreateForWriting("file", &handle), 0);
  size_t count = 0;
  // The length is passed separately because the data holds a zero byte; a string function would
  // stop after "xy". The expected strings below give their length for the same reason.
  ASSERT_EQ(file_system_.Write(handle, "xy\0z", 4, &count), 0);
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(file_system_.Close(handle), 0);

  uint64_t size = 0;
  ASSERT_EQ(file_system_.OpenForReading("file", &handle, &size), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(ReadAll(handle), std::string("xy\0z", 4));  // "abc" was replaced
  // ReadAll left the position at 4; from offset 1 the remaining three bytes must come again.
  ASSERT_EQ(file_system_.Seek(handle, 1), 0);
  EXPECT_EQ(ReadAll(handle), std::string("y\0z", 3));
  ASSERT_EQ(file_system_.Close(handle), 0);

  ASSERT_EQ(file_system_.Delete("file"), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("file")));
}

TEST_F(PosixFileSystemTest, SeekBeyondTheEndThenReadGivesNoBytes) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  // Position 3 is exactly the end of "abc", 1000 lies past it, and 1 << 33 (8589934592) does not
  // fit in 32 bits, so an offset cut short on the way would land back at 0 and read "a".
  for (int64_t position : {int64_t{3}, int64_t{1000}, int64_t{1} << 33}) {
    ASSERT_EQ(file_system_.Seek(handle, position), 0) << position;
    char byte = 0;
    // Starts at a value no one-byte read can give, so the 0 expected below must have been stored
    // by Read.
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

// A file-size limit (ulimit -f) for as long as it lives, with SIGXFSZ
// ignored as the program ignores it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    struct rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default SIGXFSZ ends the process when a write starts at or beyond the limit; ignored, it
    // lets the write fail with an error instead.
    old_xfsz_ = signal(SIGXFSZ, SIG_IGN);
  }
  // The limit is lifted before the signal gets its old handling back, so there is no moment when a
  // write could meet the limit with the default action in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    signal(SIGXFSZ, old_xfsz_);
  }

 private:
  struct rlimit old_limit_;
  sighandler_t old_xfsz_;
};

TEST_F(PosixFileSystemTest, FullDiskOrFileSizeLimitIsAShortCountAndNoError) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.CreateForWriting(Path("limited").c_str(), &handle), 0);
  {
    // Four of the ten bytes fit below the limit, so the count is 4 and the result still 0: a
    // caller has to compare the count to notice. The inner scope lifts the limit before the rest
    // of the test, as it holds for every file the process writes.
    FileSizeLimit limit(4);
    size_t count = 99;
    EXPECT_EQ(file_system_.Write(handle, "0123456789", 10, &count), 0);
    EXPECT_EQ(count, 4u);
  }
  EXPECT_EQ(file_system_.Close(handle), 0);

  SmallTmpfs tmpfs(Path("dir"), 64 << 10);
  // Where the mount is not possible the rest is skipped; the file-size limit has been checked by
  // then.
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
  ASSERT_TRUE(tmpfs.Fill("filler"));
  ASSERT_EQ(file_system_.CreateForWriting(Path("dir/full").c_str(), &handle),
            0);
  // The file could still be created on the filled file system, but no byte of data fits: a count
  // of 0 with result 0.
  size_t count = 99;
  EXPECT_EQ(file_system_.Write(handle, "0123456789", 10, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file_system_.Close(handle), 0);
}

// What the program must never write through or read from: links and
// special files, each refused with 5 and left as it was, without waiting;
// a second name of a file is given to a new file.
TEST_F(PosixFileSystemTest, OnlyRegularFilesAreCreatedOrRead) {
  Put("elsewhere", "not yours");
  std::filesystem::create_symlink(Path("elsewhere"), Path("link"));
  // A create that followed this link would make "nothing-here", which is looked for at the end.
  std::filesystem::create_symlink(Path("nothing-here"), Path("dangling"));
  std::filesystem::create_hard_link(Path("elsewhere"), Path("second-name"));
  // With no writer at the other end, a plain blocking open of this pipe for reading would hang the
  // test.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socket_path = Path("socket");
  // sun_path is a short fixed array. The strict comparison leaves room for the terminating zero
  // that the copy below includes.
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<struct sockaddr*>(&address),
                 sizeof(address)),
            0);

  struct Case {
    const char* name;
    bool create;
    int expected;
  };
  // Links are refused for creating but followed for reading. Creating "second-name" succeeds, yet
  // "elsewhere" must keep its text, so the shared file may not be emptied in place. The order
  // matters for that name: its read comes after the create and opens the new file.
  const Case cases[] = {
      {"link", true, 5},         {"dangling", true, 5},
      {"second-name", true, 0},  {"fifo", true, 5},
      {"socket", true, 5},       {"/dev/null", true, 5},
      {"fifo", false, 5},        {"socket", false, 5},
      {"/dev/zero", false, 5},   {"/dev/ptmx", false, 5},
      {"/dev/null", false, 5},   {"link", false, 0},
      {"second-name", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.create ? " created" : " read"));
    // Path would put "/dev/null" below root_, so absolute names are used as they stand.
    std::string path = c.name[0] == '/' ? c.name : Path(c.name);
    FileHandle handle = -1;
    int result = c.create ? file_system_.CreateForWriting(path.c_str(), &handle)
                          : file_system_.OpenForReading(path.c_str(), &handle);
    EXPECT_EQ(result, c.expected);
    if (result == 0) {
      EXPECT_EQ(file_system_.Close(handle), 0);
    }
  }
  close(listener);

  EXPECT_EQ(ReadFile(Path("elsewhere")), "not yours");
  EXPECT_FALSE(std::filesystem::exists(Path("nothing-here")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
}

// A /proc file says it is empty and is read whole all the same.
TEST_F(PosixFileSystemTest, ProcFileOfSizeZeroIsReadWhole) {
  const std::string expected = ReadFile("/proc/version");
  // Without this, two empty strings would compare equal below and the test would prove nothing.
  ASSERT_FALSE(expected.empty());
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading("/proc/version", &handle), 0);
  EXPECT_EQ(ReadAll(handle), expected);
  EXPECT_EQ(file_system_.Close(handle), 0);
}

TEST_F(PosixFileSystemTest, DeleteRemovesOnlyTheFileThatWasCreated) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.CreateForWriting(Path("made").c_str(), &handle), 0);
  ASSERT_EQ(file_system_.Close(handle), 0);
  // Another file takes the name: it is left alone.
  std::filesystem::rename(Path("made"), Path("moved"));
  // The name is the same but the file is another one, so Delete has to know more than the path it
  // created. It answers 2, as for a missing file.
  Put("made", "someone else's");
  EXPECT_EQ(file_system_.Delete(Path("made").c_str()), 2);
  EXPECT_TRUE(std::filesystem::exists(Path("made")));
  // Gone altogether: 2 as well.
  std::filesystem::remove(Path("made"));
  EXPECT_EQ(file_system_.Delete(Path("made").c_str()), 2);

  // Removed and made again, where the system could give the new file the
  // freed inode: still not the file created.
  ASSERT_EQ(file_system_.CreateForWriting(Path("made").c_str(), &handle), 0);
  ASSERT_EQ(file_system_.Close(handle), 0);
  std::filesystem::remove(Path("made"));
  Put("made", "made again");
  EXPECT_EQ(file_system_.Delete(Path("made").c_str()), 2);
  EXPECT_TRUE(std::filesystem::exists(Path("made")));

  // Creating over the file that was just refused makes the name the program's own again, and now
  // Delete removes it.
  ASSERT_EQ(file_system_.CreateForWriting(Path("made").c_str(), &handle), 0);
  ASSERT_EQ(file_system_.Close(handle), 0);
  EXPECT_EQ(file_system_.Delete(Path("made").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("made")));
}

TEST_F(PosixFileSystemTest, HandleThatIsNotOpenIsError6) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  ASSERT_EQ(file_system_.Close(handle), 0);
  char byte;
  size_t count = 0;
  // Nothing is opened after the Close, so the old number cannot have been given to another file
  // when these calls use it.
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
  // From offset 2 the first copy takes "23456", the second asks for 100 and gets the remaining
  // "789", and the third finds the end and gives 0. The target then stands at 2 + 5 + 3 = 10,
  // where the "!" lands; had its position not moved, the mark would overwrite copied bytes.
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
  EXPECT_EQ(ReadFile(Path("target")), "ab23456789!");

  // Neither a pipe nor a device can be copied from or to; nothing moves.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(write(pipe_ends[1], "xyz", 3), 3);
  // With the writing end closed, ReadAll below meets the end of the pipe after "xyz" instead of
  // waiting for more. Getting all three bytes shows that the failed copy took none.
  close(pipe_ends[1]);
  ASSERT_EQ(file_system_.CreateForWriting(Path("target").c_str(), &target), 0);
  count = 99;
  EXPECT_NE(file_system_.CopyRange(pipe_ends[0], target, 3, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ReadAll(pipe_ends[0]), "xyz");
  close(pipe_ends[0]);
  ASSERT_EQ(file_system_.Close(target), 0);

  // A target that may not grow: nothing moves either.
  FileHandle full = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("source").c_str(), &source), 0);
  ASSERT_EQ(file_system_.CreateForWriting(Path("full").c_str(), &full), 0);
  {
    // With a limit of 0 not even the first byte may be written. The source must still stand at its
    // start afterwards, which reading all ten digits shows.
    FileSizeLimit limit(0);
    count = 99;
    EXPECT_NE(file_system_.CopyRange(source, full, 3, &count), 0);
    EXPECT_EQ(count, 0u);
  }
  EXPECT_EQ(ReadAll(source), "0123456789");
  EXPECT_EQ(file_system_.Close(full), 0);
  EXPECT_EQ(file_system_.Close(source), 0);
}

TEST_F(PosixFileSystemTest, OpenedForReadingOnlyCannotBeWritten) {
  FileHandle handle = -1;
  ASSERT_EQ(file_system_.OpenForReading(Path("file").c_str(), &handle), 0);
  size_t count = 99;
  // The handle is open, but writing to it gives the same 6 as a closed one, and the count is set
  // to 0.
  EXPECT_EQ(file_system_.Write(handle, "x", 1, &count), 6);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file_system_.Close(handle), 0);
}

// The lock of a lock file: one holder at a time (two opens of one file
// conflict even within a process), the record before read by the holder
// and the holder's record left for the next to read, a file left by an
// ended holder no obstacle, and no link or special file taken for the lock
// file.
TEST_F(PosixFileSystemTest, LockFileHasOneHolderAndTellsWhoItIs) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  Put("MASTER.LCK", "old record of a run that ended\n");
  char holder[64] = "untouched";
  EXPECT_EQ(file_system_.WriteLockRecord("x", 1), 6) << "no lock yet";
  ASSERT_EQ(file_system_.LockFile("MASTER.LCK", holder, sizeof(holder)), 0);
  EXPECT_EQ(std::string(holder), "old record of a run that ended\n");
  EXPECT_EQ(Read("MASTER.LCK"), "old record of a run that ended\n");
  // The second record is shorter than the first, 9 bytes after 20. Reading back just "4711 now"
  // and its newline shows that a record replaces the whole file, with no tail of the older one
  // left.
  ASSERT_EQ(file_system_.WriteLockRecord("4711 now\n5 archiver\n", 20), 0);
  ASSERT_EQ(file_system_.WriteLockRecord("4711 now\n", 9), 0);
  EXPECT_EQ(Read("MASTER.LCK"), "4711 now\n");

  // A separate object opens the file anew and so competes for the lock as another process would.
  // It is refused with 33 but still gets the holder's record.
  PosixFileSystem second;
  EXPECT_EQ(second.LockFile("MASTER.LCK", holder, sizeof(holder)), 33);
  EXPECT_EQ(std::string(holder), "4711 now\n");
  EXPECT_EQ(Read("MASTER.LCK"), "4711 now\n") << "the holder's record stays";

  // Neither a symbolic link, dangling or not, nor a second name of a file
  // elsewhere, a pipe or a directory.
  std::filesystem::create_symlink(Path("file"), Path("LINK.LCK"));
  std::filesystem::create_symlink(Path("nowhere"), Path("DANGLING.LCK"));
  std::filesystem::create_hard_link(Path("file"), Path("HARD.LCK"));
  ASSERT_EQ(mkfifo(Path("FIFO.LCK").c_str(), 0644), 0);
  for (const char* name :
       {"LINK.LCK", "DANGLING.LCK", "HARD.LCK", "FIFO.LCK", "dir"}) {
    EXPECT_EQ(second.LockFile(name, holder, sizeof(holder)), 5) << name;
  }
  EXPECT_EQ(Read("file"), "abc");
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
  EXPECT_EQ(second.LockFile("nodir/MASTER.LCK", holder, sizeof(holder)), 3);
  // The names of a file, a link not followed.
  uint64_t links = 0;
  // "file" and HARD.LCK are two names of one file, hence 2. LINK.LCK points to that file too, but
  // the link itself has one name; following it would give 2 here as well.
  EXPECT_EQ(second.CountLinks("HARD.LCK", &links), 0);
  EXPECT_EQ(links, 2u);
  EXPECT_EQ(second.CountLinks("LINK.LCK", &links), 0);
  EXPECT_EQ(links, 1u);
  EXPECT_EQ(second.CountLinks("missing", &links), 2);
}

TEST_F(PosixFileSystemTest, ListsProbesAndFindsRealPathsForDosNames) {
  Put("dir/LIST.TXT", "x");
  Put("dir/menü.txt", "y");
  std::filesystem::create_symlink(root_ + "/dir", Path("link"));
  std::set<std::string> names;
  EXPECT_EQ(file_system_.ListDirectory(Path("dir").c_str(),
                                       [&](std::string_view name) {
                                         names.emplace(name);
                                         return true;
                                       }),
            0);
  // The set makes the comparison independent of order, and being exact it also shows that "." and
  // ".." are not passed on.
  EXPECT_EQ(names, (std::set<std::string>{"LIST.TXT", "menü.txt"}));
  int seen = 0;
  EXPECT_EQ(file_system_.ListDirectory(Path("dir").c_str(),
                                       [&](std::string_view) {
                                         ++seen;
                                         // Returning false ends the listing after one of the two
                                         // entries, and that counts as success.
                                         return false;
                                       }),
            0);
  EXPECT_EQ(seen, 1);
  auto ignore = [](std::string_view) { return true; };
  EXPECT_EQ(file_system_.ListDirectory(Path("none").c_str(), ignore), 3);
  EXPECT_EQ(file_system_.ListDirectory(Path("file").c_str(), ignore), 3);

  EXPECT_EQ(file_system_.Probe(Path("link").c_str()), NodeKind::kDirectory);
  EXPECT_EQ(file_system_.Probe(Path("link/LIST.TXT").c_str()), NodeKind::kFile);
  EXPECT_EQ(file_system_.Probe(Path("none").c_str()), NodeKind::kMissing);

  // The listing comes in the system's own order.
  for (int i = 0; i < 20; ++i) Put("dir/f" + std::to_string(i), "");
  std::vector<std::string> listed;
  file_system_.ListDirectory(Path("dir").c_str(), [&](std::string_view name) {
    listed.emplace_back(name);
    return true;
  });
  // Neither side is sorted: directory_iterator gives entries as the system does, so equal vectors
  // mean that ListDirectory keeps that order.
  std::vector<std::string> read;
  for (const auto& entry : std::filesystem::directory_iterator(Path("dir"))) {
    read.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(listed, read);

  // A link is an entry whatever it points to.
  std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
  std::filesystem::create_symlink(Path("loop2"), Path("loop1"));
  std::filesystem::create_symlink(Path("loop1"), Path("loop2"));
  EXPECT_TRUE(file_system_.HasEntry(Path("file").c_str()));
  EXPECT_TRUE(file_system_.HasEntry(Path("dangling").c_str()));
  EXPECT_TRUE(file_system_.HasEntry(Path("loop1").c_str()));
  EXPECT_FALSE(file_system_.HasEntry(Path("none").c_str()));
  // HasEntry looks at the link itself, while Probe follows it. A loop leads nowhere, so the same
  // name is an entry and yet missing.
  EXPECT_EQ(file_system_.Probe(Path("loop1").c_str()), NodeKind::kMissing);

  // The scratch directory's own path may contain links, so the expected result is built from its
  // resolved form.
  char real_root[PATH_MAX];
  ASSERT_NE(realpath(root_.c_str(), real_root), nullptr);
  std::string real;
  EXPECT_EQ(file_system_.RealPath(Path("link/../link/.").c_str(), &real), 0);
  EXPECT_EQ(real, std::string(real_root) + "/dir");
  EXPECT_EQ(file_system_.RealPath(Path("none").c_str(), &real), 2);
  EXPECT_EQ(file_system_.RealPath(Path("none/x").c_str(), &real), 3);
}

TEST_F(PosixFileSystemTest, TheUserHomeComesFromHome) {
  const char* saved = getenv("HOME");
  // The copy is needed because setenv and unsetenv may invalidate the pointer getenv returned.
  std::string kept = saved != nullptr ? saved : "";
  setenv("HOME", "/srv/sysop", 1);
  EXPECT_EQ(file_system_.UserHomeDirectory(), "/srv/sysop");
  unsetenv("HOME");
  // Then the password entry's, which every user running tests has.
  EXPECT_FALSE(file_system_.UserHomeDirectory().empty());
  // If HOME was not set at the start, the unsetenv above has already restored that state.
  if (saved != nullptr) setenv("HOME", kept.c_str(), 1);
}

TEST_F(PosixFileSystemTest, AUsersHomeComesFromThePasswordDatabase) {
  std::string home = "unchanged";
  EXPECT_TRUE(file_system_.HomeOfUser("root", &home));
  EXPECT_EQ(home, "/root");
  home = "unchanged";
  // A failed lookup must leave the output as it was, which the preset text shows after both calls.
  EXPECT_FALSE(file_system_.HomeOfUser("no-such-user-oqlst", &home));
  EXPECT_FALSE(file_system_.HomeOfUser("", &home));
  EXPECT_EQ(home, "unchanged");
}

// A link's target as it holds it; an owner, a user's name and the running
// user as the system tells them.
TEST_F(PosixFileSystemTest, TellsLinkTargetsOwnersAndUsers) {
  // The target is relative and does not exist, so its text can only come from the link itself, not
  // from resolving it.
  std::filesystem::create_symlink("../elsewhere/dosbox.conf", Path("link"));
  std::string target = "unchanged";
  EXPECT_TRUE(file_system_.LinkTarget(Path("link").c_str(), &target));
  EXPECT_EQ(target, "../elsewhere/dosbox.conf");
  EXPECT_FALSE(file_system_.LinkTarget(Path("file").c_str(), &target));
  EXPECT_FALSE(file_system_.LinkTarget(Path("missing").c_str(), &target));

  EXPECT_EQ(file_system_.Inspect(Path("dir").c_str()).owner, geteuid());
  EXPECT_EQ(file_system_.RunningUser(), geteuid());
  std::string name;
  EXPECT_TRUE(file_system_.UserName(0, &name));
  EXPECT_EQ(name, "root");
  // This id is above 2147483647, the largest signed 32-bit number, and is expected to belong to no
  // user.
  EXPECT_FALSE(file_system_.UserName(4000000000u, &name));
}

// The free space of a file system as statvfs tells it to a user, and the
// error of a path that is not there.
TEST_F(PosixFileSystemTest, TellsTheFreeSpaceOfAFileSystem) {
  // Other processes write meanwhile (the other tests too): the same
  // within a mebibyte as statvfs tells just after, in one of a few tries.
  uint64_t bytes = 0;
  // The largest value makes the loop run at least once; it ends at the first try that comes within
  // 1048576 bytes.
  uint64_t difference = UINT64_MAX;
  for (int tries = 0; tries < 5 && difference >= (1u << 20); ++tries) {
    ASSERT_EQ(file_system_.FreeSpace(Path("dir").c_str(), &bytes), 0);
    struct statvfs info;
    ASSERT_EQ(statvfs(Path("dir").c_str(), &info), 0);
    // f_bavail counts blocks of f_frsize bytes open to unprivileged users, leaving out those
    // reserved for root. The cast makes the multiplication 64 bits wide.
    const uint64_t expected =
        static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    // Both values are unsigned, so the smaller is taken from the larger; the other way round would
    // wrap to a huge number.
    difference = bytes > expected ? bytes - expected : expected - bytes;
  }
  EXPECT_LT(difference, 1u << 20);
  EXPECT_NE(file_system_.FreeSpace(Path("missing/below").c_str(), &bytes), 0);
}

}  // namespace
}  // namespace oqlst
