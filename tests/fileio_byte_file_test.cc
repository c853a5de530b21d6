#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "platform/fake_file_system.h"

namespace oqlst {
namespace {

// Bytes that differ from their neighbours, so that a read from the wrong
// position shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class ByteFileTest : public testing::Test {
 protected:
  std::vector<FileOp> Ops() const {
    std::vector<FileOp> ops;
    for (const FakeFileCall& call : file_system_.calls())
      ops.push_back(call.op);
    return ops;
  }

  FakeFileSystem file_system_;
  FileLayer layer_{&file_system_};
  ByteFile file_{&layer_};
};

TEST_F(ByteFileTest, ReadByteAtTheEndKeepsTheLastByte) {
  file_system_.AddFile("AREA.DAT", "xy");
  file_.Open("AREA.DAT").LeftForCheck();
  uint8_t last_byte = 0;
  file_.ReadByte(&last_byte).LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, 'y');
  EXPECT_EQ(layer_.ExamineError(), 0);
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, 'y');
  EXPECT_EQ(layer_.ExamineError(), 100);
  EXPECT_EQ(layer_.ExamineError(), 0);

  // Reading on at the end fails the same without asking the system again,
  // until the file has moved elsewhere.
  file_system_.ClearCalls();
  for (int i = 0; i < 30; ++i) {
    file_.ReadByte(&last_byte).LeftForCheck();
    EXPECT_EQ(layer_.ExamineError(), 100);
  }
  EXPECT_TRUE(Ops().empty());
  file_.Seek(1).LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, 'y');
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 100);
  EXPECT_EQ(Ops(),
            (std::vector<FileOp>{FileOp::kSeek, FileOp::kRead, FileOp::kRead}));
}

// Each operation returns its own outcome, the number the file layer keeps
// pending for the check after it.
TEST_F(ByteFileTest, EachOperationReturnsTheFailureItLeavesPending) {
  file_system_.AddFile("AREA.DAT", "x");
  file_system_.FailCall(FileOp::kClose, "AREA.DAT", 1, EIO);
  uint8_t last_byte = 0;
  const struct Case {
    const char* what;
    std::function<FileStatus()> operation;
    int number;
  } cases[] = {
      {"open of a missing file", [&] { return file_.Open("NONE.DAT"); }, 2},
      {"seek while not open", [&] { return file_.Seek(1); }, 103},
      {"close while not open", [&] { return file_.Close(); }, 103},
      {"open", [&] { return file_.Open("AREA.DAT"); }, 0},
      {"read", [&] { return file_.ReadByte(&last_byte); }, 0},
      {"read at the end", [&] { return file_.ReadByte(&last_byte); }, 100},
      {"seek", [&] { return file_.Seek(0); }, 0},
      {"failed close", [&] { return file_.Close(); }, 162},
  };
  for (const Case& c : cases) {
    FileStatus status = c.operation();
    EXPECT_EQ(status.number(), c.number) << c.what;
    EXPECT_EQ(status.ok(), c.number == 0) << c.what;
    EXPECT_EQ(layer_.ExamineError(), c.number) << c.what;
  }
}

TEST_F(ByteFileTest, SeekBeyondTheEndSucceedsAndTheReadFindsNothing) {
  file_system_.AddFile("CONF.@@@", "abc");
  file_.Open("CONF.@@@").LeftForCheck();
  uint8_t last_byte = 'k';
  file_.Seek(548 * 5 + 484).LeftForCheck();
  EXPECT_EQ(layer_.PeekError(), 0);
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, 'k');
  EXPECT_EQ(layer_.ExamineError(), 100);
}

TEST_F(ByteFileTest, BufferedReadsMatchTheFileAndSkipTheSystemInsideTheBuffer) {
  const std::string bytes = Pattern(10000);
  file_system_.AddFile("CONF.@@@", bytes);
  file_.Open("CONF.@@@").LeftForCheck();
  file_system_.ClearCalls();
  uint8_t last_byte = 0;

  file_.ReadByte(&last_byte).LeftForCheck();  // fills [0, 4096)
  EXPECT_EQ(Ops(), std::vector<FileOp>{FileOp::kRead});
  file_.Seek(4000).LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4000]));
  file_.Seek(4096)
      .LeftForCheck();  // the end of the buffer: still no system call
  EXPECT_EQ(Ops().size(), 1u);

  file_.ReadByte(&last_byte)
      .LeftForCheck();  // fills [4096, 8192) from where the system is
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4096]));
  EXPECT_EQ(Ops(), (std::vector<FileOp>{FileOp::kRead, FileOp::kRead}));

  file_.Seek(10).LeftForCheck();  // outside: the system seeks at once
  EXPECT_EQ(Ops().back(), FileOp::kSeek);
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[10]));
  EXPECT_EQ(Ops(), (std::vector<FileOp>{FileOp::kRead, FileOp::kRead,
                                        FileOp::kSeek, FileOp::kRead}));
  EXPECT_EQ(layer_.ExamineError(), 0);
}

// Bytes taken from the buffer are those the one-byte reads would give;
// bytes not all buffered are left to them.
TEST_F(ByteFileTest, TakeBufferedGivesOnlyWhatIsBuffered) {
  const std::string bytes = Pattern(5000);
  file_system_.AddFile("AREA.DAT", bytes);
  file_.Open("AREA.DAT").LeftForCheck();
  EXPECT_TRUE(file_.TakeBuffered(25).empty());  // nothing read yet
  uint8_t last_byte = 0;
  file_.ReadByte(&last_byte).LeftForCheck();  // fills [0, 4096)
  file_system_.ClearCalls();
  EXPECT_EQ(file_.TakeBuffered(25), bytes.substr(1, 25));
  file_.Seek(4070).LeftForCheck();
  EXPECT_EQ(file_.TakeBuffered(26), bytes.substr(4070, 26));  // to the end
  file_.Seek(4071).LeftForCheck();
  EXPECT_TRUE(file_.TakeBuffered(26).empty());  // one byte beyond
  file_.ReadByte(&last_byte).LeftForCheck();    // still at 4071
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4071]));
  EXPECT_TRUE(Ops().empty());
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, FailingSeekIsReportedByTheSeek) {
  file_system_.AddFile("CONF.@@@", Pattern(10000));
  file_.Open("CONF.@@@").LeftForCheck();
  file_system_.FailCall(FileOp::kSeek, "CONF.@@@", 1, EIO);
  file_.Seek(8000).LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 162);
}

TEST_F(ByteFileTest, ReadBlockComesInChunksUpToTheEnd) {
  const std::string bytes = Pattern(25001);
  file_system_.AddFile("LIST.TXT", bytes);
  file_.Open("LIST.TXT").LeftForCheck();
  std::vector<size_t> counts;
  std::string copy;
  char buffer[10000];
  size_t count;
  do {
    count = file_.ReadBlock(buffer, sizeof buffer);
    counts.push_back(count);
    copy.append(buffer, count);
  } while (count != 0);
  EXPECT_EQ(counts, (std::vector<size_t>{10000, 10000, 5001, 0}));
  EXPECT_EQ(copy, bytes);
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, ReadBlockAfterByteReadsContinuesAtThePosition) {
  const std::string bytes = Pattern(20000);
  file_system_.AddFile("AREA.DAT", bytes);
  file_.Open("AREA.DAT").LeftForCheck();
  uint8_t last_byte = 0;
  for (int i = 0; i < 3; ++i) file_.ReadByte(&last_byte).LeftForCheck();
  char buffer[10000];
  ASSERT_EQ(file_.ReadBlock(buffer, sizeof buffer), sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), bytes.substr(3, 10000));

  // Back into the buffer, then on past what the system has already read.
  file_.Seek(100).LeftForCheck();
  ASSERT_EQ(file_.ReadBlock(buffer, sizeof buffer), sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), bytes.substr(100, 10000));
  // The end of the buffer, while the system is far beyond it.
  file_.Seek(4096).LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4096]));
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4097]));
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, ReadFailureGivesCountZero) {
  file_system_.AddFile("LIST.TXT", Pattern(100));
  file_system_.FailCall(FileOp::kRead, "LIST.TXT", 1, EIO);
  file_.Open("LIST.TXT").LeftForCheck();
  char buffer[100];
  EXPECT_EQ(file_.ReadBlock(buffer, sizeof buffer), 0u);
  EXPECT_EQ(layer_.ExamineError(), 161);
}

TEST_F(ByteFileTest, WritesFollowEachOther) {
  file_.Create("master.lst").LeftForCheck();
  EXPECT_EQ(file_.WriteBlock("abc", 3), 3u);
  EXPECT_EQ(file_.WriteBlock("defg", 4), 4u);
  file_.Close().LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 0);
  EXPECT_EQ(file_system_.Contents("master.lst"), "abcdefg");
}

TEST_F(ByteFileTest, ShortWriteIsErrorAndStaysPendingUntilExamined) {
  file_system_.AddFile("master.lst", "old contents");
  file_.Create("master.lst").LeftForCheck();
  file_system_.LimitFileSize("master.lst", 5);
  EXPECT_EQ(file_.WriteBlock("abc", 3), 3u);
  EXPECT_EQ(file_.WriteBlock("defg", 4), 2u);
  EXPECT_EQ(layer_.PeekError(), 101);
  // Later successes do not clear it.
  EXPECT_EQ(file_.WriteBlock("", 0), 0u);
  file_.Close().LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 101);
  EXPECT_EQ(layer_.ExamineError(), 0);
  EXPECT_EQ(file_system_.Contents("master.lst"), "abcde");
}

TEST_F(ByteFileTest, WriteFailureGivesCountZero) {
  file_.Create("master.lst").LeftForCheck();
  file_system_.FailCall(FileOp::kWrite, "master.lst", 1, EIO);
  EXPECT_EQ(file_.WriteBlock("abc", 3), 0u);
  EXPECT_EQ(layer_.ExamineError(), 160);
}

TEST_F(ByteFileTest, ZeroByteWriteTouchesNothing) {
  file_.Create("master.lst").LeftForCheck();
  file_system_.ClearCalls();
  EXPECT_EQ(file_.WriteBlock("abc", 0), 0u);
  EXPECT_TRUE(file_system_.calls().empty());
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, EveryOperationOnAClosedFileIs103) {
  const std::function<void(ByteFile&)> operations[] = {
      [](ByteFile& file) { file.Seek(0).LeftForCheck(); },
      [](ByteFile& file) {
        uint8_t last_byte = 0;
        file.ReadByte(&last_byte).LeftForCheck();
      },
      [](ByteFile& file) {
        char buffer[10];
        EXPECT_EQ(file.ReadBlock(buffer, sizeof buffer), 0u);
      },
      [](ByteFile& file) { EXPECT_EQ(file.WriteBlock("abc", 3), 0u); },
      [](ByteFile& file) { file.Close().LeftForCheck(); },
  };
  file_system_.AddFile("AREA.DAT", "abc");
  for (size_t i = 0; i < std::size(operations); ++i) {
    operations[i](file_);  // never opened
    EXPECT_EQ(layer_.ExamineError(), 103) << "operation " << i;
  }
  file_.Open("AREA.DAT").LeftForCheck();
  file_.Close().LeftForCheck();
  ASSERT_EQ(layer_.ExamineError(), 0);
  for (size_t i = 0; i < std::size(operations); ++i) {
    operations[i](file_);  // closed again
    EXPECT_EQ(layer_.ExamineError(), 103) << "operation " << i;
  }
}

TEST_F(ByteFileTest, OpenAsksForReadingOnly) {
  file_system_.AddFile("AREA.DAT", "abc");
  file_system_.SetReadOnly("AREA.DAT");
  file_.Open("AREA.DAT").LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 0);
  EXPECT_EQ(Ops(), std::vector<FileOp>{FileOp::kOpen});
}

TEST_F(ByteFileTest, FailedOpenLeavesTheFileClosed) {
  file_.Open("MISSING.DAT").LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 2);
  EXPECT_FALSE(file_.is_open());
}

TEST_F(ByteFileTest, EmptyNameFailsWithoutAskingTheSystem) {
  for (std::string name : {std::string(), std::string("\0LIST.TXT", 9)}) {
    file_.Open(name).LeftForCheck();
    EXPECT_EQ(layer_.ExamineError(), 2);
    file_.Create(name).LeftForCheck();
    EXPECT_EQ(layer_.ExamineError(), 2);
    EXPECT_FALSE(file_.is_open());
  }
  EXPECT_TRUE(file_system_.calls().empty());
}

TEST_F(ByteFileTest, ReopenClosesTheOldFileAndStartsAtZero) {
  file_system_.AddFile("ONE.DAT", "one");
  file_system_.AddFile("TWO.DAT", "two");
  uint8_t last_byte = 0;
  file_.Open("ONE.DAT").LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  file_.Open("TWO.DAT").LeftForCheck();
  EXPECT_EQ(file_system_.OpenHandleCount(), 1);
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, 't');
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, FailingCloseStillCloses) {
  file_system_.AddFile("AREA.DAT", "abc");
  file_.Open("AREA.DAT").LeftForCheck();
  file_system_.FailCall(FileOp::kClose, "AREA.DAT", 1, EIO);
  file_.Close().LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 162);
  EXPECT_FALSE(file_.is_open());
  EXPECT_EQ(file_system_.OpenHandleCount(), 0);
}

}  // namespace
}  // namespace oqlst
