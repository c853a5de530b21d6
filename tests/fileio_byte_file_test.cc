/*
 * Runs ByteFile through a FileLayer on top of an in-memory fake file system and compares returned
 * status numbers, byte counts, stored contents and, where buffering matters, the exact sequence of
 * system calls. The fixture's tests share one arrangement of fake, layer and file, which
 * googletest builds anew for each test, so call records and planned failures do not carry over.
 * Tests put files on the fake and plan failures before the operation that is to meet them, and
 * clear the recorded calls when only later ones count. The copy tests build their own pair of
 * files on one layer, because a copy needs a source and a target and a fresh fake for each table
 * row.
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
  // The period 251 does not divide the buffer size of 4096, so equal offsets in neighbouring
  // buffers hold different bytes: offset 0 holds 0, while offset 4096 holds 4096 % 251 = 80.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class ByteFileTest : public testing::Test {
 protected:
  // Reduces the fake's call record to its operations, in call order and without paths. It covers
  // what happened since the last ClearCalls(), or since the start of the test if there was none.
  std::vector<FileOp> Ops() const {
    std::vector<FileOp> ops;
    for (const FakeFileCall& call : file_system_.calls())
      ops.push_back(call.op);
    return ops;
  }

  // The declaration order matters: the layer points to the fake and the file to the layer. Members
  // are destroyed in reverse, so the file goes first, while what it points to still exists.
  FakeFileSystem file_system_;
  FileLayer layer_{&file_system_};
  ByteFile file_{&layer_};
};

TEST_F(ByteFileTest, ReadByteAtTheEndKeepsTheLastByte) {
  file_system_.AddFile("AREA.DAT", "xy");
  ASSERT_TRUE(file_.Open("AREA.DAT").ok());
  uint8_t last_byte = 0;
  EXPECT_EQ(file_.ReadByte(&last_byte).number(), 0);
  EXPECT_EQ(file_.ReadByte(&last_byte).number(), 0);
  EXPECT_EQ(last_byte, 'y');
  // The third read of a two-byte file finds the end: it reports 100 and leaves the caller's byte
  // as the second read set it.
  EXPECT_EQ(file_.ReadByte(&last_byte).number(), 100);
  EXPECT_EQ(last_byte, 'y');

  // Reading on at the end fails the same without asking the system again,
  // until the file has moved elsewhere.
  file_system_.ClearCalls();
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(file_.ReadByte(&last_byte).number(), 100);
  }
  EXPECT_TRUE(Ops().empty());
  // Offset 1 was read before, yet this seek reaches the system, as the calls below show: once the
  // end was met, the earlier bytes are no longer served from the buffer. The first read after it
  // fetches 'y', and the second asks again and finds the end.
  EXPECT_EQ(file_.Seek(1).number(), 0);
  EXPECT_EQ(file_.ReadByte(&last_byte).number(), 0);
  EXPECT_EQ(last_byte, 'y');
  EXPECT_EQ(file_.ReadByte(&last_byte).number(), 100);
  EXPECT_EQ(Ops(),
            (std::vector<FileOp>{FileOp::kSeek, FileOp::kRead, FileOp::kRead}));
  // A read past the end is no failure of the file.
  EXPECT_TRUE(file_.failure().ok());
  EXPECT_EQ(file_.Close().number(), 0);
}

// Each operation returns its own outcome; none of them is kept by the
// file (only writes and copies are).
TEST_F(ByteFileTest, EachOperationReturnsItsOwnOutcome) {
  file_system_.AddFile("AREA.DAT", "x");
  // Planned for the first close of AREA.DAT. The close tried while nothing is open does not use it
  // up, so it is still there for the last row.
  file_system_.FailCall(FileOp::kClose, "AREA.DAT", 1, EIO);
  uint8_t last_byte = 0;
  // The rows are one sequence on the same file, not independent cases: the seek and close that
  // give 103 must come before the open, and the read at the end needs the one-byte file to be used
  // up by the row before it.
  const struct Case {
    const char* what;
    // Wrapped in a function so that building the table runs nothing; the operation happens when
    // the loop reaches its row.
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
    // Holds even after the close that returned 162: its status is the only place where that error
    // is told.
    EXPECT_TRUE(file_.failure().ok()) << c.what;
  }
}

TEST_F(ByteFileTest, SeekBeyondTheEndSucceedsAndTheReadFindsNothing) {
  file_system_.AddFile("CONF.@@@", "abc");
  ASSERT_TRUE(file_.Open("CONF.@@@").ok());
  // A value the file does not contain, so that a byte stored by the failing read would show.
  uint8_t last_byte = 'k';
  // The offset is 548 * 5 + 484 = 3224, far past the three bytes of the file. The seek accepts it,
  // and only the read reports the end.
  EXPECT_EQ(file_.Seek(548 * 5 + 484).number(), 0);
  EXPECT_EQ(file_.ReadByte(&last_byte).number(), 100);
  EXPECT_EQ(last_byte, 'k');
}

TEST_F(ByteFileTest, BufferedReadsMatchTheFileAndSkipTheSystemInsideTheBuffer) {
  // Long enough for two full buffers, [0, 4096) and [4096, 8192), with bytes left over, so neither
  // fill below is cut short by the end of the file.
  const std::string bytes = Pattern(10000);
  file_system_.AddFile("CONF.@@@", bytes);
  ASSERT_TRUE(file_.Open("CONF.@@@").ok());
  file_system_.ClearCalls();
  uint8_t last_byte = 0;

  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());  // fills [0, 4096)
  EXPECT_EQ(Ops(), std::vector<FileOp>{FileOp::kRead});
  EXPECT_TRUE(file_.Seek(4000).ok());
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4000]));
  // The end of the buffer: still no system call.
  EXPECT_TRUE(file_.Seek(4096).ok());
  // After the first fill the system itself stands at 4096, so a seek to exactly there needs no
  // call. The single read is still all that was recorded.
  EXPECT_EQ(Ops().size(), 1u);

  // Fills [4096, 8192) from where the system is.
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4096]));
  EXPECT_EQ(Ops(), (std::vector<FileOp>{FileOp::kRead, FileOp::kRead}));

  // The buffer now holds [4096, 8192); the earlier one is gone, so offset 10 has to be fetched
  // again.
  EXPECT_TRUE(file_.Seek(10).ok());  // outside: the system seeks at once
  EXPECT_EQ(Ops().back(), FileOp::kSeek);
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[10]));
  EXPECT_EQ(Ops(), (std::vector<FileOp>{FileOp::kRead, FileOp::kRead,
                                        FileOp::kSeek, FileOp::kRead}));
}

// Bytes taken from the buffer are those the one-byte reads would give;
// bytes not all buffered are left to them.
TEST_F(ByteFileTest, TakeBufferedGivesOnlyWhatIsBuffered) {
  const std::string bytes = Pattern(5000);
  file_system_.AddFile("AREA.DAT", bytes);
  ASSERT_TRUE(file_.Open("AREA.DAT").ok());
  EXPECT_TRUE(file_.TakeBuffered(25).empty());  // nothing read yet
  uint8_t last_byte = 0;
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());  // fills [0, 4096)
  file_system_.ClearCalls();
  // The one-byte read has consumed offset 0, so the taken bytes start at offset 1.
  EXPECT_EQ(file_.TakeBuffered(25), bytes.substr(1, 25));
  EXPECT_TRUE(file_.Seek(4070).ok());
  // 4070 + 26 = 4096, so the last byte taken is the last one buffered.
  EXPECT_EQ(file_.TakeBuffered(26), bytes.substr(4070, 26));  // to the end
  EXPECT_TRUE(file_.Seek(4071).ok());
  // 4071 + 26 = 4097 passes the buffer's end by one. The answer is nothing at all rather than the
  // 25 bytes that are there, and the position does not move.
  EXPECT_TRUE(file_.TakeBuffered(26).empty());   // one byte beyond
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());  // still at 4071
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4071]));
  EXPECT_TRUE(Ops().empty());
}

TEST_F(ByteFileTest, FailingSeekIsReportedByTheSeek) {
  file_system_.AddFile("CONF.@@@", Pattern(10000));
  ASSERT_TRUE(file_.Open("CONF.@@@").ok());
  // Nothing has been read yet, so no buffer can satisfy the seek to 8000 and it must go to the
  // system, where this failure waits.
  file_system_.FailCall(FileOp::kSeek, "CONF.@@@", 1, EIO);
  EXPECT_EQ(file_.Seek(8000).number(), 162);
  EXPECT_TRUE(file_.failure().ok());
}

TEST_F(ByteFileTest, ReadBlockComesInChunksUpToTheEnd) {
  const std::string bytes = Pattern(25001);
  file_system_.AddFile("LIST.TXT", bytes);
  ASSERT_TRUE(file_.Open("LIST.TXT").ok());
  std::vector<size_t> counts;
  std::string copy;
  char buffer[10000];
  size_t count;
  do {
    // Unlike ReadByte, which gives 100 at the end, ReadBlock succeeds there with a count of 0. The
    // loop therefore stops on the count, not on the status.
    EXPECT_TRUE(file_.ReadBlock(buffer, sizeof buffer, &count).ok());
    counts.push_back(count);
    copy.append(buffer, count);
  } while (count != 0);
  // 25001 bytes make two full chunks of 10000, a short one of 5001 and then the empty one that
  // tells the end.
  EXPECT_EQ(counts, (std::vector<size_t>{10000, 10000, 5001, 0}));
  EXPECT_EQ(copy, bytes);
}

TEST_F(ByteFileTest, ReadBlockAfterByteReadsContinuesAtThePosition) {
  const std::string bytes = Pattern(20000);
  file_system_.AddFile("AREA.DAT", bytes);
  ASSERT_TRUE(file_.Open("AREA.DAT").ok());
  uint8_t last_byte = 0;
  // Leaves the file's position at 3 while the system, having filled the buffer, is already at
  // 4096. The block read next must follow the former.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  char buffer[10000];
  size_t count = 0;
  // The block spans the buffer's end: 4093 bytes from [3, 4096) and 5907 beyond it. Losing or
  // repeating the buffered part would shift the bytes compared below.
  ASSERT_TRUE(file_.ReadBlock(buffer, sizeof buffer, &count).ok());
  ASSERT_EQ(count, sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), bytes.substr(3, 10000));

  // Back into the buffer, then on past what the system has already read.
  EXPECT_TRUE(file_.Seek(100).ok());
  ASSERT_TRUE(file_.ReadBlock(buffer, sizeof buffer, &count).ok());
  ASSERT_EQ(count, sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), bytes.substr(100, 10000));
  // The end of the buffer, while the system is far beyond it.
  EXPECT_TRUE(file_.Seek(4096).ok());
  // In the buffering test the system stood at 4096 and the next fill could simply read on. Here
  // the block read has taken it past 10000, so reading from where it stands would give the wrong
  // byte.
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4096]));
  // A second byte shows that the position moves on correctly from the new place.
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  EXPECT_EQ(last_byte, static_cast<uint8_t>(bytes[4097]));
}

TEST_F(ByteFileTest, ReadFailureGivesCountZero) {
  file_system_.AddFile("LIST.TXT", Pattern(100));
  file_system_.FailCall(FileOp::kRead, "LIST.TXT", 1, EIO);
  ASSERT_TRUE(file_.Open("LIST.TXT").ok());
  char buffer[100];
  // Starts at a value that is neither 0 nor a possible full count, so the check below proves that
  // the failing read set it.
  size_t count = 7;
  EXPECT_EQ(file_.ReadBlock(buffer, sizeof buffer, &count).number(), 161);
  EXPECT_EQ(count, 0u);
  // A failed read is told by its status alone.
  EXPECT_EQ(file_.Close().number(), 0);
}

TEST_F(ByteFileTest, WritesFollowEachOther) {
  ASSERT_TRUE(file_.Create("master.lst").ok());
  size_t count = 0;
  EXPECT_TRUE(file_.WriteBlock("abc", 3, &count).ok());
  EXPECT_EQ(count, 3u);
  // Goes on at offset 3, where the first write ended; no seek is needed between them.
  EXPECT_TRUE(file_.WriteBlock("defg", 4, &count).ok());
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(file_.Close().number(), 0);
  EXPECT_EQ(file_system_.Contents("master.lst"), "abcdefg");
}

TEST_F(ByteFileTest, ShortWriteIsErrorAndStaysWithTheFileUntilItsClose) {
  // Twelve bytes of old text, none of which may be left after Create: the contents checked at the
  // end are new bytes only.
  file_system_.AddFile("master.lst", "old contents");
  ASSERT_TRUE(file_.Create("master.lst").ok());
  file_system_.LimitFileSize("master.lst", 5);
  size_t count = 0;
  EXPECT_TRUE(file_.WriteBlock("abc", 3, &count).ok());
  EXPECT_EQ(count, 3u);
  // With three of the five allowed bytes used, two of these four fit. The status is 101, and the
  // count still tells how many were written.
  EXPECT_EQ(file_.WriteBlock("defg", 4, &count).number(), 101);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(file_.failure().number(), 101);
  // Later successes do not clear it; the close reports it, and a file
  // opened again starts without it.
  EXPECT_TRUE(file_.WriteBlock("", 0, &count).ok());
  EXPECT_EQ(file_.failure().number(), 101);
  // The close gives back the kept write error, and giving it back also clears it, as the next line
  // checks.
  EXPECT_EQ(file_.Close().number(), 101);
  EXPECT_TRUE(file_.failure().ok());
  EXPECT_EQ(file_system_.Contents("master.lst"), "abcde");
  ASSERT_TRUE(file_.Open("master.lst").ok());
  EXPECT_EQ(file_.Close().number(), 0);
}

TEST_F(ByteFileTest, WriteFailureGivesCountZero) {
  ASSERT_TRUE(file_.Create("master.lst").ok());
  file_system_.FailCall(FileOp::kWrite, "master.lst", 1, EIO);
  size_t count = 7;
  // An outright write error gives 160 and a count of 0, in contrast to the 101 and partial count
  // of a short write. Both are kept by the file.
  EXPECT_EQ(file_.WriteBlock("abc", 3, &count).number(), 160);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file_.failure().number(), 160);
}

TEST_F(ByteFileTest, ZeroByteWriteTouchesNothing) {
  ASSERT_TRUE(file_.Create("master.lst").ok());
  // Drops the calls made by Create, so that an empty record afterwards speaks for the write alone.
  file_system_.ClearCalls();
  size_t count = 7;
  EXPECT_TRUE(file_.WriteBlock("abc", 0, &count).ok());
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(file_system_.calls().empty());
}

TEST_F(ByteFileTest, EveryOperationOnAClosedFileIs103) {
  // The functions take the file as an argument and leave a closed file closed, so the same list
  // can run before the first open and again after a close.
  const std::function<FileStatus(ByteFile&)> operations[] = {
      [](ByteFile& file) { return file.Seek(0); },
      [](ByteFile& file) {
        uint8_t last_byte = 0;
        return file.ReadByte(&last_byte);
      },
      [](ByteFile& file) {
        char buffer[10];
        // Must be overwritten with 0: a caller that looks only at the count must not see a stale
        // value when the file is not open.
        size_t count = 7;
        FileStatus status = file.ReadBlock(buffer, sizeof buffer, &count);
        EXPECT_EQ(count, 0u);
        return status;
      },
      [](ByteFile& file) {
        size_t count = 7;
        FileStatus status = file.WriteBlock("abc", 3, &count);
        EXPECT_EQ(count, 0u);
        return status;
      },
      [](ByteFile& file) { return file.Close(); },
  };
  file_system_.AddFile("AREA.DAT", "abc");
  for (size_t i = 0; i < std::size(operations); ++i) {
    // Never opened.
    EXPECT_EQ(operations[i](file_).number(), 103) << "operation " << i;
  }
  ASSERT_TRUE(file_.Open("AREA.DAT").ok());
  ASSERT_TRUE(file_.Close().ok());
  for (size_t i = 0; i < std::size(operations); ++i) {
    // Closed again.
    EXPECT_EQ(operations[i](file_).number(), 103) << "operation " << i;
  }
}

TEST_F(ByteFileTest, OpenAsksForReadingOnly) {
  file_system_.AddFile("AREA.DAT", "abc");
  // An open that also asked for write access would be refused on this file or would need a second
  // try. The single recorded open rules out both.
  file_system_.SetReadOnly("AREA.DAT");
  EXPECT_EQ(file_.Open("AREA.DAT").number(), 0);
  EXPECT_EQ(Ops(), std::vector<FileOp>{FileOp::kOpen});
}

TEST_F(ByteFileTest, FailedOpenLeavesTheFileClosed) {
  EXPECT_EQ(file_.Open("MISSING.DAT").number(), 2);
  EXPECT_FALSE(file_.is_open());
}

TEST_F(ByteFileTest, EmptyNameFailsWithoutAskingTheSystem) {
  // The second name begins with a zero byte. The explicit length of 9 keeps it and the eight
  // characters after it; without the length the string would end at that byte and merely repeat
  // the first case.
  for (std::string name : {std::string(), std::string("\0LIST.TXT", 9)}) {
    EXPECT_EQ(file_.Open(name).number(), 2);
    EXPECT_EQ(file_.Create(name).number(), 2);
    const HostOpen opened = file_.OpenHost(name);
    EXPECT_EQ(opened.status.number(), 2);
    EXPECT_EQ(opened.linux_path, "");
    EXPECT_FALSE(file_.is_open());
  }
  // Covers both names and all three ways to open, since nothing earlier in this test calls the
  // system.
  EXPECT_TRUE(file_system_.calls().empty());
}

TEST_F(ByteFileTest, ReopenClosesTheOldFileAndStartsAtZero) {
  file_system_.AddFile("ONE.DAT", "one");
  file_system_.AddFile("TWO.DAT", "two");
  uint8_t last_byte = 0;
  ASSERT_TRUE(file_.Open("ONE.DAT").ok());
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  ASSERT_TRUE(file_.Open("TWO.DAT").ok());
  // One handle, not two: opening the second file released the first.
  EXPECT_EQ(file_system_.OpenHandleCount(), 1);
  EXPECT_TRUE(file_.ReadByte(&last_byte).ok());
  // Tells the possible mistakes apart: a buffer kept from ONE.DAT would give 'n', and a position
  // kept at 1 would give 'w'.
  EXPECT_EQ(last_byte, 't');
}

TEST_F(ByteFileTest, FailingCloseStillCloses) {
  file_system_.AddFile("AREA.DAT", "abc");
  ASSERT_TRUE(file_.Open("AREA.DAT").ok());
  file_system_.FailCall(FileOp::kClose, "AREA.DAT", 1, EIO);
  EXPECT_EQ(file_.Close().number(), 162);
  EXPECT_FALSE(file_.is_open());
  // The handle is gone in spite of the error, so there is nothing left to close a second time.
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
  // The end needs both conditions. Asking for 100 and moving 10 of 10 is short and at the open
  // size, so it ends at once. Asking for exactly 10 is not short, so another copy must return 0.
  // With a limit of 4 the copies are 4, 4 and 2, and only the third reaches 10. A file grown to 15
  // passes the recorded size, so it too needs a copy of 0.
  const Case cases[] = {
      {"short copy to the size", 10, 100, 0, 0, true, "10 end"},
      {"copy of all it asked, to the size", 10, 10, 0, 0, true, "10 0"},
      {"short copies before the size", 10, 100, 4, 0, true, "4 4 2 end"},
      {"grown after the open", 10, 100, 0, 5, true, "15 0"},
      {"empty, told by a read", 0, 100, 0, 0, true, "0"},
      {"read and written", 10, 100, 0, 0, false, "10 0"},
  };
  for (const Case& c : cases) {
    FakeFileSystem file_system;
    FileLayer layer(&file_system);
    file_system.AddFile("LIST.TXT", Pattern(c.size));
    if (c.system_copies) file_system.AllowCopyRange();
    if (c.copy_limit != 0) file_system.LimitCopySize(c.copy_limit);
    ByteFile source(&layer);
    ByteFile target(&layer);
    const HostOpen opened = source.OpenHost("LIST.TXT");
    ASSERT_TRUE(opened.status) << c.what;
    EXPECT_EQ(opened.size_at_open, c.size) << c.what;
    ASSERT_TRUE(target.Create("master.lst")) << c.what;
    // Must come after the open, which has already recorded the size: size_at_open stays 10 while
    // the file now holds 15 bytes.
    if (c.grown != 0) file_system.AppendToFile("LIST.TXT", Pattern(c.grown));
    EXPECT_FALSE(source.copied_to_size_at_open()) << c.what;
    std::string steps;
    char buffer[64];
    // The bound only keeps a wrong end test from looping forever; the longest row needs three
    // copies.
    for (int i = 0; i < 8; ++i) {
      size_t read = 0;
      size_t written = 0;
      EXPECT_TRUE(target
                      .CopyBlockFrom(&source, buffer, sizeof(buffer),
                                     c.system_size, &read, &written)
                      .ok())
          << c.what;
      EXPECT_EQ(written, read) << c.what;
      if (!steps.empty()) steps += ' ';
      steps += std::to_string(read);
      if (source.copied_to_size_at_open()) steps += " end";
      // The two ways to learn of the end: a copy that moved nothing, or the flag, which saves that
      // last copy.
      if (read == 0 || source.copied_to_size_at_open()) break;
    }
    EXPECT_EQ(steps, c.steps) << c.what;
    EXPECT_EQ(file_system.Contents("master.lst"),
              file_system.Contents("LIST.TXT"))
        << c.what;
    // An open starts again.
    ASSERT_TRUE(source.OpenHost("LIST.TXT").status) << c.what;
    // The flag belongs to one open and must not carry over, or a copy of the reopened file would
    // stop before its first byte.
    EXPECT_FALSE(source.copied_to_size_at_open()) << c.what;
  }
}

// A copy that fails stays with both files: the close of either reports it,
// after a close that succeeds.
TEST(ByteFileCopyTest, AFailedCopyStaysWithBothFiles) {
  struct Case {
    const char* what;
    FileOp op;
    const char* path;
    int error;
    bool system_copies;
    int number;
  };
  // The numbers match those of plain reads and writes: 161 for the read, 160 for the write, and
  // 101 for a full disk, as for a short write. In the last row the system's own copy fails, yet
  // the block still succeeds with 0 and neither file keeps an error.
  const Case cases[] = {
      {"the read fails", FileOp::kRead, "LIST.TXT", EIO, false, 161},
      {"the write fails", FileOp::kWrite, "master.lst", EIO, false, 160},
      {"the disk is full", FileOp::kWrite, "master.lst", ENOSPC, false, 101},
      {"the system's copy fails: no failure", FileOp::kCopy, "LIST.TXT", EIO,
       true, 0},
  };
  for (const Case& c : cases) {
    FakeFileSystem file_system;
    FileLayer layer(&file_system);
    file_system.AddFile("LIST.TXT", Pattern(10));
    if (c.system_copies) file_system.AllowCopyRange();
    file_system.FailCall(c.op, c.path, 1, c.error);
    ByteFile source(&layer);
    ByteFile target(&layer);
    ASSERT_TRUE(source.OpenHost("LIST.TXT").status) << c.what;
    ASSERT_TRUE(target.Create("master.lst")) << c.what;
    char buffer[64];
    size_t read = 0;
    size_t written = 0;
    EXPECT_EQ(target
                  .CopyBlockFrom(&source, buffer, sizeof(buffer), 100, &read,
                                 &written)
                  .number(),
              c.number)
        << c.what;
    // The source carries the number even when it was the target's write that failed, and the
    // target does so when the source's read failed.
    EXPECT_EQ(source.failure().number(), c.number) << c.what;
    EXPECT_EQ(target.failure().number(), c.number) << c.what;
    EXPECT_EQ(source.Close().number(), c.number) << c.what;
    // Closing the source first does not clear the target's record: each file keeps and reports its
    // own.
    EXPECT_EQ(target.Close().number(), c.number) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
