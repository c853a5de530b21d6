/*
 * Checks how a failed file operation becomes a run-time error and how that error is put into
 * words. CheckIo takes the status of an operation and the place it belongs to, and throws a
 * RunTimeError when the status is a failure. The first two tests cover the short report and the
 * longer sentence made from such an error; the rest drive CheckIo, mostly with the status of
 * closing a file, where an earlier failed write can still come out.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "config/config_places.h"
#include "fakes/fake_file_system.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/run_time_error.h"
#include "host/host_places.h"
#include "masterlist/master_list_places.h"
#include "run/run_places.h"

namespace oqlst {
namespace {

struct ReportCase {
  int number;
  Place place;
  const char* report;
};

TEST(RunTimeErrorTest, ReportFormat) {
  // The error number is padded to three digits but never cut, so 65535 keeps all five. Segment and
  // offset are four upper-case hex digits each.
  const ReportCase cases[] = {
      {2, {0x0001, 0x0010}, "Runtime error 002 at 0001:0010.\r\n"},
      {103, {0x0001, 0x00AB}, "Runtime error 103 at 0001:00AB.\r\n"},
      {5, {0xBEEF, 0x00FF}, "Runtime error 005 at BEEF:00FF.\r\n"},
      {65535, {0xFFFF, 0x0000}, "Runtime error 65535 at FFFF:0000.\r\n"},
  };
  for (const ReportCase& test_case : cases) {
    char buffer[kReportSize];
    // The text is taken by the returned length, so the check does not depend on a NUL after it.
    size_t length =
        FormatRunTimeErrorReport(test_case.number, test_case.place, buffer);
    EXPECT_EQ(std::string(buffer, length), test_case.report);
  }
}

TEST(RunTimeErrorTest, WordsNameTheSubjectThePathAndTheNote) {
  struct Case {
    RunTimeError error;
    std::string words;
  };
  // 4095 bytes in all, which with the closing NUL makes up the 4096 of Linux's PATH_MAX.
  const std::string long_path = "/" + std::string(4094, 'd');
  const Case cases[] = {
      {{161, kPlaceReadSelectionLine, 4},
       "OQLST: reading line 4 of MASTER.DAT failed: read fault (error 161)\n"},
      {{3, kPlaceChangeToHome, -1, "/srv/bbs/listmaker", "a rule"},
       "OQLST: changing to the home directory /srv/bbs/listmaker failed: path "
       "not found (error 3); a rule\n"},
      {{3, kPlaceChangeToHome, -1, {}, "no path"},
       "OQLST: changing to the home directory failed: path not found (error "
       "3); no path\n"},
      {{2, Place{0x0009, 0x0009}},
       "OQLST: a file operation failed: no such "
       "file (error 2)\n"},
      // A path as long as Linux allows is named whole.
      {{3, kPlaceChangeToHome, -1, long_path, "a rule"},
       "OQLST: changing to the home directory " + long_path +
           " failed: path not found (error 3); a rule\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTimeErrorWords(c.error), c.words);
  }
}

TEST(RunTimeErrorTest, CheckIoPassesASuccess) {
  EXPECT_NO_THROW(CheckIo(FileStatus(), kPlaceCopyListing));
}

TEST(RunTimeErrorTest, CheckedCloseOfAFileNeverOpened) {
  FakeFileSystem file_system;
  FileLayer layer(&file_system);
  ByteFile file(&layer);
  try {
    CheckIo(file.Close(), kPlaceCloseAreaFile);
    FAIL() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 103);
    EXPECT_EQ(error.place.segment, kPlaceCloseAreaFile.segment);
    EXPECT_EQ(error.place.offset, kPlaceCloseAreaFile.offset);
  }
}

// The checked close of a file reports its own failure, or after a close
// that succeeded a write that failed before it.
TEST(RunTimeErrorTest, CheckedCloseReportsItOrAFailedWriteBeforeIt) {
  struct Case {
    const char* what;
    bool write_fails;
    bool close_fails;
    int reported;  // 0: no report
  };
  // When both fail, the close's own 162 is reported and the write's 160 is not.
  const Case cases[] = {
      {"nothing failed", false, false, 0},
      {"the close failed", false, true, 162},
      {"a write failed, then the close succeeded", true, false, 160},
      {"a write failed, then the close failed", true, true, 162},
  };
  for (const Case& c : cases) {
    FakeFileSystem file_system;
    if (c.write_fails) {
      // The failure is set for the full path although the file is created as master.lst, because
      // the fake's current directory starts as /home.
      file_system.FailCall(FileOp::kWrite, "/home/master.lst", 1, EIO);
    }
    if (c.close_fails) {
      file_system.FailCall(FileOp::kClose, "/home/master.lst", 1, EIO);
    }
    FileLayer layer(&file_system);
    ByteFile file(&layer);
    ASSERT_TRUE(file.Create("master.lst").ok()) << c.what;
    size_t count = 0;
    // The write tells its failure at once, and this does not use it up: the close below still has
    // to report it.
    EXPECT_EQ(file.WriteBlock("list", 4, &count).ok(), !c.write_fails)
        << c.what;
    // Stays 0 when CheckIo does not throw, which matches the cases that expect no report.
    int reported = 0;
    try {
      CheckIo(file.Close(), kPlaceCopyListing, 4);
    } catch (const RunTimeError& error) {
      reported = error.number;
      EXPECT_EQ(error.place.offset, kPlaceCopyListing.offset) << c.what;
      // The subject given to CheckIo has to arrive in the error unchanged, since the wording of
      // the message is built from it.
      EXPECT_EQ(error.subject, 4) << c.what;
    }
    EXPECT_EQ(reported, c.reported) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
