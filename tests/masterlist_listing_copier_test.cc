#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fileio/run_time_error.h"
#include "masterlist/listing_copier.h"
#include "masterlist/master_list_places.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

// Bytes that a text-minded copy would spoil: every byte value, NUL and
// Ctrl-Z included, no line ends in a regular place, and an ESC as the last
// byte of the first chunk.
std::string AwkwardBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  if (size >= kCopyChunkSize) bytes[kCopyChunkSize - 1] = 27;
  return bytes;
}

// A run with master.lst open, as stage 1 has it, holding `earlier`.
struct CopierRun : FakeRun {
  explicit CopierRun(const std::string& earlier = "") {
    EXPECT_TRUE(run.master_list.Create(kMasterListName).ok());
    size_t count = 0;
    EXPECT_TRUE(
        run.master_list.WriteBlock(earlier.data(), earlier.size(), &count)
            .ok());
  }
  std::string MasterList() const { return Contents(kMasterListName); }
  // The area's line as the walk leaves it open, then the copier's ending.
  std::string AreaLine(std::string_view listing) {
    console.WriteText("area - ");
    Append(listing);
    console.Finish();
    std::vector<std::string> rows = LogRows();
    return rows.empty() ? "" : rows.back();
  }
  // The listing `name` of area record `area_index` appended as the walk
  // appends it.
  void Append(std::string_view name, uint64_t area_index = 0) {
    ByteFile listing(&files);
    const HostOpen opened = listing.OpenHost(name);
    AppendListing(run.master_list, listing, opened.status, console,
                  run.listings, name, area_index);
  }
  int MasterListWrites() const { return Calls(FileOp::kWrite); }
  int Calls(FileOp op) const {
    int count = 0;
    for (const FakeFileCall& call : file_system.calls()) {
      if (call.op == op) ++count;
    }
    return count;
  }
};

TEST(ListingCopierTest, AppendsTheListingByteForByte) {
  for (size_t size : {0u, 1u, 9999u, 10000u, 10001u, 25001u}) {
    CopierRun fake("before|");
    const std::string listing = AwkwardBytes(size);
    fake.file_system.AddFile("/home/LIST.TXT", listing);
    fake.file_system.ClearCalls();
    EXPECT_EQ(fake.AreaLine("LIST.TXT"), "area -  done.") << size;
    EXPECT_EQ(fake.MasterList(), "before|" + listing) << size;
    // One write per chunk of 10,000 bytes.
    EXPECT_EQ(fake.MasterListWrites(),
              static_cast<int>((size + kCopyChunkSize - 1) / kCopyChunkSize))
        << size;
    EXPECT_EQ(fake.file_system.OpenHandleCount(), 1) << size;
    EXPECT_TRUE(fake.run.master_list.failure().ok()) << size;
  }
}

TEST(ListingCopierTest, NameIsTheFieldUpToItsFirstNul) {
  const std::string full_field(30, 'F');
  CopierRun fake;
  fake.file_system.AddFile("/home/LIST.TXT", "short name|");
  fake.file_system.AddFile("/home/" + full_field, "whole field|");
  fake.file_system.AddFile("/home/LIST", "wrong");
  fake.Append(Field("LIST.TXT", 30));
  fake.Append(full_field);
  fake.Append(std::string("LIST.TXT\0.BAK", 13));
  EXPECT_EQ(fake.MasterList(), "short name|whole field|short name|");
}

TEST(ListingCopierTest, ListingThatCannotBeOpenedShowsError) {
  for (const std::string& name :
       {std::string("MISSING.TXT"), std::string(30, '\0'),
        std::string("/home")}) {
    CopierRun fake("kept");
    EXPECT_EQ(fake.AreaLine(name), "area - ERROR!");
    EXPECT_EQ(fake.MasterList(), "kept");
    EXPECT_TRUE(fake.run.master_list.failure().ok());
  }
}

TEST(ListingCopierTest, ReadOnlyListingIsCopied) {
  CopierRun fake;
  fake.file_system.AddFile("/home/RO.TXT", "read only");
  fake.file_system.SetReadOnly("/home/RO.TXT");
  EXPECT_EQ(fake.AreaLine("RO.TXT"), "area -  done.");
  EXPECT_EQ(fake.MasterList(), "read only");
}

TEST(ListingCopierTest, FailuresEndTheRunAtTheCloseWithoutDone) {
  struct Case {
    const char* what;
    size_t disk_room;  // bytes master.lst can hold; 0 for no limit
    int failed_read;   // the listing read that fails with EIO; 0 for none
    size_t kept;       // bytes of the listing in master.lst afterwards
    int number;
  };
  const Case cases[] = {
      {.what = "full disk in the second chunk",
       .disk_room = 15000,
       .failed_read = 0,
       .kept = 15000,
       .number = 101},
      {.what = "full disk at once",
       .disk_room = 1,
       .failed_read = 0,
       .kept = 1,
       .number = 101},
      {.what = "read error in the second chunk",
       .disk_room = 0,
       .failed_read = 2,
       .kept = 10000,
       .number = 161},
      {.what = "read error at once",
       .disk_room = 0,
       .failed_read = 1,
       .kept = 0,
       .number = 161},
  };
  for (const Case& c : cases) {
    CopierRun fake;
    const std::string listing = AwkwardBytes(25001);
    fake.file_system.AddFile("/home/LIST.TXT", listing);
    if (c.disk_room != 0) {
      fake.file_system.LimitFileSize("/home/master.lst", c.disk_room);
    }
    if (c.failed_read != 0) {
      fake.file_system.FailCall(FileOp::kRead, "/home/LIST.TXT", c.failed_read,
                                EIO);
    }
    fake.console.WriteText("area - ");
    try {
      fake.Append("LIST.TXT");
      ADD_FAILURE() << c.what << ": no report";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, c.number) << c.what;
      EXPECT_EQ(error.place.segment, kPlaceCopyListing.segment) << c.what;
      EXPECT_EQ(error.place.offset, kPlaceCopyListing.offset) << c.what;
    }
    fake.console.Finish();
    EXPECT_EQ(fake.LogRows(), std::vector<std::string>{"area -"}) << c.what;
    EXPECT_EQ(fake.MasterList(), listing.substr(0, c.kept)) << c.what;
  }
}

// Where the system copies a listing itself, every outcome is the one that
// reading and writing it gives; where it cannot, the rest is read and
// written after all. The system here moves at most a chunk per call, so
// that each failure falls on the same bytes both ways.
TEST(ListingCopierTest, ChunksCopiedByTheSystemGiveTheSameOutcomes) {
  struct Case {
    const char* what;
    size_t size;
    size_t disk_room;  // 0 for no limit
    int failed_copy;   // the system copy that fails, 0 for none ...
    int copy_error;    // ... with this error
    bool read_fails;   // and the read after it fails with EIO too
  };
  const Case cases[] = {
      {.what = "empty listing",
       .size = 0,
       .disk_room = 0,
       .failed_copy = 0,
       .copy_error = 0,
       .read_fails = false},
      {.what = "one byte",
       .size = 1,
       .disk_room = 0,
       .failed_copy = 0,
       .copy_error = 0,
       .read_fails = false},
      {.what = "one whole chunk",
       .size = 10000,
       .disk_room = 0,
       .failed_copy = 0,
       .copy_error = 0,
       .read_fails = false},
      {.what = "two chunks and a bit",
       .size = 25001,
       .disk_room = 0,
       .failed_copy = 0,
       .copy_error = 0,
       .read_fails = false},
      {.what = "full disk in the second chunk",
       .size = 25001,
       .disk_room = 15000,
       .failed_copy = 0,
       .copy_error = 0,
       .read_fails = false},
      {.what = "full disk at once",
       .size = 25001,
       .disk_room = 1,
       .failed_copy = 0,
       .copy_error = 0,
       .read_fails = false},
      {.what = "copy refused in the second chunk",
       .size = 25001,
       .disk_room = 0,
       .failed_copy = 2,
       .copy_error = EXDEV,
       .read_fails = false},
      {.what = "read error in the second chunk",
       .size = 25001,
       .disk_room = 0,
       .failed_copy = 2,
       .copy_error = EIO,
       .read_fails = true},
  };
  struct Outcome {
    std::vector<std::string> rows;
    std::string master_list;
    int error = 0;
    int copies = 0;
    int writes = 0;
    bool operator==(const Outcome&) const = default;
  };
  auto run = [](const Case& c, bool system_copy) {
    CopierRun fake("before|");
    fake.file_system.AddFile("/home/LIST.TXT", AwkwardBytes(c.size));
    if (c.disk_room != 0) {
      fake.file_system.LimitFileSize("/home/master.lst", 7 + c.disk_room);
    }
    if (system_copy) {
      fake.file_system.AllowCopyRange();
      fake.file_system.LimitCopySize(kCopyChunkSize);
      if (c.failed_copy != 0) {
        fake.file_system.FailCall(FileOp::kCopy, "/home/LIST.TXT",
                                  c.failed_copy, c.copy_error);
      }
      if (c.read_fails) {
        fake.file_system.FailCall(FileOp::kRead, "/home/LIST.TXT", 1, EIO);
      }
    } else if (c.read_fails) {
      fake.file_system.FailCall(FileOp::kRead, "/home/LIST.TXT", c.failed_copy,
                                EIO);
    }
    fake.file_system.ClearCalls();
    Outcome outcome;
    fake.console.WriteText("area - ");
    try {
      fake.Append("LIST.TXT");
    } catch (const RunTimeError& error) {
      outcome.error = error.number;
    }
    fake.console.Finish();
    outcome.rows = fake.LogRows();
    outcome.master_list = fake.MasterList();
    outcome.copies = fake.Calls(FileOp::kCopy);
    outcome.writes = fake.MasterListWrites();
    return outcome;
  };
  for (const Case& c : cases) {
    Outcome read_and_write = run(c, false);
    Outcome copied = run(c, true);
    EXPECT_EQ(copied.rows, read_and_write.rows) << c.what;
    EXPECT_EQ(copied.master_list, read_and_write.master_list) << c.what;
    EXPECT_EQ(copied.error, read_and_write.error) << c.what;
    EXPECT_EQ(read_and_write.copies, 0) << c.what;
    EXPECT_GT(copied.copies, 0) << c.what;
  }
  // A copy that moves fewer bytes than asked goes on until it reaches the
  // size the listing had at its open, and nothing passes through the
  // buffer.
  Outcome copied = run(cases[3], true);
  EXPECT_EQ(copied.copies, 3);
  EXPECT_EQ(copied.writes, 0);
  EXPECT_EQ(copied.error, 0);
}

// The system is asked for far more than a chunk at a time: a listing of
// megabytes takes one copy, and none more finds its end.
TEST(ListingCopierTest, SystemCopiesInLargeRequests) {
  struct Case {
    size_t size;
    int copies;
  };
  const Case cases[] = {
      {0, 1},
      {25001, 1},
      {2500001, 1},
  };
  for (const Case& c : cases) {
    CopierRun fake("before|");
    const std::string listing = AwkwardBytes(c.size);
    fake.file_system.AddFile("/home/LIST.TXT", listing);
    fake.file_system.AllowCopyRange();
    fake.file_system.ClearCalls();
    EXPECT_EQ(fake.AreaLine("LIST.TXT"), "area -  done.") << c.size;
    EXPECT_EQ(fake.MasterList(), "before|" + listing) << c.size;
    EXPECT_EQ(fake.Calls(FileOp::kCopy), c.copies) << c.size;
    // An empty listing is told by a read: some files that the system cannot
    // copy from report themselves empty.
    EXPECT_EQ(fake.Calls(FileOp::kRead), c.size == 0 ? 1 : 0) << c.size;
    EXPECT_EQ(fake.MasterListWrites(), 0) << c.size;
  }
}

// A listing that grows while it is copied is followed to its end: a copy
// past the size it had at its open goes on until a copy moves nothing.
TEST(ListingCopierTest, AListingThatGrowsIsCopiedToItsNewEnd) {
  struct Case {
    const char* what;
    size_t copy_limit;  // 0 for none
    int growing_copy;   // the copy before which the listing grows
    size_t growth;
    int copies;
  };
  const Case cases[] = {
      {"grown before the first copy", 0, 1, 100, 2},
      {"grown by a whole copy's worth before the last one", 10000, 3, 10000, 5},
  };
  for (const Case& c : cases) {
    CopierRun fake("before|");
    const std::string listing = AwkwardBytes(25001);
    const std::string more(c.growth, 'g');
    fake.file_system.AddFile("/home/LIST.TXT", listing);
    fake.file_system.AllowCopyRange();
    if (c.copy_limit != 0) fake.file_system.LimitCopySize(c.copy_limit);
    int copies = 0;
    fake.file_system.SetCallObserver([&](const FakeFileCall& call) {
      if (call.op == FileOp::kCopy && ++copies == c.growing_copy) {
        fake.file_system.AppendToFile("/home/LIST.TXT", more);
      }
    });
    fake.file_system.ClearCalls();
    EXPECT_EQ(fake.AreaLine("LIST.TXT"), "area -  done.") << c.what;
    EXPECT_EQ(fake.MasterList(), "before|" + listing + more) << c.what;
    EXPECT_EQ(fake.Calls(FileOp::kCopy), c.copies) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
