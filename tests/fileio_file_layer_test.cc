/*
 * Checks how names and text are cut to their limits, and how the file layer turns file operations
 * into status numbers. The layer, byte files and text readers run on a FakeFileSystem, which
 * records the calls that reach it, so a test can tell an answer the layer gives by itself from one
 * the system gave. The last test watches those calls as they happen and checks that a hook was
 * told before each one that can block.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fakes/fake_file_system.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/file_name.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "platform/blocking_call_hook.h"

namespace oqlst {
namespace {

// taken is the part of text that FileName is expected to keep.
struct NameCase {
  std::string text;
  std::string taken;
};

TEST(FileNameTest, TakesAtMost79BytesUpToTheFirstNul) {
  // The length 9 is passed because a string built from the bare literal would stop at the NUL. The
  // 21 bytes after it stand for leftovers in a fixed-size field and must not become part of the
  // name.
  const std::string list_field =
      std::string("LIST.TXT\0", 9) + std::string(21, 'q');
  // A NUL in front leaves an empty name, 100 bytes are cut to 79, and exactly 79 stay whole.
  // Spaces at either end and the case of letters are kept.
  const NameCase cases[] = {
      {"", ""},
      {std::string("\0LIST.TXT", 9), ""},
      {list_field, "LIST.TXT"},
      {std::string(100, 'n'), std::string(79, 'n')},
      {std::string(79, 'n'), std::string(79, 'n')},
      {" Mixed Case.Txt ", " Mixed Case.Txt "},
  };
  for (const NameCase& test_case : cases) {
    FileName name(test_case.text);
    // The three ways to look at a name have to agree, whether it was cut by length or by a NUL.
    EXPECT_EQ(name.view(), test_case.taken);
    EXPECT_EQ(std::string(name.c_str()), test_case.taken);
    EXPECT_EQ(name.empty(), test_case.taken.empty());
  }
}

TEST(ShortTextTest, AppendsUpTo255BytesAndCutsTheRest) {
  struct AppendCase {
    std::string start;
    std::string appended;
    std::string kept;
  };
  // Unlike in a FileName, a NUL is ordinary text here and is kept. What does not fit is dropped
  // without shifting what is there: 250 bytes leave room for 5, so of bcdefgh only bcdef goes in,
  // and a full text takes nothing.
  const AppendCase cases[] = {
      {"", "", ""},
      {"ab", std::string("c\0d", 3), std::string("abc\0d", 5)},
      {std::string(250, 'a'), "bcdefgh", std::string(250, 'a') + "bcdef"},
      {std::string(255, 'a'), "b", std::string(255, 'a')},
      {"", std::string(300, 'z'), std::string(255, 'z')},
  };
  for (const AppendCase& test_case : cases) {
    ShortText text(test_case.start);
    text.Append(std::string_view(test_case.appended));
    EXPECT_EQ(text.view(), test_case.kept)
        << test_case.start.size() << " + " << test_case.appended.size();
  }
}

TEST(FileLayerTest, OpensAndDeletesTheNameAsTaken) {
  FakeFileSystem file_system;
  // Only the 79-byte name exists in the fake, so opening or deleting by the 100-byte name can
  // succeed only if it is cut first.
  const std::string short_name(79, 'n');
  file_system.AddFile(short_name, "long");
  file_system.AddFile("LIST.TXT", "list");
  FileLayer layer(&file_system);
  ByteFile file(&layer);

  EXPECT_EQ(file.Open(std::string(100, 'n')).number(), 0);
  EXPECT_EQ(file.Close().number(), 0);
  EXPECT_EQ(
      file.Open(std::string("LIST.TXT\0", 9) + std::string(21, 'q')).number(),
      0);
  EXPECT_EQ(file.Close().number(), 0);

  EXPECT_EQ(layer.DeleteFile(std::string(100, 'n')).number(), 0);
  EXPECT_FALSE(file_system.Exists(short_name));
}

TEST(FileLayerTest, DeleteFile) {
  FakeFileSystem file_system;
  file_system.AddFile("master.lst", "");
  FileLayer layer(&file_system);

  EXPECT_EQ(layer.DeleteFile("").number(), 2);
  // No call was recorded, so the 2 for an empty name comes from the layer and not from the system.
  EXPECT_TRUE(file_system.calls().empty());

  EXPECT_EQ(layer.DeleteFile("master.lst").number(), 0);
  EXPECT_FALSE(file_system.Exists("master.lst"));
  EXPECT_EQ(layer.DeleteFile("master.lst").number(), 2);
}

// asks_the_system tells whether the change may reach the file system at all; error alone would not
// show who refused a path.
struct DirectoryCase {
  std::string path;
  int error;
  std::string directory_after;
  bool asks_the_system;
};

TEST(FileLayerTest, ChangeDirectory) {
  const std::string long_path = "/srv/" + std::string(300, 'd');
  // An empty path, or one that starts with a NUL, succeeds and moves nowhere. A path with a drive
  // letter is refused with 15 before the system is asked, while a missing directory gets its 3
  // after asking. A NUL ends the path, but the 79-byte limit of file names does not apply:
  // long_path has 305 bytes and is used whole.
  const DirectoryCase cases[] = {
      {.path = "",
       .error = 0,
       .directory_after = "/home",
       .asks_the_system = false},
      {.path = std::string("\0/srv/bbs", 9),
       .error = 0,
       .directory_after = "/home",
       .asks_the_system = false},
      {.path = "C:\\BBS",
       .error = 15,
       .directory_after = "/home",
       .asks_the_system = false},
      {.path = "c:",
       .error = 15,
       .directory_after = "/home",
       .asks_the_system = false},
      {.path = "/srv/bbs",
       .error = 0,
       .directory_after = "/srv/bbs",
       .asks_the_system = true},
      {.path = "bbs",
       .error = 0,
       .directory_after = "/home/bbs",
       .asks_the_system = true},
      {.path = std::string("/srv/bbs\0/home", 14),
       .error = 0,
       .directory_after = "/srv/bbs",
       .asks_the_system = true},
      {.path = long_path,
       .error = 0,
       .directory_after = long_path,
       .asks_the_system = true},
      {.path = "/srv/missing",
       .error = 3,
       .directory_after = "/home",
       .asks_the_system = true},
  };
  for (const DirectoryCase& test_case : cases) {
    // Each case gets its own file system, since a directory changed by one case would be the
    // starting point of the next.
    FakeFileSystem file_system;
    file_system.AddDirectory("/srv/bbs");
    file_system.AddDirectory("/home/bbs");
    file_system.AddDirectory(long_path);
    // Clears the record of the setup, so that only calls made by ChangeDirectory count below.
    file_system.ClearCalls();
    FileLayer layer(&file_system);
    EXPECT_EQ(layer.ChangeDirectory(test_case.path).number(), test_case.error)
        << test_case.path;
    EXPECT_EQ(file_system.current_directory(), test_case.directory_after)
        << test_case.path;
    EXPECT_EQ(!file_system.calls().empty(), test_case.asks_the_system)
        << test_case.path;
  }
}

// The layer keeps no outcome: each operation tells its own, and a failure
// of one is no failure of the next, on the same file or another.
TEST(FileLayerTest, EachOperationTellsOnlyItsOwnFailure) {
  FakeFileSystem file_system;
  file_system.AddFile("AREA.DAT", "abc");
  FileLayer layer(&file_system);
  ByteFile file(&layer);
  EXPECT_EQ(file.Open("MISSING.DAT").number(), 2);
  EXPECT_EQ(file.Open("AREA.DAT").number(), 0);
  uint8_t last_byte = 0;
  // Three reads use up abc; the fourth finds the end and gives 100.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file.ReadByte(&last_byte).number(), 0);
  EXPECT_EQ(file.ReadByte(&last_byte).number(), 100);
  // A read past the end is no failure of the file.
  EXPECT_EQ(file.Close().number(), 0);
  // The file is already closed, and a second close tells so with 103.
  EXPECT_EQ(file.Close().number(), 103);
  // Starts at a value that is neither expected result, so the 0 below shows that the failed call
  // set it.
  uint64_t links = 9;
  EXPECT_EQ(layer.CountLinks("MISSING.DAT", &links).number(), 2);
  EXPECT_EQ(links, 0u);
  EXPECT_EQ(layer.CountLinks("AREA.DAT", &links).number(), 0);
  EXPECT_EQ(links, 1u);
  EXPECT_EQ(layer.DeleteFile("AREA.DAT").number(), 0);
}

// The layer sets the flag through the hook, and the observer in the test below clears it after
// each system call.
class AnnouncingHook : public BlockingCallHook {
 public:
  void BeforeBlockingCall() override { announced = true; }
  bool announced = false;
};

// Held screen text must be out before any call that can wait; seeks and
// closes never wait, so they leave it held.
TEST(FileLayerTest, EveryCallThatCanBlockIsAnnouncedFirst) {
  FakeFileSystem file_system;
  file_system.AddFile("CONF.@@@", std::string(10000, 'c'));
  file_system.AddFile("MASTER.CFG", std::string(200, 'x') + "\r\n");
  file_system.AddDirectory("/srv/bbs");
  AnnouncingHook hook;
  std::set<FileOp> ops_seen;
  file_system.SetCallObserver([&](const FakeFileCall& call) {
    bool can_block = call.op != FileOp::kSeek && call.op != FileOp::kClose;
    // Equality checks both directions: a call that can block must have been announced, and a seek
    // or close must not have been.
    EXPECT_EQ(hook.announced, can_block) << static_cast<int>(call.op);
    // Without this reset one announcement would cover all later calls.
    hook.announced = false;
    ops_seen.insert(call.op);
  });
  FileLayer layer(&file_system, &hook);

  ByteFile file(&layer);
  uint8_t last_byte = 0;
  char buffer[5000];
  size_t count = 0;
  bool at_end = false;
  // Every call succeeds.
  auto ok = [](FileStatus status) { EXPECT_EQ(status.number(), 0); };
  ok(file.Open("CONF.@@@"));
  ok(file.ReadByte(&last_byte));
  ok(file.ReadBlock(buffer, sizeof buffer, &count));  // on past the buffer
  ok(file.Seek(4096));
  ok(file.ReadByte(&last_byte));  // moves the system back, then refills
  ok(file.Seek(100));
  ok(file.ReadBlock(buffer, sizeof buffer, &count));  // from the buffer on
  ok(file.Seek(9000));
  // Only 1000 of the 10000 bytes are left after 9000, so a block that comes up short must still
  // return 0.
  ok(file.ReadBlock(buffer, sizeof buffer, &count));
  ok(file.Open("CONF.@@@"));  // closes the open one first
  ok(file.Close());
  ok(file.Create("master.lst"));
  ok(file.WriteBlock("abc", 3, &count));
  ok(file.Close());

  TextReader reader(&layer);
  ShortText line;
  ok(reader.Open("MASTER.CFG"));
  ok(reader.AtEnd(&at_end));
  ok(reader.ReadLine(&line));
  ok(reader.Open("MASTER.CFG"));
  ok(reader.Close());

  ok(layer.DeleteFile("master.lst"));
  ok(layer.ChangeDirectory("/srv/bbs"));

  // The set counts kinds and not calls; a kind missing from the sequence above would otherwise go
  // unchecked without notice.
  EXPECT_EQ(ops_seen.size(), 8u);  // every kind of call was made
}

}  // namespace
}  // namespace oqlst
