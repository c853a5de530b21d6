/*
 * Runs the text reader on files held by a fake file system and checks the lines it returns, its
 * end-of-file answer and the errors left in the file layer. A table of byte strings covers line
 * ends, long lines, the Ctrl-Z end mark and block borders; separate tests cover failures, unopened
 * files and reopening. Many calls drop their status with LeftForCheck, because the same failure
 * stays pending in the layer, where PeekError reads it and ExamineError reads and clears it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "platform/fake_file_system.h"

namespace oqlst {
namespace {

struct Line {
  std::string text;
  bool at_end_after;
};

// The name becomes part of the test's name, so googletest needs it unique and made of letters,
// digits or underscores.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<Line> lines;
};

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

// A CR ends a line and takes one LF directly after it; a lone LF ends a line too. In CrCrLf the
// first CR ends "ab", and the second one ends an empty line together with the LF. Literals are
// split after the Ctrl-Z escape because a following c or e would be read as another hex digit, and
// the explicit length 7 keeps the bytes after the NUL.
const LineCase kLineCases[] = {
    {"CrLf", "ab\r\ncd\r\n", {{"ab", false}, {"cd", true}}},
    {"CrCrLf", "ab\r\r\n", {{"ab", false}, {"", true}}},
    {"LongLineCutAt255",
     Repeat('x', 300) + "\r\nnext\r\n",
     {{Repeat('x', 255), false}, {"next", true}}},
    {"CtrlZInTheMiddle",
     "ab\r\ncd\x1a"
     "ef\r\ngh\r\n",
     {{"ab", false}, {"cd", true}}},
    {"CtrlZAtLineStart",
     "ab\r\n\x1a"
     "cd\r\n",
     {{"ab", true}}},
    {"CtrlZStopsSkippingLongLine",
     Repeat('x', 300) + "\x1a"
                        "more\r\n",
     {{Repeat('x', 255), true}}},
    {"BareLf", "ab\ncd\n", {{"ab", false}, {"cd", true}}},
    {"OnlyOneLfAfterCr",
     "ab\r\n\ncd\r\n",
     {{"ab", false}, {"", false}, {"cd", true}}},
    {"LfThenCrAreTwoEnds",
     "ab\n\rcd",
     {{"ab", false}, {"", false}, {"cd", true}}},
    {"LastLineWithoutEnd", "ab\r\ncd", {{"ab", false}, {"cd", true}}},
    {"EmptyFile", "", {}},
    {"CrLfSplitAtBlockEnd",
     Repeat('a', 127) + "\r\nbc",
     {{Repeat('a', 127), false}, {"bc", true}}},
    {"LineAcrossBlocks",
     Repeat('a', 100) + "\r\n" + Repeat('b', 200) + "\r\nz",
     {{Repeat('a', 100), false}, {Repeat('b', 200), false}, {"z", true}}},
    {"BytesKeptAsTheyAre",
     std::string("a\0\x1b\xff"
                 "b\r\n",
                 7),
     {{std::string("a\0\x1b\xff"
                   "b",
                   5),
       true}}},
};

class TextReaderLines : public testing::TestWithParam<LineCase> {};

TEST_P(TextReaderLines, ReadsEveryLineThenEmptyLinesAtTheEnd) {
  const LineCase& test_case = GetParam();
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", test_case.bytes);
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  reader.Open("TEXT.CFG").LeftForCheck();
  ASSERT_TRUE(reader.is_open());

  ShortText line;
  for (size_t i = 0; i < test_case.lines.size(); ++i) {
    reader.ReadLine(&line).LeftForCheck();
    EXPECT_EQ(line.view(), test_case.lines[i].text) << "line " << i;
    EXPECT_EQ(reader.AtEnd(), test_case.lines[i].at_end_after)
        << "after line " << i;
  }
  // Reading past the end can be repeated: it must replace the stale text with an empty line and
  // leave no error.
  for (int extra = 0; extra < 2; ++extra) {
    EXPECT_TRUE(reader.AtEnd());
    line.Assign("stale");
    reader.ReadLine(&line).LeftForCheck();
    EXPECT_EQ(line.view(), "");
  }
  EXPECT_EQ(layer.ExamineError(), 0);
  reader.Close().LeftForCheck();
  EXPECT_EQ(layer.ExamineError(), 0);
  EXPECT_EQ(file_system.OpenHandleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextReaderLines, testing::ValuesIn(kLineCases),
    [](const testing::TestParamInfo<LineCase>& param_info) {
      return param_info.param.name;
    });

// The 302 bytes need three reads although the line keeps 255 of its 300 letters, since the rest
// must be skipped up to the line end. No fourth read is due, because the LF completes the line.
TEST(TextReaderTest, RefillsByWholeBlocks) {
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", Repeat('a', 300) + "\r\n");
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  reader.Open("TEXT.CFG").LeftForCheck();
  ShortText line;
  reader.ReadLine(&line).LeftForCheck();
  // 128 + 128 + 46 bytes; the LF is the last byte of the third block.
  int reads = 0;
  for (const FakeFileCall& call : file_system.calls()) {
    if (call.op == FileOp::kRead) ++reads;
  }
  EXPECT_EQ(reads, 3);
}

TEST(TextReaderTest, PendingErrorGivesEmptyLinesWithoutReading) {
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", "ab\r\ncd\r\n");
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  reader.Open("TEXT.CFG").LeftForCheck();
  // Drops the calls made by Open, so that the empty list below speaks for ReadLine and AtEnd
  // alone.
  file_system.ClearCalls();

  layer.Fail(5).LeftForCheck();
  ShortText line("stale");
  reader.ReadLine(&line).LeftForCheck();
  EXPECT_EQ(line.view(), "");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(file_system.calls().empty());
  // Examining the error clears it, which lets the next ReadLine read again.
  EXPECT_EQ(layer.ExamineError(), 5);

  // Nothing was consumed while the error was pending.
  reader.ReadLine(&line).LeftForCheck();
  EXPECT_EQ(line.view(), "ab");
}

// The first block of 128 letters is kept as the line, and EIO on the second read shows up as error
// 161. AtEnd is asked while 161 is still pending.
TEST(TextReaderTest, ReadFailureEndsTheLineAndIsPending) {
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", Repeat('a', 200) + "\r\n");
  file_system.FailCall(FileOp::kRead, "TEXT.CFG", 2, EIO);
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  reader.Open("TEXT.CFG").LeftForCheck();
  ShortText line;
  reader.ReadLine(&line).LeftForCheck();
  EXPECT_EQ(line.view(), Repeat('a', 128));
  EXPECT_EQ(layer.PeekError(), 161);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReaderTest, ReadLineReturnsWhatEndedIt) {
  struct Case {
    const char* what;
    int failed_read;     // the read that fails with EIO; 0 for none
    int pending_before;  // a failure pending before the line; 0 for none
    int number;
  };
  const Case cases[] = {
      {"a whole line", 0, 0, 0},
      {"a read that fails", 1, 0, 161},
      {"a failure already pending", 0, 5, 5},
  };
  for (const Case& c : cases) {
    FakeFileSystem file_system;
    file_system.AddFile("TEXT.CFG", "ab\r\n");
    if (c.failed_read != 0) {
      file_system.FailCall(FileOp::kRead, "TEXT.CFG", c.failed_read, EIO);
    }
    FileLayer layer(&file_system);
    TextReader reader(&layer);
    ASSERT_TRUE(reader.Open("TEXT.CFG").ok()) << c.what;
    if (c.pending_before != 0) layer.Fail(c.pending_before).LeftForCheck();
    ShortText line;
    EXPECT_EQ(reader.ReadLine(&line).number(), c.number) << c.what;
    EXPECT_EQ(layer.ExamineError(), c.number) << c.what;
  }
}

TEST(TextReaderTest, NotOpen) {
  FakeFileSystem file_system;
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  ShortText line("stale");

  reader.ReadLine(&line).LeftForCheck();
  EXPECT_EQ(line.view(), "");
  EXPECT_EQ(layer.ExamineError(), 104);
  // AtEnd on a closed reader answers true and raises 104 anew, since the check before it had
  // cleared the error.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(layer.ExamineError(), 104);
  reader.Close().LeftForCheck();
  EXPECT_EQ(layer.ExamineError(), 103);

  // A failed open leaves it closed as well.
  reader.Open("MISSING.CFG").LeftForCheck();
  EXPECT_EQ(layer.ExamineError(), 2);
  EXPECT_FALSE(reader.is_open());
  reader.ReadLine(&line).LeftForCheck();
  EXPECT_EQ(layer.ExamineError(), 104);
  // The one call is the failed open of MISSING.CFG; reading or closing a closed reader makes no
  // system call.
  EXPECT_EQ(file_system.calls().size(), 1u);
}

TEST(TextReaderTest, EmptyNameFailsWithoutAskingTheSystem) {
  FakeFileSystem file_system;
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  // The second name has six bytes but starts with a NUL, so it counts as empty too, and both fail
  // with 2.
  for (std::string name : {std::string(), std::string("\0X.CFG", 6)}) {
    reader.Open(name).LeftForCheck();
    EXPECT_EQ(layer.ExamineError(), 2);
    EXPECT_FALSE(reader.is_open());
  }
  EXPECT_TRUE(file_system.calls().empty());
}

TEST(TextReaderTest, ReopenClosesTheOldFile) {
  FakeFileSystem file_system;
  file_system.AddFile("ONE.CFG", "one\r\n");
  file_system.AddFile("TWO.CFG", "two\r\n");
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  ShortText line;
  reader.Open("ONE.CFG").LeftForCheck();
  reader.ReadLine(&line).LeftForCheck();
  reader.Open("TWO.CFG").LeftForCheck();
  // One open handle shows that the second Open closed ONE.CFG. The next line must come from
  // TWO.CFG, with nothing left over from the old buffer.
  EXPECT_EQ(file_system.OpenHandleCount(), 1);
  reader.ReadLine(&line).LeftForCheck();
  EXPECT_EQ(line.view(), "two");
  EXPECT_EQ(layer.ExamineError(), 0);
}

}  // namespace
}  // namespace oqlst
