/*
 * Drives a ByteFile through a FileLayer over a fake file system and compares the bytes delivered,
 * the error number left pending in the layer and the system calls recorded. ExamineError hands out
 * the pending number and clears it, while PeekError only looks, so the order of these checks
 * matters. Failures are scripted in the fake before the call that is to meet them. The last test
 * copies between two files and follows when the source counts as copied to its size at the open.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"

namespace oqlst {
namespace {

// Bytes that differ from their neighbours, so that a read from the wrong
// position shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // A period of 251 does not divide the 4096 bytes of a buffer, so bytes one buffer apart differ:
  // byte 0 is 0, byte 4096 is 4096 % 251 = 80.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class ByteFileTest : public testing::Test {
 protected:
  // Keeps only the kind of each recorded call, in order, so that a test can compare a whole
  // sequence; ClearCalls on the file system starts it afresh.
  std::vector<FileOp> Ops() const {
    std::vector<FileOp> ops;
    for (const FakeFileCall& call : file_system_.calls())
      ops.push_back(call.op);
    return ops;
  }

  // The order of these three matters: the layer points at the file system and the file at the
  // layer, so the file must be destroyed first, while both still exist.
  FakeFileSystem file_system_;
  FileLayer layer_{&file_system_};
  ByteFile file_{&layer_};
};

TEST_F(ByteFileTest, ReadByteAtTheEndKeepsTheLastByte) {
  file_system_.AddFile("AREA.DAT", "xy");
  // The returned status is passed over here; its number stays pending in the layer, where
  // ExamineError finds it later.
  file_.Open("AREA.DAT").LeftForCheck();
  uint8_t last_byte = 0;
  file_.ReadByte(&last_byte).LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  EXPECT_EQ(last_byte, 'y');
  EXPECT_EQ(layer_.ExamineError(), 0);
  // Both bytes have been read, so this read finds nothing: it must leave 'y' in place and 100
  // pending.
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
  // Leaving the end lifts the remembered failure. The calls expected below are this seek, the read
  // that brings 'y' and the read that meets the end again.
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
  // The rows run in order on one file and build on each other: the seek and close fail with 103
  // because the open before them failed, and the second read is at the end because the first took
  // the only byte.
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
    // Also clears the number for the next row; a later success would not, and the failure would be
    // seen again there.
    EXPECT_EQ(layer_.ExamineError(), c.number) << c.what;
  }
}

TEST_F(ByteFileTest, SeekBeyondTheEndSucceedsAndTheReadFindsNothing) {
  file_system_.AddFile("CONF.@@@", "abc");
  file_.Open("CONF.@@@").LeftForCheck();
  // A value that does not occur in the file, so that a write to it by the failing read would show.
  uint8_t last_byte = 'k';
  // 548 * 5 + 484 = 3224, far beyond the 3 bytes of the file; only the read that follows has
  // anything to report.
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
  // Drops the call made by the open, so that the sequences below begin with the first read.
  file_system_.ClearCalls();
  uint8_t last_byte = 0;

  file_.ReadByte(&last_byte).LeftForCheck();  // fills [0, 4096)
  EXPECT_EQ(Ops(), std::vector<FileOp>{FileOp::kRead});
  // 4000 lies inside [0, 4096), so only the position in the buffer moves and the single read
  // remains the only call.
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

  // Byte 10 was buffered once, but the second fill has replaced [0, 4096), so it has to be fetched
  // again.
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
  // The single read moved the position to 1, so these are bytes 1 to 25.
  EXPECT_EQ(file_.TakeBuffered(25), bytes.substr(1, 25));
  file_.Seek(4070).LeftForCheck();
  EXPECT_EQ(file_.TakeBuffered(26), bytes.substr(4070, 26));  // to the end
  // 4071 + 26 = 4097 passes the buffer's end at 4096. The 25 bytes that are there are not handed
  // out either: it is all or nothing, and the position does not move.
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
  // Nothing is buffered after the open, so the seek below has to ask the system and meets this
  // failure itself instead of leaving it to a later read.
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
  // The 25001 bytes come as 10000 + 10000 + 5001; a short count does not end the loop, only a
  // count of 0 does.
  do {
    count = file_.ReadBlock(buffer, sizeof buffer);
    counts.push_back(count);
    copy.append(buffer, count);
  } while (count != 0);
  EXPECT_EQ(counts, (std::vector<size_t>{10000, 10000, 5001, 0}));
  EXPECT_EQ(copy, bytes);
  // Reaching the end is no error for ReadBlock, whereas ReadByte leaves 100 pending there.
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, ReadBlockAfterByteReadsContinuesAtThePosition) {
  const std::string bytes = Pattern(20000);
  file_system_.AddFile("AREA.DAT", bytes);
  file_.Open("AREA.DAT").LeftForCheck();
  uint8_t last_byte = 0;
  // Leaves the position at 3 while the system has already read further ahead, so the block has to
  // begin with bytes from the buffer.
  for (int i = 0; i < 3; ++i) file_.ReadByte(&last_byte).LeftForCheck();
  char buffer[10000];
  // The comparison below reads the whole buffer, which is filled only if the count is right; hence
  // the assertion that stops the test.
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
  // The count is the same as at the end of the file; only the pending number tells a failure from
  // the end.
  EXPECT_EQ(file_.ReadBlock(buffer, sizeof buffer), 0u);
  EXPECT_EQ(layer_.ExamineError(), 161);
}

TEST_F(ByteFileTest, WritesFollowEachOther) {
  file_.Create("master.lst").LeftForCheck();
  EXPECT_EQ(file_.WriteBlock("abc", 3), 3u);
  EXPECT_EQ(file_.WriteBlock("defg", 4), 4u);
  file_.Close().LeftForCheck();
  // One look covers the create, both writes and the close, since a failure stays pending through
  // later successes.
  EXPECT_EQ(layer_.ExamineError(), 0);
  EXPECT_EQ(file_system_.Contents("master.lst"), "abcdefg");
}

TEST_F(ByteFileTest, ShortWriteIsErrorAndStaysPendingUntilExamined) {
  file_system_.AddFile("master.lst", "old contents");
  // Creating over an existing file empties it: nothing of "old contents" is left at the end.
  file_.Create("master.lst").LeftForCheck();
  file_system_.LimitFileSize("master.lst", 5);
  EXPECT_EQ(file_.WriteBlock("abc", 3), 3u);
  // Three of the five bytes allowed are taken, so only "de" fits: the count is 2 of 4, and the
  // shortfall itself is the error, 101.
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
  // The same EIO is numbered by the operation that met it: 160 for a write, 161 for a read, 162
  // for a seek or a close.
  EXPECT_EQ(layer_.ExamineError(), 160);
}

TEST_F(ByteFileTest, ZeroByteWriteTouchesNothing) {
  file_.Create("master.lst").LeftForCheck();
  file_system_.ClearCalls();
  // The size decides, not the data: with 0 bytes asked, the "abc" passed is not written and the
  // system is not called.
  EXPECT_EQ(file_.WriteBlock("abc", 0), 0u);
  EXPECT_TRUE(file_system_.calls().empty());
  EXPECT_EQ(layer_.ExamineError(), 0);
}

TEST_F(ByteFileTest, EveryOperationOnAClosedFileIs103) {
  // Each entry takes the file as an argument and leaves its outcome pending, so the same list
  // serves for a file never opened and for one closed again.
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
  // A number still pending from the open or the close would be taken for that of the first
  // operation below.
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
  // A single open, so there was no first attempt with writing that was refused and then repeated.
  EXPECT_EQ(Ops(), std::vector<FileOp>{FileOp::kOpen});
}

TEST_F(ByteFileTest, FailedOpenLeavesTheFileClosed) {
  file_.Open("MISSING.DAT").LeftForCheck();
  EXPECT_EQ(layer_.ExamineError(), 2);
  EXPECT_FALSE(file_.is_open());
}

TEST_F(ByteFileTest, EmptyNameFailsWithoutAskingTheSystem) {
  // The second name has 9 bytes but begins with a NUL, so it counts as empty just like the first.
  for (std::string name : {std::string(), std::string("\0LIST.TXT", 9)}) {
    file_.Open(name).LeftForCheck();
    EXPECT_EQ(layer_.ExamineError(), 2);
    file_.Create(name).LeftForCheck();
    EXPECT_EQ(layer_.ExamineError(), 2);
    EXPECT_FALSE(file_.is_open());
  }
  // Checked once after both names, so it covers the opens and the creates alike.
  EXPECT_TRUE(file_system_.calls().empty());
}

TEST_F(ByteFileTest, ReopenClosesTheOldFileAndStartsAtZero) {
  file_system_.AddFile("ONE.DAT", "one");
  file_system_.AddFile("TWO.DAT", "two");
  uint8_t last_byte = 0;
  file_.Open("ONE.DAT").LeftForCheck();
  file_.ReadByte(&last_byte).LeftForCheck();
  file_.Open("TWO.DAT").LeftForCheck();
  // The second open closed ONE.DAT by itself; without that, two handles would be in use here.
  EXPECT_EQ(file_system_.OpenHandleCount(), 1);
  file_.ReadByte(&last_byte).LeftForCheck();
  // The first byte of "two". A position kept from the old file would give 'w', and a buffer kept
  // from it 'n'.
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
  // The handle is given up although the close reported 162, so there is nothing left to close
  // again.
  EXPECT_EQ(file_system_.OpenHandleCount(), 0);
}

// A copy by the system that moves fewer bytes than asked and leaves a host
// file at the size its open saw tells the end; no other copy does.
TEST(ByteFileCopyTest, EndIsReachedAtTheOpenSizeOnlyByAShortCopy) {
  struct Case {
    const char* what;
    size_t size;         // at the open
    size_t system_size;  // asked of each copy by the system
    size_t copy_limit;   // the most the system moves; 0 for no limit
    size_t grown;        // bytes added after the open, before the copy
    bool system_copies;  // else every chunk is read and written
    // The count of each copy, "end" after one that reached the end.
    const char* steps;
  };
  // With 100 asked and a limit of 4, ten bytes go as 4, 4 and 2; the 2 is short and brings the
  // total to the size at the open, so "end" follows. With 10 asked the one copy is not short, and
  // a further copy of 0 has to tell the end. A file grown to 15 passes its old size of 10 and
  // needs that 0 too.
  const Case cases[] = {
      {"short copy to the size", 10, 100, 0, 0, true, "10 end"},
      {"copy of all it asked, to the size", 10, 10, 0, 0, true, "10 0"},
      {"short copies before the size", 10, 100, 4, 0, true, "4 4 2 end"},
      {"grown after the open", 10, 100, 0, 5, true, "15 0"},
      {"empty, told by a read", 0, 100, 0, 0, true, "0"},
      {"read and written", 10, 100, 0, 0, false, "10 0"},
  };
  for (const Case& c : cases) {
    // Each case has its own file system and layer, so that limits and pending errors do not carry
    // over.
    FakeFileSystem file_system;
    FileLayer layer(&file_system);
    file_system.AddFile("LIST.TXT", Pattern(c.size));
    if (c.system_copies) file_system.AllowCopyRange();
    if (c.copy_limit != 0) file_system.LimitCopySize(c.copy_limit);
    ByteFile source(&layer);
    ByteFile target(&layer);
    ASSERT_TRUE(source.OpenHost("LIST.TXT")) << c.what;
    ASSERT_TRUE(target.Create("master.lst")) << c.what;
    // Must come after OpenHost, so that the size seen at the open is the old one.
    if (c.grown != 0) file_system.AppendToFile("LIST.TXT", Pattern(c.grown));
    EXPECT_FALSE(source.copied_to_size_at_open()) << c.what;
    std::string steps;
    char buffer[64];
    // A bound, so that a copy which never tells its end fails the comparison of steps and does not
    // run forever; the longest case takes 3 rounds.
    for (int i = 0; i < 8; ++i) {
      size_t read = 0;
      size_t written = target.CopyBlockFrom(&source, buffer, sizeof(buffer),
                                            c.system_size, &read);
      EXPECT_EQ(written, read) << c.what;
      if (!steps.empty()) steps += ' ';
      steps += std::to_string(read);
      if (source.copied_to_size_at_open()) steps += " end";
      if (read == 0 || source.copied_to_size_at_open()) break;
    }
    EXPECT_EQ(steps, c.steps) << c.what;
    // Compared with the source as it is now, so bytes added after the open must have been copied
    // as well.
    EXPECT_EQ(file_system.Contents("master.lst"),
              file_system.Contents("LIST.TXT"))
        << c.what;
    // Neither a short copy nor the end of the source may count as an error.
    EXPECT_EQ(layer.ExamineError(), 0) << c.what;
    // An open starts again.
    ASSERT_TRUE(source.OpenHost("LIST.TXT")) << c.what;
    EXPECT_FALSE(source.copied_to_size_at_open()) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
