/*
 * Drives whole runs of the program against a fake host and checks the log rows, exit status,
 * standard streams and master list. Each test starts from TwoConferenceHost, changes that copy to
 * suit the case and hands it to WholeRun, whose object then holds the results to compare. The
 * first two tests cover runs that succeed, the third failures that are explained in the log, and
 * the last failed checks that end with a runtime error report on standard output and words on
 * standard error. In both failure tests master.lst must stay as far as it was written, and nothing
 * may be archived.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake_console_device.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using Rows = std::vector<std::string>;

constexpr char kBannerRow[] =
    "  OQLST 1.0  -  Master List builder for the file areas of your BBS";

// Two selected conferences of two areas and one area, their names with
// the bytes left over after the NUL that ends them.
HostFixture TwoConferenceHost() {
  // Relative and absolute paths are mixed on purpose: AREAS0.DAT and LIST1.TXT are looked up in
  // /home, the names starting with "/" as they stand. The file name given to Area must match the
  // one its conference record holds, or the areas land in a file that the run never opens.
  HostFixture host;
  host.Config("PACK", "HOST.CFG");
  host.File("PACK", "");
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1", "0", "1"});
  // The length is explicit because a plain literal would end at the NUL: 6 + 1 + 6 = 13 bytes.
  host.Conference(0, std::string("SYSOPS\0abcdef", 13), "AREAS0.DAT");
  // Record 1 is not selected, so neither its name nor its area file may show up in a log.
  host.Conference(1, "UNWANTED", "AREAS1.DAT");
  host.Conference(2, "PUBLIC", "/srv/bbs/AREAS2.DAT");
  host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
  host.Area("AREAS0.DAT", "/srv/bbs/LIST2.TXT", "New files");
  host.Area("/srv/bbs/AREAS2.DAT", "LIST3.TXT", "Games");
  host.Listing("LIST1.TXT", "one\r\n");
  host.Listing("/srv/bbs/LIST2.TXT", "two\r\n");
  host.Listing("LIST3.TXT", "three\r\n");
  return host;
}

// The NUL inside the name of record 0 appears as a blank in the log, and the bytes after it are
// shown too.
const Rows kFirstConferenceRows = {
    kBannerRow,
    "",
    "Stage 1 - Reading CONF.@@@",
    "",
    " Prosessing conference, SYSOPS abcdef",
    // 11 + 30 + 3 + 25 + 6 = 75 columns.
    "   Adding: LIST1.TXT                      - Uploads                   "
    "done.",
    "   Adding: /srv/bbs/LIST2.TXT             - New files                 "
    "done.",
};

// `rows` is taken by value, so the shared expectations passed in stay unchanged and can be
// extended again by the next case.
Rows Concat(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// Drops every CR, not just one before an LF, which is enough for the plain text files it is used
// on.
std::string WithBareLineFeeds(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

TEST(RunStage1Test, TwoConferencesMakeTheMasterListAndItIsArchived) {
  struct Case {
    const char* what;
    std::function<void(HostFixture&)> change;
  };
  const Case cases[] = {
      {"CR LF", [](HostFixture&) {}},
      {"bare LF and a Ctrl-Z ending MASTER.DAT",
       [](HostFixture& host) {
         // HOST.CFG and MASTER.CFG are converted along with the selection, so all three text files
         // are read with bare LF line ends.
         for (const char* name : {"MASTER.CFG", "HOST.CFG", "MASTER.DAT"}) {
           host.File(name, WithBareLineFeeds(host.files().at(name)));
         }
         host.Raw("MASTER.DAT",
                  "\x1a"
                  "1\n1\n");
       }},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps one case's changes out of the next.
    HostFixture host = TwoConferenceHost();
    c.change(host);
    WholeRun run(host);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.LogRows(),
              Concat(kFirstConferenceRows,
                     {"", " Prosessing conference, PUBLIC",
                      "   Adding: LIST3.TXT                      - Games   "
                      "                  done.",
                      "", "Stage 2 - Compres Master List"}))
        << c.what;
    EXPECT_TRUE(run.archived) << c.what;
    // The literal text pins the result itself; the comparison after it also holds the fixture's
    // own ExpectedMasterList to that text.
    EXPECT_EQ(run.archived_list, "one\r\ntwo\r\nthree\r\n") << c.what;
    EXPECT_EQ(run.archived_list, host.ExpectedMasterList()) << c.what;
    // After a successful run the list is found only in what was archived, while the failure tests
    // expect it still in the home.
    EXPECT_FALSE(run.file_system.Exists("/home/master.lst")) << c.what;
    EXPECT_EQ(run.process.standard_output(), "") << c.what;
  }
}

TEST(RunStage1Test, EmptySelectionStillArchivesAnEmptyMasterList) {
  HostFixture host = TwoConferenceHost();
  // Replaces the selection of three lines, so no conference is walked and stage 2 follows the
  // stage 1 heading directly.
  host.Selection({});
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.LogRows(), (Rows{kBannerRow, "", "Stage 1 - Reading CONF.@@@",
                                 "", "Stage 2 - Compres Master List"}));
  EXPECT_TRUE(run.archived);
  EXPECT_EQ(run.archived_list, "");
}

TEST(RunStage1Test,
     HandledFailuresShowTheirMessageAndCauseAndEndWithStatusOne) {
  struct Case {
    const char* what;
    std::function<void(HostFixture&)> change;
    const char* missing;  // a file taken away, or null
    Rows rows;
    // The console device's sleeps in order: a single 100 where the run fails before any conference
    // is walked, none where an area file is at fault.
    std::vector<int> sleeps;
    std::string master_list;
  };
  const Rows before_window = {kBannerRow, ""};
  const Rows stage1 = {kBannerRow, "", "Stage 1 - Reading CONF.@@@"};
  // The fault lies in the second selected conference, so the first one is complete in the log and
  // its two listings are already in the master list.
  const Rows first_conference_then_second = Concat(
      kFirstConferenceRows,
      {"", " Prosessing conference, PUBLIC", "Error File Area file not found"});
  const std::string second_conference =
      "  conference record 2 (line 3 of MASTER.DAT, PUBLIC): ";
  const Case cases[] = {
      {"MASTER.CFG missing",
       [](HostFixture&) {},
       "/home/MASTER.CFG",
       Concat(before_window, {"ERROR: Cant find MASTER.CFG",
                              "  /home/MASTER.CFG: no such file"}),
       {100},
       ""},
      {"host configuration missing",
       [](HostFixture&) {},
       "/home/HOST.CFG",
       Concat(before_window,
              {"ERROR: MASTER.CFG is incorect please correct!",
               "  line 3 of MASTER.CFG: HOST.CFG: no such file"}),
       {100},
       ""},
      {"MASTER.CFG of two lines",
       [](HostFixture& host) { host.File("MASTER.CFG", "PACK\r\nx\r\n"); },
       nullptr,
       Concat(before_window, {"ERROR: MASTER.CFG is incorect please correct!",
                              "  line 3 of MASTER.CFG is empty"}),
       {100},
       ""},
      {"MASTER.DAT missing",
       [](HostFixture&) {},
       "/home/MASTER.DAT",
       Concat(stage1, {"ERROR: Cant find MASTER.DAT",
                       "  /home/MASTER.DAT: no such file"}),
       {100},
       ""},
      {"area file missing",
       [](HostFixture&) {},
       "/srv/bbs/AREAS2.DAT",
       Concat(first_conference_then_second,
              WrappedRows(second_conference +
                          "area file /srv/bbs/AREAS2.DAT: no such file")),
       {},
       "one\r\ntwo\r\n"},
      {"area file path starting with NUL",
       [](HostFixture& host) {
         // The explicit length, 1 + 10 = 11 bytes, keeps the name after the leading NUL; without
         // it the string would be empty and the case would not show that the leftover bytes are
         // ignored.
         host.Conference(2, "PUBLIC", std::string("\0AREAS2.DAT", 11));
       },
       nullptr,
       Concat(first_conference_then_second,
              WrappedRows(second_conference + "the area file's name is empty")),
       {},
       "one\r\ntwo\r\n"},
  };
  for (const Case& c : cases) {
    HostFixture host = TwoConferenceHost();
    c.change(host);
    // The file is taken away from the file system the run will use, so the host itself can stay
    // complete for every case.
    WholeRun run(host, [&c](FakeFileSystem& file_system) {
      if (c.missing != nullptr) file_system.Delete(c.missing);
    });
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    EXPECT_EQ(run.LogRows(), c.rows) << c.what;
    EXPECT_EQ(run.console_device.sleeps(), c.sleeps) << c.what;
    // Where the expected content is empty, the existence check that follows makes sure there is an
    // empty file and not a missing one. Even a run that finds no MASTER.CFG must leave one.
    EXPECT_EQ(run.file_system.Contents("/home/master.lst"), c.master_list)
        << c.what;
    EXPECT_TRUE(run.file_system.Exists("/home/master.lst")) << c.what;
    EXPECT_FALSE(run.archived) << c.what;
    EXPECT_EQ(run.process.standard_output(), "") << c.what;
  }
}

TEST(RunStage1Test, FailedChecksEndTheRunWithTheReport) {
  struct Case {
    const char* what;
    std::function<void(HostFixture&)> change;
    // Sets a fault in the file system for the run; left empty where the host's own files cause the
    // failure.
    std::function<void(FakeFileSystem&)> arm;
    std::string report;
    // The same number as the error in the report, which pads it to three digits: status 2 goes
    // with "Runtime error 002".
    int status;
    // The report's line in words on standard error.
    std::string words;
    std::string last_row;
    std::string master_list;
  };
  // The row as it stands while the copy is under way: a failure in the copy leaves it without
  // "done.".
  const std::string first_area_open =
      "   Adding: LIST1.TXT                      - Uploads";
  // A host configuration of one line leaves the conference name empty, hence ".@@@" in the log.
  // Unlike the short MASTER.CFG of the test above, this is not caught as a handled failure but
  // shows when the conference file is opened.
  const Case cases[] = {
      {"conference beyond the end of the conference file",
       [](HostFixture& host) {
         // Four lines select records 0 and 3, but the host has only records 0 to 2. Record 0 is
         // finished first, so its listings are in the list; the name of record 3 never arrives, so
         // its row stops at the comma.
         host.Selection({"1", "0", "0", "1"});
       },
       {},
       "Runtime error 100 at 0003:0050.\r\n",
       100,
       "OQLST: reading the name of conference record 3 failed: read past the "
       "end of the file (error 100)\n",
       " Prosessing conference,",
       "one\r\ntwo\r\n"},
      {"conference file missing",
       [](HostFixture& host) { host.HostConfig("HOST.CFG", "NOCONF"); },
       {},
       "Runtime error 002 at 0003:0030.\r\n",
       2,
       "OQLST: opening the conference file failed: no such file (error 2)\n",
       "Stage 1 - Reading NOCONF.@@@",
       ""},
      {"host configuration shorter than 31 lines",
       [](HostFixture& host) { host.File("HOST.CFG", "CONF\r\n"); },
       {},
       "Runtime error 002 at 0003:0030.\r\n",
       2,
       "OQLST: opening the conference file failed: no such file (error 2)\n",
       "Stage 1 - Reading .@@@",
       ""},
      {"full disk", [](HostFixture&) {},
       [](FakeFileSystem& file_system) {
         // LIST1.TXT holds the 5 bytes "one\r\n"; with room for 2, "on" is what remains in the
         // list.
         file_system.LimitFileSize("/home/master.lst", 2);
       },
       "Runtime error 101 at 0004:0010.\r\n", 101,
       "OQLST: copying the listing of area record 0 into master.lst failed: "
       "disk full (error 101)\n",
       first_area_open, "on"},
      {"read error in a listing", [](HostFixture&) {},
       [](FakeFileSystem& file_system) {
         // The first read of the listing fails, so nothing of it reaches the list. EIO comes out
         // as error 161.
         file_system.FailCall(FileOp::kRead, "/home/LIST1.TXT", 1, EIO);
       },
       "Runtime error 161 at 0004:0010.\r\n", 161,
       "OQLST: copying the listing of area record 0 into master.lst failed: "
       "read fault (error 161)\n",
       first_area_open, ""},
      {"read error on a line of MASTER.DAT", [](HostFixture&) {},
       [](FakeFileSystem& file_system) {
         // The first read takes the whole file; the test after its last
         // line is the first to read again.
         file_system.FailCall(FileOp::kRead, "/home/MASTER.DAT", 2, EIO);
       },
       "Runtime error 161 at 0002:0060.\r\n", 161,
       "OQLST: testing whether MASTER.DAT ends before line 4 failed: read "
       "fault (error 161)\n",
       "   Adding: LIST3.TXT                      - Games                     "
       "done.",
       "one\r\ntwo\r\nthree\r\n"},
  };
  for (const Case& c : cases) {
    HostFixture host = TwoConferenceHost();
    c.change(host);
    WholeRun run(host, c.arm);
    EXPECT_EQ(run.process.standard_output(), c.report) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.process.standard_error(), c.words) << c.what;
    // back() on an empty vector is undefined, so a run without rows must leave the test here.
    ASSERT_FALSE(run.LogRows().empty()) << c.what;
    EXPECT_EQ(run.LogRows().back(), c.last_row) << c.what;
    EXPECT_EQ(run.file_system.Contents("/home/master.lst"), c.master_list)
        << c.what;
    EXPECT_FALSE(run.archived) << c.what;
  }
}

}  // namespace
}  // namespace oqlst
