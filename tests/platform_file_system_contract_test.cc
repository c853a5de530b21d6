// One contract for both file systems: every case runs on FakeFileSystem
// and on PosixFileSystem in a scratch directory, so the fake the other
// tests run on behaves as Linux does for the calls the program makes.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "fakes/fake_file_system.h"
#include "platform/error_numbers.h"
#include "platform/posix_file_system.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// A file system with the means to lay out entries on it.
class FakeWorld {
 public:
  // The base directory has to exist before SetUp lays entries in it.
  FakeWorld() { fake_.AddDirectory(base()); }
  FileSystem& files() { return fake_; }
  std::string base() const { return "/scratch"; }
  // A new file (a file already there is replaced, not rewritten).
  void File(const std::string& path, const std::string& bytes) {
    fake_.AddFile(path, bytes);
  }
  void Directory(const std::string& path) { fake_.AddDirectory(path); }
  void SymbolicLink(const std::string& path, const std::string& target) {
    fake_.AddSymbolicLink(path, target);
  }
  void HardLink(const std::string& path, const std::string& existing) {
    fake_.AddHardLink(path, existing);
  }
  void Fifo(const std::string& path) {
    fake_.AddSpecialFile(path, FakeFileKind::kFifo);
  }

 private:
  FakeFileSystem fake_;
};

// The same means on the real system, with the same member names, since the typed tests call either
// world through one template. Entries are made with the standard library rather than through the
// file system under test.
class PosixWorld {
 public:
  PosixWorld() {
    char real[PATH_MAX];
    // Resolved because the RealPath test compares against paths built from this base, which would
    // not match if the temporary directory lay behind a link. If realpath fails the base stays
    // empty, and SetUp stops the test.
    if (realpath(scratch_.path().c_str(), real) != nullptr) base_ = real;
  }
  ~PosixWorld() {
    // The working directory belongs to the whole process, and one test moves it into the scratch
    // directory. This body runs before the members are destroyed, so the process has left by the
    // time scratch_ goes.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
  }
  FileSystem& files() { return posix_; }
  std::string base() const { return base_; }
  void File(const std::string& path, const std::string& bytes) {
    // Writing beside the path and renaming gives the name a different file. Opening the path
    // itself would rewrite the old file in place, also under its other names, and the delete test
    // needs a file that is truly another one. The temporary stream is closed at the end of its
    // statement, before the rename.
    const std::string fresh = path + ".new";
    std::ofstream(fresh, std::ios::binary) << bytes;
    std::filesystem::rename(fresh, path);
  }
  void Directory(const std::string& path) {
    std::filesystem::create_directories(path);
  }
  void SymbolicLink(const std::string& path, const std::string& target) {
    // The standard call takes the target first, the reverse of this method. The target need not
    // exist, which is how the dangling link is made.
    std::filesystem::create_symlink(target, path);
  }
  void HardLink(const std::string& path, const std::string& existing) {
    std::filesystem::create_hard_link(existing, path);
  }
  void Fifo(const std::string& path) { mkfifo(path.c_str(), 0600); }

 private:
  // Declared first, so the directory is there when the constructor body resolves its path, and it
  // is destroyed last.
  ScratchDirectory scratch_{"oqlst-contract"};
  std::string base_;
  PosixFileSystem posix_;
};

// Each test gets a new fixture and with it a new world, so what one test changes does not reach
// the next. Inside the typed tests members need "this->", because the base class depends on the
// type parameter.
template <typename World>
class FileSystemContractTest : public ::testing::Test {
 protected:
  // The same entries on both: a file, a directory with a file in it, a
  // link to each, a dangling link, a file with a second name and a FIFO.
  void SetUp() override {
    // A fatal failure here also keeps the test body from running, so no entries are laid out at
    // paths under the root.
    ASSERT_FALSE(world_.base().empty());
    world_.File(P("file"), "abcdef");
    world_.Directory(P("dir"));
    world_.File(P("dir/inner"), "in");
    // Link targets are full paths, so they resolve the same whatever the working directory is.
    world_.SymbolicLink(P("to_file"), P("file"));
    world_.SymbolicLink(P("to_dir"), P("dir"));
    world_.SymbolicLink(P("dangling"), P("nowhere"));
    world_.File(P("linked"), "two names");
    // The first name has to exist before the second can be added; from here on both count two
    // links.
    world_.HardLink(P("second"), P("linked"));
    world_.Fifo(P("fifo"));
  }

  std::string P(const std::string& name) const {
    return world_.base() + "/" + name;
  }
  FileSystem& fs() { return world_.files(); }
  std::string ReadAll(FileHandle handle) {
    std::string bytes;
    // Smaller than most of the contents, so "abcdef" takes more than one read and the handle's
    // position has to move on between them.
    char buffer[4];
    size_t count = 0;
    // Success with a count of 0 is the end of the file. An error ends the loop too and shows as
    // missing bytes in the comparison.
    while (fs().Read(handle, buffer, sizeof(buffer), &count) == 0 &&
           count > 0) {
      bytes.append(buffer, count);
    }
    return bytes;
  }
  // The file's bytes, or "(error N)" when it cannot be opened.
  std::string Contents(const std::string& name) {
    FileHandle handle = -1;
    // The error becomes part of the string so that a table can expect bytes or a failure in one
    // column: "(error 2)" for a missing file, "(error 3)" for a missing directory, "(error 5)" for
    // a refusal.
    if (int error = fs().OpenForReading(P(name).c_str(), &handle)) {
      return "(error " + std::to_string(error) + ")";
    }
    std::string bytes = ReadAll(handle);
    EXPECT_EQ(fs().Close(handle), 0);
    return bytes;
  }

  World world_;
};

using Worlds = ::testing::Types<FakeWorld, PosixWorld>;
// Gives the suites readable endings, Fake and Posix, in place of type indexes. A third world would
// need a branch of its own, as whatever is not FakeWorld is called Posix.
class WorldNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, FakeWorld> ? "Fake" : "Posix";
  }
};
TYPED_TEST_SUITE(FileSystemContractTest, Worlds, WorldNames);

// The open tells the size of the file it opened, a link's target's.
TYPED_TEST(FileSystemContractTest, OpensForReadingOnlyARegularFile) {
  this->world_.File(this->P("empty"), "");
  struct Case {
    const char* name;
    int error;
    const char* bytes;  // what the open file holds
  } cases[] = {
      {.name = "file", .error = 0, .bytes = "abcdef"},
      {.name = "empty", .error = 0, .bytes = ""},
      {.name = "to_file", .error = 0, .bytes = "abcdef"},
      {.name = "to_dir/inner", .error = 0, .bytes = "in"},
      {.name = "second", .error = 0, .bytes = "two names"},
      {.name = "missing", .error = kErrorFileNotFound, .bytes = ""},
      {.name = "dir/missing", .error = kErrorFileNotFound, .bytes = ""},
      {.name = "nodir/missing", .error = kErrorPathNotFound, .bytes = ""},
      {.name = "dangling", .error = kErrorFileNotFound, .bytes = ""},
      {.name = "dir", .error = kErrorAccessDenied, .bytes = ""},
      {.name = "to_dir", .error = kErrorAccessDenied, .bytes = ""},
      {.name = "fifo", .error = kErrorAccessDenied, .bytes = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle handle = -1;
    // Starts at a wrong value, so that the 0 of the empty file has to come from the call.
    uint64_t size = 99;
    // A missing last name and a missing directory on the way are told apart: "dir/missing" gives
    // file not found, "nodir/missing" path not found. The FIFO must be refused without waiting,
    // although a plain blocking open of a FIFO for reading waits for a writer.
    ASSERT_EQ(
        this->fs().OpenForReading(this->P(c.name).c_str(), &handle, &size),
        c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(size, std::string_view(c.bytes).size());
    EXPECT_EQ(this->ReadAll(handle), c.bytes);
    EXPECT_EQ(this->fs().Close(handle), 0);
  }
}

// A file of a second name is never written: the name goes to a new file.
TYPED_TEST(FileSystemContractTest, CreatesOnlyAPlainFileOfOneName) {
  struct Case {
    const char* name;
    int error;
    // What the name holds afterwards, read back.
    const char* after;
    // How many names the old file had when the name was given a new file because of them. It is 0
    // for a new file, for a plain overwrite and for a failed create.
    uint64_t replaced_names = 0;
  } cases[] = {
      {.name = "to_file", .error = kErrorAccessDenied, .after = "abcdef"},
      {.name = "new", .error = 0, .after = "written"},
      {.name = "file", .error = 0, .after = "written"},
      {.name = "dir/new", .error = 0, .after = "written"},
      {.name = "nodir/new", .error = kErrorPathNotFound, .after = "(error 3)"},
      {.name = "dangling", .error = kErrorAccessDenied, .after = "(error 2)"},
      {.name = "second", .error = 0, .after = "written", .replaced_names = 2},
      {.name = "dir", .error = kErrorAccessDenied, .after = "(error 5)"},
      {.name = "fifo", .error = kErrorAccessDenied, .after = "(error 5)"},
  };
  // The rows run in order on the same entries. "to_file" has to come before "file", because its
  // contents are read through the link and would be "written" once "file" has been overwritten.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle handle = -1;
    uint64_t replaced_names = 99;
    ASSERT_EQ(this->fs().CreateForWriting(this->P(c.name).c_str(), &handle,
                                          &replaced_names),
              c.error);
    EXPECT_EQ(replaced_names, c.replaced_names);
    if (c.error == 0) {
      size_t count = 0;
      EXPECT_EQ(this->fs().Write(handle, "written", 7, &count), 0);
      EXPECT_EQ(count, 7u);
      EXPECT_EQ(this->fs().Close(handle), 0);
    }
    // Checked after refusals too: "dangling" still gives error 2, so the refused create did not
    // make the link's target.
    EXPECT_EQ(this->Contents(c.name), c.after);
  }
  // Nothing a create named was changed through it, and the other name of
  // the file of two names keeps it.
  EXPECT_EQ(this->Contents("linked"), "two names");
  uint64_t links = 0;
  EXPECT_EQ(this->fs().CountLinks(this->P("linked").c_str(), &links), 0);
  // Down from 2, since "second" now names a file of its own.
  EXPECT_EQ(links, 1u);
}

TYPED_TEST(FileSystemContractTest, ReadsWritesAndSeeksAtEachHandlesPosition) {
  FileSystem& fs = this->fs();
  FileHandle out = -1;
  ASSERT_EQ(fs.CreateForWriting(this->P("new").c_str(), &out), 0);
  size_t count = 0;
  ASSERT_EQ(fs.Write(out, "hello", 5, &count), 0);
  // Two bytes past the end of "hello". The gap at offsets 5 and 6 must read back as zero bytes
  // once the "!" lands at offset 7.
  ASSERT_EQ(fs.Seek(out, 7), 0);
  ASSERT_EQ(fs.Write(out, "!", 1, &count), 0);
  // A file open for writing is not read.
  FileHandle in = -1;
  // A plain open on Linux would succeed here, so the refusal is a rule of this interface and not
  // of the system.
  EXPECT_EQ(fs.OpenForReading(this->P("new").c_str(), &in), kErrorAccessDenied);
  ASSERT_EQ(fs.Close(out), 0);
  // The length is given because the string holds zero bytes: 5 letters, 2 zeros and the "!" make
  // 8.
  EXPECT_EQ(this->Contents("new"), std::string("hello\0\0!", 8));

  ASSERT_EQ(fs.OpenForReading(this->P("new").c_str(), &in), 0);
  char buffer[8];
  ASSERT_EQ(fs.Seek(in, 3), 0);
  ASSERT_EQ(fs.Read(in, buffer, 2, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "lo");
  // Seeking past the end is no error; the read after it succeeds with a count of 0.
  ASSERT_EQ(fs.Seek(in, 100), 0);
  ASSERT_EQ(fs.Read(in, buffer, sizeof(buffer), &count), 0);
  EXPECT_EQ(count, 0u);
  // Set to a wrong value first: a failed write must reset the count, so a caller cannot take an
  // old one for progress.
  count = 99;
  EXPECT_EQ(fs.Write(in, "x", 1, &count), kErrorInvalidHandle);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(fs.Close(in), 0);

  // A closed handle is no handle.
  EXPECT_EQ(fs.Read(in, buffer, 1, &count), kErrorInvalidHandle);
  EXPECT_EQ(fs.Write(in, "x", 1, &count), kErrorInvalidHandle);
  EXPECT_EQ(fs.Seek(in, 0), kErrorInvalidHandle);
  EXPECT_EQ(fs.Close(in), kErrorInvalidHandle);
}

TYPED_TEST(FileSystemContractTest, CopyRangeCopiesOrCopiesNothing) {
  FileSystem& fs = this->fs();
  FileHandle from = -1;
  FileHandle to = -1;
  ASSERT_EQ(fs.OpenForReading(this->P("file").c_str(), &from), 0);
  ASSERT_EQ(fs.CreateForWriting(this->P("copy").c_str(), &to), 0);
  ASSERT_EQ(fs.Seek(from, 2), 0);
  size_t count = 0;
  // Four bytes, "cdef", are left after the seek and three are asked for. A full copy leaves one
  // for the Read below, and a refusal leaves all four. A refusal must move neither position, or
  // the fallback would lose or repeat bytes.
  const int error = fs.CopyRange(from, to, 3, &count);
  // Whichever way, the rest goes through Read and Write from where the
  // positions are, and the copy comes out whole.
  if (error != 0) {
    EXPECT_EQ(count, 0u);
  }
  char buffer[8];
  size_t read = 0;
  ASSERT_EQ(fs.Read(from, buffer, sizeof(buffer), &read), 0);
  size_t written = 0;
  ASSERT_EQ(fs.Write(to, buffer, read, &written), 0);
  ASSERT_EQ(fs.Close(from), 0);
  ASSERT_EQ(fs.Close(to), 0);
  EXPECT_EQ(this->Contents("copy"), "cdef");
  // Holds on either path: 3 + 1 after a full copy, 0 + 4 after a refusal, and likewise for a short
  // copy.
  EXPECT_EQ(count + read, 4u);
}

TYPED_TEST(FileSystemContractTest, DeletesOnlyTheFileItCreated) {
  FileSystem& fs = this->fs();
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {.name = "file", .error = 0},
      {.name = "missing", .error = kErrorFileNotFound},
      {.name = "nodir/missing", .error = kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "file" was laid out by the world and not created through fs, and it is deleted all the same.
    // The refusal further down concerns a name that fs did create and that now holds a different
    // file.
    EXPECT_EQ(fs.Delete(this->P(c.name).c_str()), c.error);
    EXPECT_EQ(fs.HasEntry(this->P(c.name).c_str()), false);
  }
  // A name this file system created, taken since by another file, is
  // left to that file.
  FileHandle handle = -1;
  ASSERT_EQ(fs.CreateForWriting(this->P("made").c_str(), &handle), 0);
  ASSERT_EQ(fs.Close(handle), 0);
  this->world_.File(this->P("made"), "someone else's");
  // Reported as not found, since the file that was created is no longer at that name.
  EXPECT_EQ(fs.Delete(this->P("made").c_str()), kErrorFileNotFound);
  EXPECT_EQ(this->Contents("made"), "someone else's");
  // An open file stays readable once its name is gone.
  ASSERT_EQ(fs.OpenForReading(this->P("linked").c_str(), &handle), 0);
  ASSERT_EQ(fs.Delete(this->P("linked").c_str()), 0);
  EXPECT_EQ(this->ReadAll(handle), "two names");
  EXPECT_EQ(fs.Close(handle), 0);
  // Deleting one name leaves the bytes to the other.
  EXPECT_EQ(this->Contents("second"), "two names");
}

TYPED_TEST(FileSystemContractTest, ChangesDirectoryAndResolvesNamesThere) {
  FileSystem& fs = this->fs();
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {.path = "missing", .error = kErrorPathNotFound},
      {.path = "file", .error = kErrorPathNotFound},
      {.path = "dir", .error = 0},
  };
  // The directory that can be entered comes last, so the relative opens below start from "dir". A
  // failed change must leave the working directory alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs.ChangeDirectory(this->P(c.path).c_str()), c.error);
  }
  FileHandle handle = -1;
  ASSERT_EQ(fs.OpenForReading("inner", &handle), 0);
  EXPECT_EQ(this->ReadAll(handle), "in");
  ASSERT_EQ(fs.Close(handle), 0);
  // From "dir" the parent is the base, so this is the "file" laid out by SetUp.
  ASSERT_EQ(fs.OpenForReading("../file", &handle), 0);
  EXPECT_EQ(this->ReadAll(handle), "abcdef");
  ASSERT_EQ(fs.Close(handle), 0);
}

TYPED_TEST(FileSystemContractTest, ListsEveryEntryUntilTold) {
  FileSystem& fs = this->fs();
  std::set<std::string> names;
  ASSERT_EQ(fs.ListDirectory(this->world_.base().c_str(),
                             [&](std::string_view name) {
                               // Copied into a string, so the set does not depend on the view
                               // after the callback returns. A set also leaves the order of the
                               // entries open.
                               names.emplace(name);
                               return true;
                             }),
            0);
  // The exact set rules out "." and ".." as well as "inner", so the listing does not descend into
  // directories.
  EXPECT_EQ(names,
            (std::set<std::string>{"dangling", "dir", "fifo", "file", "linked",
                                   "second", "to_dir", "to_file"}));
  int visits = 0;
  // Listing through a link gives the entries of the directory it points to. A callback that
  // returns false ends the listing early, and that still counts as success.
  ASSERT_EQ(fs.ListDirectory(this->P("to_dir").c_str(),
                             [&](std::string_view name) {
                               EXPECT_EQ(name, "inner");
                               ++visits;
                               return false;
                             }),
            0);
  EXPECT_EQ(visits, 1);
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {.path = "missing", .error = kErrorPathNotFound},
      {.path = "file", .error = kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A regular file gives the same error as a missing path, as it does in ChangeDirectory.
    EXPECT_EQ(fs.ListDirectory(this->P(c.path).c_str(),
                               [](std::string_view) { return true; }),
              c.error);
  }
}

TYPED_TEST(FileSystemContractTest, ProbesNamesWithoutOpeningThem) {
  struct Case {
    const char* name;
    // What stands at the end of the links: "to_dir" is a directory and "dangling" is missing,
    // although HasEntry, which looks at the name itself, finds an entry there. A FIFO counts as a
    // file, and the regular flag tells it apart.
    NodeKind probe;
    bool has_entry;
    bool regular;
    // Compared for regular files alone; in the other rows the value is not checked.
    uint64_t size;
    // Counted on the name itself without following links, so "to_dir" has 1 where "dir" has 2, and
    // "dangling" has 1 although its target is missing.
    uint64_t links;  // 0: CountLinks fails with 2
  } cases[] = {
      {.name = "file",
       .probe = NodeKind::kFile,
       .has_entry = true,
       .regular = true,
       .size = 6,
       .links = 1},
      {.name = "second",
       .probe = NodeKind::kFile,
       .has_entry = true,
       .regular = true,
       .size = 9,
       .links = 2},
      {.name = "to_file",
       .probe = NodeKind::kFile,
       .has_entry = true,
       .regular = true,
       .size = 6,
       .links = 1},
      {.name = "dir",
       .probe = NodeKind::kDirectory,
       .has_entry = true,
       .regular = false,
       .size = 0,
       .links = 2},
      {.name = "to_dir",
       .probe = NodeKind::kDirectory,
       .has_entry = true,
       .regular = false,
       .size = 0,
       .links = 1},
      {.name = "fifo",
       .probe = NodeKind::kFile,
       .has_entry = true,
       .regular = false,
       .size = 0,
       .links = 1},
      {.name = "dangling",
       .probe = NodeKind::kMissing,
       .has_entry = true,
       .regular = false,
       .size = 0,
       .links = 1},
      {.name = "missing",
       .probe = NodeKind::kMissing,
       .has_entry = false,
       .regular = false,
       .size = 0,
       .links = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = this->P(c.name);
    EXPECT_EQ(this->fs().Probe(path.c_str()), c.probe);
    EXPECT_EQ(this->fs().HasEntry(path.c_str()), c.has_entry);
    const FileFacts facts = this->fs().Inspect(path.c_str());
    // Inspect has to agree with Probe on the kind.
    EXPECT_EQ(facts.kind, c.probe);
    EXPECT_EQ(facts.regular, c.regular);
    if (c.regular) {
      EXPECT_EQ(facts.size, c.size);
    }
    uint64_t links = 0;
    const int error = this->fs().CountLinks(path.c_str(), &links);
    EXPECT_EQ(error, c.links == 0 ? kErrorFileNotFound : 0);
    if (error == 0) {
      EXPECT_EQ(links, c.links);
    }
  }
}

TYPED_TEST(FileSystemContractTest, RealPathFollowsLinksAndDots) {
  struct Case {
    const char* path;
    int error;
    const char* real;  // below the scratch directory
  } cases[] = {
      {.path = "to_dir/inner", .error = 0, .real = "dir/inner"},
      {.path = "dir/../to_file", .error = 0, .real = "file"},
      {.path = "./dir", .error = 0, .real = "dir"},
      {.path = "missing", .error = kErrorFileNotFound, .real = ""},
      {.path = "nodir/missing", .error = kErrorPathNotFound, .real = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string real;
    ASSERT_EQ(this->fs().RealPath(this->P(c.path).c_str(), &real), c.error);
    if (c.error == 0) {
      // The expected path has no links or dots left in it: "dir/../to_file" comes out as "file"
      // below the base.
      EXPECT_EQ(real, this->P(c.real));
    }
  }
}

TYPED_TEST(FileSystemContractTest, LocksOnlyAPlainFileOfOneName) {
  FileSystem& fs = this->fs();
  // The record goes to the lock that fs holds itself, as no handle is passed; before a LockFile
  // has succeeded there is nothing to write to.
  EXPECT_EQ(fs.WriteLockRecord("x", 1), kErrorInvalidHandle);
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {.name = "nodir/lock", .error = kErrorPathNotFound},
      {.name = "to_file", .error = kErrorAccessDenied},
      {.name = "second", .error = kErrorAccessDenied},
      {.name = "dir", .error = kErrorAccessDenied},
      {.name = "fifo", .error = kErrorAccessDenied},
      {.name = "dangling", .error = kErrorAccessDenied},
  };
  char holder[16];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A lock file gets overwritten by the record, so links and files of several names are refused,
    // which keeps a record out of a file known by another name.
    EXPECT_EQ(fs.LockFile(this->P(c.name).c_str(), holder, sizeof(holder)),
              c.error);
  }
  EXPECT_EQ(this->Contents("to_file"), "abcdef");
  // A missing lock file is made, and the record replaces what it held.
  ASSERT_EQ(fs.LockFile(this->P("lock").c_str(), holder, sizeof(holder)), 0);
  // A lock file just made has no earlier holder, and the buffer must still come back as a
  // terminated string.
  EXPECT_EQ(std::string(holder), "");
  ASSERT_EQ(fs.WriteLockRecord("run 1 long", 10), 0);
  // Shorter than the first record on purpose: without cutting the file to length it would read
  // "run 2 long".
  ASSERT_EQ(fs.WriteLockRecord("run 2", 5), 0);
  // The file can be opened for reading while the lock is held, unlike a file open through
  // CreateForWriting.
  EXPECT_EQ(this->Contents("lock"), "run 2");
}

// What the lock would do, told without taking it: the error LockFile then
// fails with, what stands at the name, and the holder it would give; a
// missing file is not made.
TYPED_TEST(FileSystemContractTest, InspectsALockFileAsTheLockWouldTakeIt) {
  FileSystem& fs = this->fs();
  struct Case {
    const char* name;
    // What the name itself is, with links not followed: "to_file" is a symbolic link here, while
    // Probe calls it a file.
    EntryKind kind;
    uint64_t links;
    // A missing file is no error, since the lock would make it; a missing directory is one.
    int error;
    const char* holder;
  } cases[] = {
      {"file", EntryKind::kRegular, 1, 0, "abcdef"},
      {"missing", EntryKind::kMissing, 0, 0, ""},
      {"nodir/lock", EntryKind::kMissing, 0, kErrorPathNotFound, ""},
      {"to_file", EntryKind::kSymbolicLink, 1, kErrorAccessDenied, ""},
      {"dangling", EntryKind::kSymbolicLink, 1, kErrorAccessDenied, ""},
      {"second", EntryKind::kRegular, 2, kErrorAccessDenied, ""},
      {"dir", EntryKind::kDirectory, 0, kErrorAccessDenied, ""},
      {"fifo", EntryKind::kFifo, 1, kErrorAccessDenied, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = this->P(c.name);
    LockFileEntry entry;
    // Room for four characters and the terminator, so "abcdef" comes back as "abcd". It starts as
    // "old" so that the rows expecting an empty holder show that the call clears it.
    char holder[5] = "old";
    EXPECT_EQ(fs.InspectLockFile(path.c_str(), &entry, holder, sizeof(holder)),
              c.error);
    EXPECT_EQ(entry.kind, c.kind);
    // A directory's count of names is the system's own.
    if (c.kind != EntryKind::kDirectory) {
      EXPECT_EQ(entry.links, c.links);
    }
    EXPECT_EQ(std::string(holder), std::string(c.holder).substr(0, 4));
    // Has to stand before the LockFile below, which makes the missing file.
    EXPECT_EQ(fs.HasEntry(path.c_str()), c.kind != EntryKind::kMissing);
    char locked_holder[5];
    // The same error as the inspection gave. The "file" and "missing" rows both succeed in turn,
    // so a further LockFile on the same file system is accepted without a release in between.
    EXPECT_EQ(fs.LockFile(path.c_str(), locked_holder, sizeof(locked_holder)),
              c.error);
  }
  // Taking the lock leaves the old contents in place; it is WriteLockRecord that replaces them.
  EXPECT_EQ(this->Contents("file"), "abcdef");
}

}  // namespace
}  // namespace oqlst
