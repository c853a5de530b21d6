/*
 * Checks how a text reader splits a file into lines of at most 255 bytes, where it says the file
 * ends, and which numbers its calls return. Each test puts bytes into a fake file system, lays a
 * FileLayer over it and opens a TextReader on that layer, so a read can be made to fail by its
 * count and the calls that reach the system can be looked at. One table of inputs drives the
 * parameterized test of line splitting. The tests after it cover refills by block, failures that
 * stay with the reader, and a reader that is closed, refused or opened again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"

namespace oqlst {
namespace {

// What one ReadLine has to give, and what AtEnd has to answer straight after it.
struct Line {
  std::string text;
  // True already after the last line, even when a CR LF closes it: "ab\r\ncd\r\n" is two lines,
  // with no empty third one.
  bool at_end_after;
};

struct LineCase {
  const char* name;
  // A std::string, so that a case can hold zero bytes by giving its length.
  std::string bytes;
  std::vector<Line> lines;
};

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

// CR, LF or CR LF ends a line, and just one LF after a CR belongs to it: "\r\n\n" is two ends, and
// so is "\n\r". What a line holds beyond 255 bytes is dropped up to its end. Byte 0x1A ends the
// file wherever it stands, even in the dropped part. Literals are broken after a hex escape
// because a following "c", "e" or "b" would be read as another of its digits.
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
  ASSERT_TRUE(reader.Open("TEXT.CFG").ok());
  ASSERT_TRUE(reader.is_open());

  ShortText line;
  bool at_end = false;
  for (size_t i = 0; i < test_case.lines.size(); ++i) {
    EXPECT_TRUE(reader.ReadLine(&line).ok()) << "line " << i;
    EXPECT_EQ(line.view(), test_case.lines[i].text) << "line " << i;
    EXPECT_TRUE(reader.AtEnd(&at_end).ok()) << "after line " << i;
    EXPECT_EQ(at_end, test_case.lines[i].at_end_after) << "after line " << i;
  }
  // The end is a lasting state: reading there succeeds and gives an empty line, time after time.
  // "stale" and false are put in first, so an output left untouched fails. For the empty file this
  // loop is all that is checked.
  for (int extra = 0; extra < 2; ++extra) {
    at_end = false;
    EXPECT_TRUE(reader.AtEnd(&at_end).ok());
    EXPECT_TRUE(at_end);
    line.Assign("stale");
    EXPECT_TRUE(reader.ReadLine(&line).ok());
    EXPECT_EQ(line.view(), "");
  }
  EXPECT_EQ(reader.Close().number(), 0);
  EXPECT_EQ(file_system.OpenHandleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextReaderLines, testing::ValuesIn(kLineCases),
    [](const testing::TestParamInfo<LineCase>& param_info) {
      // GoogleTest needs these names to be unique and made of letters, digits and underscores, so
      // a new case has to be named that way.
      return param_info.param.name;
    });

TEST(TextReaderTest, RefillsByWholeBlocks) {
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", Repeat('a', 300) + "\r\n");
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  ASSERT_TRUE(reader.Open("TEXT.CFG").ok());
  ShortText line;
  EXPECT_TRUE(reader.ReadLine(&line).ok());
  // 128 + 128 + 46 bytes; the LF is the last byte of the third block.
  int reads = 0;
  // A fourth read would mean that ReadLine looks on past the LF that ended its line.
  for (const FakeFileCall& call : file_system.calls()) {
    if (call.op == FileOp::kRead) ++reads;
  }
  EXPECT_EQ(reads, 3);
}

// A read that failed stays with the reader: empty lines without reading,
// the end, the close, until a file is opened again.
TEST(TextReaderTest, AFailedReadGivesEmptyLinesWithoutReading) {
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", "ab\r\ncd\r\n");
  // Only the first read is made to fail, so a later 161 comes from what the reader remembers, and
  // the file can be read once it is opened again.
  file_system.FailCall(FileOp::kRead, "TEXT.CFG", 1, EIO);
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  ASSERT_TRUE(reader.Open("TEXT.CFG").ok());
  ShortText line("stale");
  EXPECT_EQ(reader.ReadLine(&line).number(), 161);
  EXPECT_EQ(line.view(), "");
  // Drops the open and the failed read from the record, so that the check for no calls covers just
  // the ReadLine and AtEnd that follow.
  file_system.ClearCalls();

  line.Assign("stale");
  EXPECT_EQ(reader.ReadLine(&line).number(), 161);
  EXPECT_EQ(line.view(), "");
  bool at_end = false;
  EXPECT_EQ(reader.AtEnd(&at_end).number(), 161);
  EXPECT_TRUE(at_end);
  EXPECT_TRUE(file_system.calls().empty());
  // Close reports the read's failure too. The Close at the end of this test gives 0, so opening
  // again has cleared it.
  EXPECT_EQ(reader.Close().number(), 161);

  // Opened again, the file reads from its start.
  ASSERT_TRUE(reader.Open("TEXT.CFG").ok());
  EXPECT_TRUE(reader.ReadLine(&line).ok());
  EXPECT_EQ(line.view(), "ab");
  EXPECT_EQ(reader.Close().number(), 0);
}

// The file has 202 bytes: the first read gives 128 and the second fails inside the line. The 128
// bytes stay in the line although the call returns the error, and AtEnd answers true, so a loop
// that reads until the end still stops.
TEST(TextReaderTest, ReadFailureEndsTheLineAndStays) {
  FakeFileSystem file_system;
  file_system.AddFile("TEXT.CFG", Repeat('a', 200) + "\r\n");
  file_system.FailCall(FileOp::kRead, "TEXT.CFG", 2, EIO);
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  ASSERT_TRUE(reader.Open("TEXT.CFG").ok());
  ShortText line;
  EXPECT_EQ(reader.ReadLine(&line).number(), 161);
  EXPECT_EQ(line.view(), Repeat('a', 128));
  bool at_end = false;
  EXPECT_EQ(reader.AtEnd(&at_end).number(), 161);
  EXPECT_TRUE(at_end);
}

TEST(TextReaderTest, ReadLineReturnsWhatEndedIt) {
  struct Case {
    const char* what;
    int failed_read;  // the read that fails with EIO; 0 for none
    // Expected from ReadLine and again from Close.
    int number;
  };
  const Case cases[] = {
      {"a whole line", 0, 0},
      {"a read that fails", 1, 161},
      {"the read after a CR that fails", 2, 161},
  };
  for (const Case& c : cases) {
    FakeFileSystem file_system;
    // 127 bytes and the CR fill the first block of 128, so the LF takes a second read. When that
    // one fails the line's text is complete, yet ReadLine returns 161.
    file_system.AddFile("TEXT.CFG", Repeat('a', 127) + "\r\n");
    if (c.failed_read != 0) {
      file_system.FailCall(FileOp::kRead, "TEXT.CFG", c.failed_read, EIO);
    }
    FileLayer layer(&file_system);
    TextReader reader(&layer);
    ASSERT_TRUE(reader.Open("TEXT.CFG").ok()) << c.what;
    ShortText line;
    EXPECT_EQ(reader.ReadLine(&line).number(), c.number) << c.what;
    EXPECT_EQ(reader.Close().number(), c.number) << c.what;
  }
}

// A failure belongs to the file it happened on: an empty area file read
// past its end leaves MASTER.DAT, opened and read after it, as it is.
TEST(TextReaderTest, AnotherFilesFailureIsNotTheReaders) {
  FakeFileSystem file_system;
  file_system.AddFile("AREAS0.DAT", "");
  file_system.AddFile("MASTER.DAT", "1\r\n0\r\n");
  FileLayer layer(&file_system);
  ByteFile area_file(&layer);
  ASSERT_TRUE(area_file.Open("AREAS0.DAT").ok());
  uint8_t byte = 0;
  // Both files use the one layer, so an error kept there would show up in the reader opened next.
  EXPECT_EQ(area_file.ReadByte(&byte).number(), 100);

  TextReader selection(&layer);
  ASSERT_TRUE(selection.Open("MASTER.DAT").ok());
  ShortText line;
  EXPECT_EQ(selection.ReadLine(&line).number(), 0);
  EXPECT_EQ(line.view(), "1");
  EXPECT_EQ(selection.ReadLine(&line).number(), 0);
  EXPECT_EQ(line.view(), "0");
  EXPECT_EQ(selection.Close().number(), 0);
  // The read past the end is not repeated here, unlike a TextReader's failed read, which its Close
  // returns.
  EXPECT_EQ(area_file.Close().number(), 0);
}

// The outputs are set even when the reader is closed, to an empty line and to true, so a loop that
// looks only at the end flag does not run on.
TEST(TextReaderTest, NotOpen) {
  FakeFileSystem file_system;
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  ShortText line("stale");

  EXPECT_EQ(reader.ReadLine(&line).number(), 104);
  EXPECT_EQ(line.view(), "");
  bool at_end = false;
  EXPECT_EQ(reader.AtEnd(&at_end).number(), 104);
  EXPECT_TRUE(at_end);
  EXPECT_EQ(reader.Close().number(), 103);

  // A failed open leaves it closed as well.
  EXPECT_EQ(reader.Open("MISSING.CFG").number(), 2);
  EXPECT_FALSE(reader.is_open());
  EXPECT_EQ(reader.ReadLine(&line).number(), 104);
  // The one call is the open of MISSING.CFG; nothing asked of the closed reader got as far as the
  // file system.
  EXPECT_EQ(file_system.calls().size(), 1u);
}

TEST(TextReaderTest, EmptyNameFailsWithoutAskingTheSystem) {
  FakeFileSystem file_system;
  FileLayer layer(&file_system);
  TextReader reader(&layer);
  // The second name has six bytes, the first of them zero, so as a C string it is empty as well.
  for (std::string name : {std::string(), std::string("\0X.CFG", 6)}) {
    EXPECT_EQ(reader.Open(name).number(), 2);
    EXPECT_EQ(reader.OpenHost(name).status.number(), 2);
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
  ASSERT_TRUE(reader.Open("ONE.CFG").ok());
  EXPECT_TRUE(reader.ReadLine(&line).ok());
  ASSERT_TRUE(reader.Open("TWO.CFG").ok());
  // One handle means that the second Open closed ONE.CFG without a Close from the caller; the line
  // read next has to come from the start of TWO.CFG.
  EXPECT_EQ(file_system.OpenHandleCount(), 1);
  EXPECT_TRUE(reader.ReadLine(&line).ok());
  EXPECT_EQ(line.view(), "two");
}

}  // namespace
}  // namespace oqlst
