/*
 * These tests lay out a small host on a fake file system, run BuildMasterList over it, and compare
 * two results: the rows written to the log and the bytes gathered in the master list. Walk does
 * the setup and the run in its constructor, so a test arranges its HostFixture first and has only
 * results to look at afterwards. The row helpers rebuild the expected log lines from the same
 * padded fields that the records hold. The cases cover record order, files cut short, failed opens
 * and reads, and record numbers past 255.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "config/tool_config.h"
#include "fileio/run_time_error.h"
#include "host/host_places.h"
#include "host/host_records.h"
#include "masterlist/conference_walk.h"
#include "masterlist/master_list_walk.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

using Rows = std::vector<std::string>;

// A field as the log shows it: NUL as a blank.
std::string Shown(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

// Expected rows lose the padding of their last field, because the rows they are compared with
// carry no trailing blanks.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The spelling in the text is the one the log must show, so it has to change together with the
// walk's output.
std::string ConferenceRow(std::string_view name) {
  return TrimRight(" Prosessing conference, " + Shown(Field(name, 13)));
}

// The listing is padded to 30 columns and the name to 25, so "LIST1.TXT" is followed by 21 blanks
// before the dash. The ending brings its own leading blank if it needs one: " done." has it,
// "ERROR!" does not.
std::string AreaRow(std::string_view listing, std::string_view name,
                    std::string_view ending = " done.") {
  return TrimRight("   Adding: " + Shown(Field(listing, 30)) + " - " +
                   Shown(Field(name, 25)) + std::string(ending));
}

// Stage 1's walk on the host, with the conference and selection files
// open as the run opens them.
struct Walk : FakeRun {
  // A run-time error thrown by the walk leaves this constructor, and the log is then lost with the
  // object. A test that expects one has to do these steps itself.
  explicit Walk(const HostFixture& host,
                std::function<void(FakeFileSystem&)> arm = {}) {
    host.WriteTo(file_system, "/home");
    // Faults are armed once the files exist and before anything is opened, so a count such as
    // "first read" starts with the run's own calls.
    if (arm) arm(file_system);
    EXPECT_TRUE(run.master_list.Create(kMasterListName).ok());
    run.conference_file_path = OpenConferenceFile(
        run.conference_file, files, run.home_directory, host.conference_file());
    OpenSelection(run.text, console, run.home_directory);
    const WalkFiles walk{
        files, run.text,
        ConferenceSource{files, run.conference_file, run.conference_file_path,
                         run.home_directory},
        run.area_file};
    BuildMasterList(walk, run.master_list, console, run.listings);
    CloseConferenceFile(run.conference_file);
    CloseSelection(run.text);
    console.Finish();
  }
  std::string MasterList() const { return Contents(kMasterListName); }
};

// Record 1 is left unset and no selection is made; each test adds what it needs. LIST3.TXT has an
// absolute path, so it lies outside the /home directory that the other names are resolved against.
HostFixture TwoConferenceHost() {
  HostFixture host;
  host.HostConfig("HOST.CFG", "CONF");
  host.Conference(0, "SYSOPS", "AREAS0.DAT");
  host.Conference(2, "PUBLIC", "AREAS2.DAT");
  host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
  host.Area("AREAS0.DAT", "LIST2.TXT", "Utilities");
  host.Area("AREAS2.DAT", "/srv/LIST3.TXT", "Games");
  host.Listing("LIST1.TXT", "one\r\n");
  host.Listing("LIST2.TXT", "two\r\n");
  host.Listing("/srv/LIST3.TXT", "three\r\n");
  return host;
}

TEST(ConferenceWalkTest, SelectedConferencesAndAllTheirAreasInOrder) {
  HostFixture host = TwoConferenceHost();
  host.Selection({"1", "1", "1"});
  host.Conference(1, "EMPTY", "AREAS1.DAT");
  // A selected conference whose area file is empty still gets its heading, with no area rows below
  // it.
  host.File("AREAS1.DAT", "");
  Walk walk(host);
  EXPECT_EQ(
      walk.LogRows(),
      (Rows{"", ConferenceRow("SYSOPS"), AreaRow("LIST1.TXT", "Uploads"),
            AreaRow("LIST2.TXT", "Utilities"), "", ConferenceRow("EMPTY"), "",
            ConferenceRow("PUBLIC"), AreaRow("/srv/LIST3.TXT", "Games")}));
  EXPECT_EQ(walk.MasterList(), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(walk.MasterList(), host.ExpectedMasterList());
  EXPECT_EQ(walk.file_system.OpenHandleCount(), 1);  // master.lst
}

TEST(ConferenceWalkTest, AreaFileCutShortAfterThreeRecords) {
  // The listing path fills bytes 0 to 29 of an area record and the name bytes 60 to 84. With 20
  // bytes the path is incomplete and nothing is shown; with 40 the path is shown but the name is
  // missing; with 85 both are whole, and the 11 bytes lacking at the end do not stop the copy.
  struct Case {
    size_t extra_bytes;
    Rows fourth;  // the rows the fourth record adds before the next line
    std::string fourth_listing;
  };
  const Case cases[] = {
      {20, {}, ""},
      // The line is left open; the next conference's line end closes it.
      {40, {AreaRow("LIST4.TXT", "", "")}, ""},
      {85, {AreaRow("LIST4.TXT", "Fourth")}, "four|"},
  };
  for (const Case& c : cases) {
    HostFixture host;
    host.HostConfig("HOST.CFG", "CONF");
    host.Selection({"1", "1"});
    host.Conference(0, "CUT", "CUT.DAT");
    host.Conference(1, "NEXT", "NEXT.DAT");
    for (const char* listing : {"LIST1.TXT", "LIST2.TXT", "LIST3.TXT"}) {
      host.Area("CUT.DAT", listing, listing);
      host.Listing(listing, std::string(listing) + "|");
    }
    // The filler would show up in the log if bytes outside the two fields were printed.
    std::string fourth(96, '~');
    fourth.replace(0, 30, Field("LIST4.TXT", 30));
    fourth.replace(60, 25, Field("Fourth", 25));
    // This must follow the three Area calls, so that the partial record lands at the end of the
    // file.
    host.Raw("CUT.DAT", fourth.substr(0, c.extra_bytes));
    host.Listing("LIST4.TXT", "four|");
    host.Area("NEXT.DAT", "NEXT.TXT", "Next");
    host.Listing("NEXT.TXT", "next|");

    Walk walk(host);
    Rows expected = {
        "", ConferenceRow("CUT"), AreaRow("LIST1.TXT", "LIST1.TXT"),
        AreaRow("LIST2.TXT", "LIST2.TXT"), AreaRow("LIST3.TXT", "LIST3.TXT")};
    expected.insert(expected.end(), c.fourth.begin(), c.fourth.end());
    // Each conference starts with a line end. After a finished area row it gives a blank row;
    // after the row left open at 40 bytes it merely closes that row.
    if (c.extra_bytes != 40) expected.push_back("");
    expected.push_back(ConferenceRow("NEXT"));
    expected.push_back(AreaRow("NEXT.TXT", "Next"));
    EXPECT_EQ(walk.LogRows(), expected) << c.extra_bytes;
    EXPECT_EQ(walk.MasterList(),
              "LIST1.TXT|LIST2.TXT|LIST3.TXT|" + c.fourth_listing + "next|")
        << c.extra_bytes;
  }
}

TEST(ConferenceWalkTest, NameCutShortShowsTheBytesReadThenEndsWithTheReport) {
  struct Case {
    size_t name_bytes;  // bytes of record 1's name field in the file
    Place place;        // where the read past the end is reported
  };
  const Case cases[] = {{0, kPlaceReadConferenceName},
                        {5, kPlaceReadConferenceName},
                        {12, kPlaceReadConferenceName},
                        {13, kPlaceReadAreaFilePath}};
  // The name is exactly 13 characters, the full width of the field, so the last case reads it
  // whole and fails on the next field instead.
  const std::string name = "SYSOPS-SECOND";
  for (const Case& c : cases) {
    HostFixture host;
    host.HostConfig("HOST.CFG", "CONF");
    host.Selection({"0", "1"});
    host.Conference(0, "FIRST", "AREAS0.DAT");
    // Two bytes precede the name in a conference record. The explicit length is needed because a
    // string built from the bare literal would stop at the first NUL and be empty.
    host.Raw(host.conference_file(),
             std::string("\0\0", 2) + name.substr(0, c.name_bytes));
    // The steps of Walk are repeated here so that the log outlives the throw. The master list is
    // not created, as record 0 is not selected and record 1 fails before any listing is reached.
    FakeRun fake;
    host.WriteTo(fake.file_system, "/home");
    RunState& run = fake.run;
    run.conference_file_path =
        OpenConferenceFile(run.conference_file, fake.files, run.home_directory,
                           host.conference_file());
    OpenSelection(run.text, fake.console, run.home_directory);
    const WalkFiles walk{
        fake.files, run.text,
        ConferenceSource{fake.files, run.conference_file,
                         run.conference_file_path, run.home_directory},
        run.area_file};
    // These values stay as they are if nothing is thrown, so a missing report fails the check on
    // the number.
    int number = 0;
    Place place{};
    try {
      BuildMasterList(walk, run.master_list, fake.console, run.listings);
    } catch (const RunTimeError& error) {
      number = error.number;
      place = error.place;
    }
    fake.console.Finish();
    EXPECT_EQ(number, 100) << c.name_bytes;
    EXPECT_EQ(place.offset, c.place.offset) << c.name_bytes;
    Rows rows = fake.LogRows();
    ASSERT_GE(rows.size(), 2u) << c.name_bytes;
    EXPECT_EQ(rows[1], TrimRight(" Prosessing conference, " +
                                 name.substr(0, c.name_bytes)))
        << c.name_bytes;
  }
}

TEST(ConferenceWalkTest, ListingThatCannotBeOpenedShowsErrorAndTheWalkGoesOn) {
  HostFixture host = TwoConferenceHost();
  host.Selection({"1"});
  host.Area("AREAS0.DAT", "GONE.TXT", "Gone");
  // A path field of NULs gives an empty name, which fails to open like a missing file and shows as
  // blanks in its column.
  host.Area("AREAS0.DAT", std::string(30, '\0'), "No path");
  // A good listing after the two failures proves that the walk went on, and that a listing named
  // twice is appended twice.
  host.Area("AREAS0.DAT", "LIST1.TXT", "Again");
  Walk walk(host);
  EXPECT_EQ(
      walk.LogRows(),
      (Rows{"", ConferenceRow("SYSOPS"), AreaRow("LIST1.TXT", "Uploads"),
            AreaRow("LIST2.TXT", "Utilities"),
            AreaRow("GONE.TXT", "Gone", "ERROR!"),
            AreaRow("", "No path", "ERROR!"), AreaRow("LIST1.TXT", "Again")}));
  EXPECT_EQ(walk.MasterList(), "one\r\ntwo\r\none\r\n");
}

TEST(ConferenceWalkTest, ReadErrorInTheAreaFileEndsItsWalkQuietly) {
  HostFixture host = TwoConferenceHost();
  host.Selection({"1", "0", "1"});
  Walk walk(host, [](FakeFileSystem& file_system) {
    // The heading is already out when this read fails, so SYSOPS keeps its row but gets no areas,
    // and PUBLIC is still walked.
    file_system.FailCall(FileOp::kRead, "/home/AREAS0.DAT", 1, EIO);
  });
  EXPECT_EQ(walk.LogRows(),
            (Rows{"", ConferenceRow("SYSOPS"), "", ConferenceRow("PUBLIC"),
                  AreaRow("/srv/LIST3.TXT", "Games")}));
  EXPECT_EQ(walk.MasterList(), "three\r\n");
}

TEST(ConferenceWalkTest, EveryRecordOfALongAreaFileIsWalked) {
  HostFixture host;
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1"});
  host.Conference(0, "BIG", "BIG.DAT");
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    std::string listing = "L" + std::to_string(i) + ".TXT";
    host.Area("BIG.DAT", listing, "Area " + std::to_string(i));
    host.Listing(listing, std::to_string(i) + ",");
    expected += std::to_string(i) + ",";
  }
  Walk walk(host);
  EXPECT_EQ(walk.MasterList(), expected);
  Rows rows = walk.LogRows();
  // A blank row and the heading come first, so record i is at row 2 + i and 300 records make 302
  // rows.
  ASSERT_EQ(rows.size(), 302u);
  EXPECT_EQ(rows[2 + 256], AreaRow("L256.TXT", "Area 256"));
  EXPECT_EQ(rows.back(), AreaRow("L299.TXT", "Area 299"));
  // The 300 records come in one read, and one more finds the end.
  int area_reads = 0;
  for (const FakeFileCall& call : walk.file_system.calls()) {
    if (call.op == FileOp::kRead && call.path == "/home/BIG.DAT") ++area_reads;
  }
  // This count depends on how much the walk reads at a time, so a different buffer size can change
  // it while the output stays the same.
  EXPECT_EQ(area_reads, 2);
}

TEST(ConferenceWalkTest, SameAreaFileNamedTwiceIsWalkedTwice) {
  HostFixture host = TwoConferenceHost();
  host.Conference(1, "ALSO", "AREAS0.DAT");
  // Only two lines are given, so record 2 is not selected and its listing stays out of the result.
  host.Selection({"1", "1"});
  Walk walk(host);
  EXPECT_EQ(walk.MasterList(), "one\r\ntwo\r\none\r\ntwo\r\n");
}

TEST(ConferenceWalkTest,
     LineTwoHundredFiftySevenSelectsRecordTwoHundredFiftySix) {
  HostFixture host;
  host.HostConfig("HOST.CFG", "CONF");
  host.Conference(0, "FIRST", "AREAS0.DAT");
  host.Conference(256, "LATE", "AREAS256.DAT");
  host.Area("AREAS0.DAT", "LIST0.TXT", "Zero");
  host.Area("AREAS256.DAT", "LIST256.TXT", "Late");
  host.Listing("LIST0.TXT", "record 0|");
  host.Listing("LIST256.TXT", "record 256|");
  // Index i here is line i + 1 of the selection file and selects record i. If the record number
  // wrapped at 256, record 0 would be walked again and the list would read "record 0|record 0|".
  std::vector<std::string> lines(257, "0");
  lines[0] = "1";
  lines[256] = "1";
  host.Selection(lines);
  Walk walk(host);
  EXPECT_EQ(walk.MasterList(), "record 0|record 256|");
  EXPECT_EQ(walk.MasterList(), host.ExpectedMasterList());
  // Rows 0 to 2 belong to FIRST and row 3 is the blank before LATE.
  EXPECT_EQ(walk.LogRows().at(4), ConferenceRow("LATE"));
}

}  // namespace
}  // namespace oqlst
