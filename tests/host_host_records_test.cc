/*
 * Runs the readers of the host's configuration, conference and area files against a fake file
 * system, and checks the fields returned, the cells drawn and the way a failure ends the run. A
 * fixture builds the binary records and copies them into the fake home; HostRun then opens, seeks,
 * reads and shows them in the walk's order. Conference reads go through a check that throws
 * RunTimeError, while a short area record only comes back as a FieldRead that is not whole. A host
 * configuration or area file that cannot be opened ends in RunEnd, with its message left in the
 * log rows. Each case gets its own HostRun, so no screen, log or open file carries over.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fileio/run_time_error.h"
#include "host/host_places.h"
#include "host/host_records.h"
#include "runstate/fatal_exit.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

// The character codes of `count` cells of screen row `row` from column 1.
std::string Cells(const Console& console, int row, int count) {
  // NUL codes stay in the string, so a comparison covers the full `count` cells and not just the
  // text before the first NUL.
  std::string codes;
  for (int column = 1; column <= count; ++column) {
    codes += static_cast<char>(console.screen().At(column, row).code);
  }
  return codes;
}

// A run state on fakes whose host readers are called as the walk calls
// them: the fields read are shown as the walk shows them.
struct HostRun : FakeRun {
  // Built anew for each check, so that it carries the path OpenConference stored last.
  ConferenceSource Conference() {
    return ConferenceSource{files, run.conference_file,
                            run.conference_file_path, run.home_directory};
  }
  // Must come before the conference reads below: it opens the file they use and keeps the path
  // that Conference() hands to the check.
  void OpenConference(std::string_view name) {
    run.conference_file_path = OpenConferenceFile(run.conference_file, files,
                                                  run.home_directory, name);
  }
  // The seek to record `index`'s name, checked.
  void SeekName(uint64_t index) {
    CheckConferenceRead(Conference(),
                        SeekConferenceName(run.conference_file, index),
                        kPlaceSeekConferenceName, index);
  }
  // Each byte read shown, then the read checked.
  void ShowConferenceName(uint64_t index) {
    // The reader takes no index and reads from the file's current position, so SeekName(index) has
    // to come first; `index` here serves only the check. Showing the bytes before checking leaves
    // a partial name on the screen even when the check throws.
    FieldRead name = ReadConferenceName(run.conference_file);
    for (char byte : name.bytes.view()) {
      console.WriteByte(static_cast<uint8_t>(byte));
    }
    CheckConferenceRead(Conference(), name.status, name.place, index);
  }
  // The area file's path of record `index`, checked.
  ShortText AreaFilePath(uint64_t index) {
    // Unlike the name, the path is found from `index` itself, so no SeekName is needed before
    // this.
    FieldRead path = ReadAreaFilePath(run.conference_file, index);
    CheckConferenceRead(Conference(), path.status, path.place, index);
    EXPECT_TRUE(path.whole);
    return path.bytes;
  }
  // Gives 0 when the file opened, otherwise the error number that AreaFileNotOpened puts into
  // words.
  int OpenAreaFile(std::string_view path) {
    return run.area_file.OpenHost(path).status.number();
  }
  // The bytes read shown; what was read.
  FieldRead ShowAreaName(uint64_t index) {
    // Nothing is checked here: a cut-short name is shown as far as it goes, and the caller looks
    // at `whole` and `status`.
    FieldRead name = ReadAreaName(run.area_file, index);
    console.WriteText(name.bytes.view());
    return name;
  }
  // An area file that cannot be opened ends the run as the walk ends it.
  void OpenAreaFileOf(uint64_t conference_index,
                      std::string_view conference_name, std::string_view path) {
    // FatalExit leaves by throwing RunEnd, so a return from this method means the area file is
    // open.
    if (int error = OpenAreaFile(path); error != 0) {
      FatalExit(console, kAreaFileNotFound,
                AreaFileNotOpened(files, conference_index, conference_name,
                                  path, error),
                /*pause=*/false);
    }
  }
};

TEST(LocateConferenceFileTest, LineThirtyOneNamesTheConferenceFile) {
  struct Case {
    const char* what;
    std::string host_config;
    std::string conference_file;
  };
  std::string thirty_lines;
  for (int line = 1; line <= 30; ++line) thirty_lines += "x\r\n";
  const Case cases[] = {
      {"CR LF", thirty_lines + "/bbs/CONFS\r\nlater\r\n", "/bbs/CONFS.@@@"},
      {"bare LF", std::string(30, '\n') + "CONFS", "CONFS.@@@"},
      {"blanks ending the line dropped",
       thirty_lines + "C:\\BBS\\CONFS" + std::string(20, ' ') + "\r\n",
       "C:\\BBS\\CONFS.@@@"},
      {"short file", "only\r\nthree\r\nlines\r\n", ".@@@"},
  };
  for (const Case& c : cases) {
    HostRun fake;
    fake.file_system.AddFile("/home/HOST.CFG", c.host_config);
    EXPECT_EQ(LocateConferenceFile(fake.run.text, fake.files, fake.console,
                                   fake.run.home_directory, "HOST.CFG")
                  .view(),
              c.conference_file)
        << c.what;
    EXPECT_EQ(fake.file_system.OpenHandleCount(), 0) << c.what;
  }
}

// The reader itself ends nothing: a failed read is told with its line, and
// the file is left closed.
TEST(LocateConferenceFileTest, ReaderTellsTheLineWhoseReadFailed) {
  for (int nth : {1, 2}) {
    HostRun fake;
    fake.file_system.AddFile("/home/HOST.CFG",
                             std::string(30, '\n') + "CONFS\n");
    fake.file_system.FailCall(FileOp::kRead, "/home/HOST.CFG", nth, EIO);
    const HostConfigRead read = ReadHostConfig(fake.run.text, "HOST.CFG");
    EXPECT_TRUE(read.opened.status.ok());
    EXPECT_EQ(read.opened.linux_path, "HOST.CFG");
    if (nth == 1) {
      EXPECT_EQ(read.read.number(), 161);
      EXPECT_EQ(read.failed_line, 1);
      // After a failed read the name stays empty, without even the suffix that a merely short file
      // gets.
      EXPECT_EQ(read.conference_file.view(), "");
    } else {
      // One read holds the whole file; the second finds its end.
      EXPECT_TRUE(read.read.ok());
      EXPECT_EQ(read.conference_file.view(), "CONFS.@@@");
    }
    EXPECT_FALSE(fake.run.text.is_open());
    EXPECT_EQ(fake.file_system.OpenHandleCount(), 0);
  }
}

// The third line of MASTER.CFG is taken as the host configuration's path; each way it can fail to
// open has its own detail under the same message. A line that begins with NUL counts as empty,
// whatever follows, and the explicit length 9 keeps that NUL and the eight characters after it in
// the string.
TEST(LocateConferenceFileTest, UnopenableHostConfigEndsTheRun) {
  struct Case {
    std::string line3;
    const char* detail;
  };
  const Case cases[] = {
      {"MISSING.CFG", "  line 3 of MASTER.CFG: MISSING.CFG: no such file"},
      {"/srv/none/HOST.CFG",
       "  line 3 of MASTER.CFG: /srv/none/HOST.CFG: path not found"},
      {"/home", "  line 3 of MASTER.CFG: /home: permission denied"},
      {"", "  line 3 of MASTER.CFG is empty"},
      {std::string("\0HOST.CFG", 9), "  line 3 of MASTER.CFG is empty"},
  };
  for (const Case& c : cases) {
    HostRun fake;
    try {
      LocateConferenceFile(fake.run.text, fake.files, fake.console,
                           fake.run.home_directory, c.line3);
      ADD_FAILURE() << c.detail << ": the run went on";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.exit_status, kHandledFailureStatus) << c.detail;
    }
    fake.console.Finish();
    EXPECT_EQ(fake.LogRows(),
              (std::vector<std::string>{
                  "ERROR: MASTER.CFG is incorect please correct!", c.detail}));
    // One pause is made before this ending, where a missing area file ends the run with none.
    EXPECT_EQ(fake.console_device.sleeps(), std::vector<int>{100}) << c.detail;
  }
}

// Indexes run past 255 to catch an index cut to one byte: record 256 would then come back as
// record 0, showing "C000" instead of "C256".
TEST(ConferenceRecordTest, FieldsComeFromTheRecordOfTheIndex) {
  HostFixture host;
  host.HostConfig("HOST.CFG", "CONF");
  char name[16];
  for (uint64_t index = 0; index <= 256; ++index) {
    std::snprintf(name, sizeof(name), "C%03d", static_cast<int>(index));
    host.Conference(index, std::string(name) + '\0' + "leftover",
                    std::string("AREA") + name);
  }
  for (uint64_t index : {0u, 1u, 100u, 255u, 256u}) {
    HostRun fake;
    host.WriteTo(fake.file_system, "/home");
    fake.OpenConference("CONF.@@@");
    fake.SeekName(index);
    fake.ShowConferenceName(index);
    ShortText area_file_path = fake.AreaFilePath(index);

    // The buffer still holds the last name written above, so it is filled again for this index.
    std::snprintf(name, sizeof(name), "C%03d", static_cast<int>(index));
    // Every byte of the field is shown, the NUL and what follows it too.
    EXPECT_EQ(Cells(fake.console, 1, 14),
              std::string(name) + '\0' + "leftover" + '\0')
        << index;
    EXPECT_EQ(area_file_path.view(), Field(std::string("AREA") + name, 33))
        << index;
  }
}

// A record counts once its area file's path, the last field read, is in
// the file; the check tells the lines past them by this.
TEST(ConferenceRecordTest, ReadableRecordsEndWithTheAreaFilePath) {
  struct Case {
    uint64_t size, whole, readable;
  };
  // A record takes 548 bytes and its path ends at byte 517, leaving 31 bytes that need not be
  // there. So 1065 = 548 + 517 bytes hold one whole record but two readable ones, and one byte
  // less makes the second unreadable.
  const Case cases[] = {{0, 0, 0},    {516, 0, 0},          {517, 0, 1},
                        {548, 1, 1},  {1064, 1, 1},         {1065, 1, 2},
                        {1096, 2, 2}, {548 * 255, 255, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(ConferenceRecords(c.size), c.whole) << c.size;
    EXPECT_EQ(ReadableConferenceRecords(c.size), c.readable) << c.size;
  }
}

// A path that fills its field has no NUL to end it; the field's width must bound it, with no byte
// lost.
TEST(ConferenceRecordTest, AreaFilePathWithoutNulIsAllThirtyThreeBytes) {
  HostFixture host;
  host.HostConfig("HOST.CFG", "CONF");
  const std::string path(33, 'p');
  host.Conference(0, "FULL", path);
  HostRun fake;
  host.WriteTo(fake.file_system, "/home");
  fake.OpenConference("CONF.@@@");
  EXPECT_EQ(fake.AreaFilePath(0).view(), path);
}

TEST(ConferenceRecordTest, ReadPastTheEndIsReportedAsErrorOneHundred) {
  HostFixture host;
  host.HostConfig("HOST.CFG", "CONF");
  host.Conference(1, "LAST", "AREAS.DAT");
  HostRun fake;
  host.WriteTo(fake.file_system, "/home");
  fake.OpenConference("CONF.@@@");
  // Kept outside the try: the seek beyond the last record has to pass its own check, and only the
  // read that follows may report error 100.
  fake.SeekName(2);
  try {
    fake.ShowConferenceName(2);
    FAIL() << "no report";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 100);
    // The place tells the failed read from the seek before it, which is checked under a place of
    // its own.
    EXPECT_EQ(error.place.offset, kPlaceReadConferenceName.offset);
  }
}

// The path fills bytes 0 to 29 of a 96-byte area record and the name bytes 60 to 84. With 70 bytes
// present the path is whole and 70 - 60 = 10 name bytes are shown; 85 is the first length at which
// the name is whole.
TEST(AreaRecordTest, RecordCutShortEndsWhereItsBytesRunOut) {
  struct Case {
    size_t extra_bytes;  // bytes of record 1 present
    bool path_read;      // the 30 path bytes were all there
    size_t name_bytes_shown;
    bool name_read;
  };
  const Case cases[] = {
      {.extra_bytes = 0,
       .path_read = false,
       .name_bytes_shown = 0,
       .name_read = false},
      {.extra_bytes = 20,
       .path_read = false,
       .name_bytes_shown = 0,
       .name_read = false},
      {.extra_bytes = 30,
       .path_read = true,
       .name_bytes_shown = 0,
       .name_read = false},
      {.extra_bytes = 40,
       .path_read = true,
       .name_bytes_shown = 0,
       .name_read = false},
      {.extra_bytes = 70,
       .path_read = true,
       .name_bytes_shown = 10,
       .name_read = false},
      {.extra_bytes = 84,
       .path_read = true,
       .name_bytes_shown = 24,
       .name_read = false},
      {.extra_bytes = 85,
       .path_read = true,
       .name_bytes_shown = 25,
       .name_read = true},
  };
  for (const Case& c : cases) {
    HostFixture host;
    host.Area("AREAS.DAT", "LIST0.TXT", "First");
    // The bytes outside both fields are '~', so a read at a wrong offset would show up in the path
    // or on the screen.
    std::string second(96, '~');
    second.replace(0, 30, Field("LIST1.TXT", 30));
    second.replace(60, 25, std::string(25, 'n'));
    host.Raw("AREAS.DAT", second.substr(0, c.extra_bytes));
    HostRun fake;
    host.WriteTo(fake.file_system, "/home");
    ASSERT_EQ(fake.OpenAreaFile("AREAS.DAT"), 0);

    FieldRead listing_path = ReadListingPath(fake.run.area_file, 0);
    ASSERT_TRUE(listing_path.whole);
    EXPECT_EQ(listing_path.bytes.view(), Field("LIST0.TXT", 30));
    EXPECT_TRUE(fake.ShowAreaName(0).whole);
    // Moves to row 2, so that record 1's name starts at column 1, where the checks below expect
    // it.
    fake.console.EndLine();

    listing_path = ReadListingPath(fake.run.area_file, 1);
    ASSERT_EQ(listing_path.whole, c.path_read) << c.extra_bytes;
    if (!c.path_read) {
      // Running out of bytes is error 100 whether none or only some of the path was there; the
      // name is not tried after that.
      EXPECT_EQ(listing_path.status.number(), 100) << c.extra_bytes;
      continue;
    }
    EXPECT_EQ(listing_path.bytes.view(), Field("LIST1.TXT", 30));
    FieldRead name = fake.ShowAreaName(1);
    EXPECT_EQ(name.whole, c.name_read) << c.extra_bytes;
    EXPECT_EQ(name.status.number(), c.name_read ? 0 : 100);
    // Columns count from 1, so ten bytes shown leave the cursor at column 11.
    EXPECT_EQ(fake.console.screen().cursor_column(),
              static_cast<int>(1 + c.name_bytes_shown))
        << c.extra_bytes;
    // Cells that were never written have code 0, which proves that nothing was drawn after the
    // last byte present.
    EXPECT_EQ(Cells(fake.console, 2, 25),
              std::string(c.name_bytes_shown, 'n') +
                  std::string(25 - c.name_bytes_shown, '\0'))
        << c.extra_bytes;
  }
}

// As with the conference's path, a full field without NUL is bounded by its width, here 30.
TEST(AreaRecordTest, ListingPathWithoutNulIsAllThirtyBytes) {
  HostFixture host;
  const std::string path(30, 'L');
  host.Area("AREAS.DAT", path, "Name");
  HostRun fake;
  host.WriteTo(fake.file_system, "/home");
  ASSERT_EQ(fake.OpenAreaFile("AREAS.DAT"), 0);
  FieldRead listing_path = ReadListingPath(fake.run.area_file, 0);
  ASSERT_TRUE(listing_path.whole);
  EXPECT_EQ(listing_path.bytes.view(), path);
}

TEST(AreaRecordTest, ReadErrorEndsTheRecordLikeTheEnd) {
  HostFixture host;
  host.Area("AREAS.DAT", "LIST0.TXT", "First");
  HostRun fake;
  host.WriteTo(fake.file_system, "/home");
  // Only reads are made to fail, so the open below still succeeds and the error surfaces in the
  // field read.
  fake.file_system.FailCall(FileOp::kRead, "/home/AREAS.DAT", 1, EIO);
  ASSERT_EQ(fake.OpenAreaFile("AREAS.DAT"), 0);
  FieldRead listing_path = ReadListingPath(fake.run.area_file, 0);
  EXPECT_FALSE(listing_path.whole);
  // The field is not whole, just as at the end of the file; only the number differs, 161 for the
  // device error against 100 for missing bytes.
  EXPECT_EQ(listing_path.status.number(), 161);
}

TEST(AreaRecordTest, UnopenableAreaFileEndsTheRunWithoutPause) {
  // The path and the conference's name as their fields hold them: up to
  // the first NUL, trailing blanks dropped, control bytes drawn as glyphs.
  struct Case {
    std::string path;
    const char* detail;
  };
  // None of these files exists in the fake home. The first path is padded by Field and the second
  // by blanks, and neither padding may reach the message; an empty path gets its own wording.
  const Case cases[] = {
      {Field("C:\\BBS\\MAIN\\DIR.LST", 33),
       "  conference record 12 (line 13 of MASTER.DAT, Sys♪ops): area file "
       "C:\\BBS\\MAIN\\DIR.LST: no such file"},
      {"NOAREAS1.DAT     ",
       "  conference record 12 (line 13 of MASTER.DAT, Sys♪ops): area file "
       "NOAREAS1.DAT: no such file"},
      {"",
       "  conference record 12 (line 13 of MASTER.DAT, Sys♪ops): the area "
       "file's name is empty"},
  };
  for (const Case& c : cases) {
    HostRun fake;
    try {
      fake.OpenAreaFileOf(12, std::string("Sys\rops  \0old123", 15), c.path);
      ADD_FAILURE() << c.detail << ": the run went on";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.exit_status, kHandledFailureStatus);
    }
    fake.console.Finish();
    // The detail wraps at the screen's edge.
    std::vector<std::string> rows = fake.LogRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Error File Area file not found");
    std::string detail;
    // The rows are joined with nothing between them, which restores the detail as it was before
    // wrapping.
    for (size_t i = 1; i < rows.size(); ++i) detail += rows[i];
    EXPECT_EQ(detail, c.detail);
    EXPECT_TRUE(fake.console_device.sleeps().empty()) << c.detail;
  }
}

}  // namespace
}  // namespace oqlst
