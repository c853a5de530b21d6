// The whole program run on fakes, from the first file it opens to the
// archiver: the master list it makes, and how each fault, failed check and
// handled failure ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "platform/errno_map.h"
#include "run/lost_listings.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using Rows = std::vector<std::string>;

// Conferences 0 and 2 selected, two areas and one; each listing a line.
// The first conference is named `sysops`; PUBLIC's area file and the second
// listing lie below `elsewhere` (empty: the home).
HostFixture ThreeConferenceHost(const std::string& sysops,
                                const std::string& elsewhere) {
  HostFixture host;
  host.Config("PACK", "HOST.CFG");
  host.File("PACK", "");
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1", "0", "1"});
  host.Conference(0, sysops, "AREAS0.DAT");
  host.Conference(1, "UNWANTED", "AREAS1.DAT");
  host.Conference(2, "PUBLIC", elsewhere + "AREAS2.DAT");
  host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
  host.Area("AREAS0.DAT", elsewhere + "LIST2.TXT", "New files");
  host.Area(elsewhere + "AREAS2.DAT", "LIST3.TXT", "Games");
  host.Listing("LIST1.TXT", "one\r\n");
  host.Listing(elsewhere + "LIST2.TXT", "two\r\n");
  host.Listing("LIST3.TXT", "three\r\n");
  return host;
}

HostFixture Host() { return ThreeConferenceHost("SYSOPS", ""); }

// Host() with the bytes left over after the NUL that ends a conference
// name, and an area file and a listing outside the home.
HostFixture HostWithLeftovers() {
  return ThreeConferenceHost(std::string("SYSOPS\0abcdef", 13), "/srv/bbs/");
}

const std::string kBanner =
    "  OQLST 1.0  -  Master List builder for the file areas of your BBS";
const std::string kAll = "one\r\ntwo\r\nthree\r\n";

Rows Concat(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// The screen's rows as far as each step of the run.
const Rows kBeforeWindow = {kBanner, ""};
const Rows kStage1 = Concat(kBeforeWindow, {"Stage 1 - Reading CONF.@@@"});
const Rows kSysops = Concat(kStage1, {"", ConferenceRow("SYSOPS")});
const std::string kList1Open = AreaRow("LIST1.TXT", "Uploads", "");
const std::string kList1Done = AreaRow("LIST1.TXT", "Uploads", " done.");
const std::string kList2Open = AreaRow("LIST2.TXT", "New files", "");
const std::string kList2Done = AreaRow("LIST2.TXT", "New files", " done.");
const std::string kList3Done = AreaRow("LIST3.TXT", "Games", " done.");
const Rows kWalked = Concat(
    kSysops, {kList1Done, kList2Done, "", ConferenceRow("PUBLIC"), kList3Done});
const Rows kStage2 = Concat(kWalked, {"", "Stage 2 - Compres Master List"});
// HostWithLeftovers()'s rows as far as its first conference's areas.
const Rows kFirstConferenceRows = Concat(
    kStage1,
    {"", " Prosessing conference, SYSOPS abcdef",
     // 11 + 30 + 3 + 25 + 6 = 75 columns.
     "   Adding: LIST1.TXT                      - Uploads                   "
     "done.",
     "   Adding: /srv/bbs/LIST2.TXT             - New files                 "
     "done."});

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
         for (const char* name : {"MASTER.CFG", "HOST.CFG", "MASTER.DAT"}) {
           host.File(name, WithBareLineFeeds(host.files().at(name)));
         }
         host.Raw("MASTER.DAT",
                  "\x1a"
                  "1\n1\n");
       }},
  };
  for (const Case& c : cases) {
    HostFixture host = HostWithLeftovers();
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
    EXPECT_EQ(run.archived_list, "one\r\ntwo\r\nthree\r\n") << c.what;
    EXPECT_EQ(run.archived_list, host.ExpectedMasterList()) << c.what;
    EXPECT_FALSE(run.file_system.Exists("/home/master.lst")) << c.what;
    EXPECT_EQ(run.process.standard_output(), "") << c.what;
  }
}

TEST(RunStage1Test, EmptySelectionStillArchivesAnEmptyMasterList) {
  HostFixture host = HostWithLeftovers();
  host.Selection({});
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.LogRows(), (Rows{kBanner, "", "Stage 1 - Reading CONF.@@@", "",
                                 "Stage 2 - Compres Master List"}));
  EXPECT_TRUE(run.archived);
  EXPECT_EQ(run.archived_list, "");
}

std::function<void(FakeFileSystem&)> Fail(FileOp op, const char* path, int nth,
                                          int error) {
  return [=](FakeFileSystem& files) {
    files.FailCall(op, path[0] == '\0' ? "" : std::string("/home/") + path, nth,
                   error);
  };
}

std::function<void(FakeFileSystem&)> Remove(const char* path) {
  return [=](FakeFileSystem& files) { files.Delete(path); };
}

std::function<void(FakeFileSystem&)> OpenLimit(int handles) {
  return [=](FakeFileSystem& files) { files.LimitOpenHandles(handles); };
}

struct Case {
  const char* what;
  std::function<void(FakeFileSystem&)> arm;
  // The ending: the report on standard output (empty for none) and the
  // exit status; the screen's rows, a message being the last.
  std::string report;
  int status;
  Rows rows;
  // Whether the 100 ms pause of a message was made.
  bool paused;
  // master.lst at the end (absent: not there), and what the archiver was
  // given (absent: not started).
  const char* list;
  const char* archived;
  // What the host holds: Host() unless told, then `change` made to it.
  HostFixture (*host)() = Host;
  std::function<void(HostFixture&)> change = {};
  // The report's line in words on standard error, as it must stand; null:
  // any "OQLST: ... (error N)" line after a report, nothing without one.
  const char* words = nullptr;
};

// The ending of `run` is the one `c` tells.
void CheckEnding(const WholeRun& run, const Case& c);

TEST(RunFaultsTest, EachFaultEndsTheRunAsItShould) {
  const char* const kNone = nullptr;
  const Case
      cases
          [] =
              {
                  // Read errors, each kind of file and read.
                  {"EIO on a line of MASTER.CFG",
                   Fail(FileOp::kRead, "MASTER.CFG", 1, EIO),
                   "Runtime error 161 at 0002:0010.\r\n", 161, kBeforeWindow,
                   false, "", kNone},
                  // The words name the host's file as stored and as found.
                  {"EIO on a line of the host configuration",
                   Fail(FileOp::kRead, "HOST.CFG", 1, EIO),
                   "Runtime error 161 at 0003:0010.\r\n",
                   161,
                   kBeforeWindow,
                   false,
                   "",
                   kNone,
                   Host,
                   {},
                   "OQLST: reading line 1 of the host configuration file "
                   "HOST.CFG (/home/HOST.CFG) failed: read fault (error "
                   "161)\n"},
                  {"EIO on MASTER.DAT",
                   Fail(FileOp::kRead, "MASTER.DAT", 1, EIO),
                   "Runtime error 161 at 0002:0060.\r\n", 161, kStage1, false,
                   "", kNone},
                  {"EIO on line 1 of MASTER.CFG at stage 2",
                   Fail(FileOp::kRead, "MASTER.CFG", 2, EIO),
                   "Runtime error 161 at 0002:0040.\r\n", 161, kStage2, false,
                   kAll.c_str(), kNone},
                  {"EIO on a byte of a conference name",
                   Fail(FileOp::kRead, "CONF.@@@", 1, EIO),
                   "Runtime error 161 at 0003:0050.\r\n",
                   161,
                   Concat(kStage1, {"", " Prosessing conference,"}),
                   false,
                   "",
                   kNone,
                   Host,
                   {},
                   "OQLST: reading the name of conference record 0 (the "
                   "conference file /home/CONF.@@@) failed: read fault (error "
                   "161)\n"},
                  {"EIO seeking a conference name",
                   Fail(FileOp::kSeek, "CONF.@@@", 1, EIO),
                   "Runtime error 162 at 0003:0040.\r\n", 162, kStage1, false,
                   "", kNone},
                  // An area file's reads are not checked: a failure ends its
                  // walk like
                  // its end, and the run goes on.
                  {"EIO on a byte of an area record",
                   Fail(FileOp::kRead, "AREAS0.DAT", 1, EIO), "", 0,
                   Concat(kSysops, {"", ConferenceRow("PUBLIC"), kList3Done, "",
                                    "Stage 2 - Compres Master List"}),
                   false, kNone, "three\r\n"},
                  {"EIO on a listing block",
                   Fail(FileOp::kRead, "LIST1.TXT", 1, EIO),
                   "Runtime error 161 at 0004:0010.\r\n", 161,
                   Concat(kSysops, {kList1Open}), false, "", kNone},
                  // The master list.
                  {"EIO writing master.lst",
                   Fail(FileOp::kWrite, "master.lst", 1, EIO),
                   "Runtime error 160 at 0004:0010.\r\n", 160,
                   Concat(kSysops, {kList1Open}), false, "", kNone},
                  {"full disk on master.lst",
                   [](FakeFileSystem& files) {
                     files.LimitFileSize("/home/master.lst", 5);
                   },
                   "Runtime error 101 at 0004:0010.\r\n", 101,
                   Concat(kSysops, {kList1Done, kList2Open}), false, "one\r\n",
                   kNone},
                  {"ENOSPC on the second write of master.lst",
                   Fail(FileOp::kWrite, "master.lst", 2, ENOSPC),
                   "Runtime error 101 at 0004:0010.\r\n", 101,
                   Concat(kSysops, {kList1Done, kList2Open}), false, "one\r\n",
                   kNone},
                  // Closes.
                  {"close of a listing fails",
                   Fail(FileOp::kClose, "LIST1.TXT", 1, EIO),
                   "Runtime error 162 at 0004:0010.\r\n", 162,
                   Concat(kSysops, {kList1Done}), false, "one\r\n", kNone},
                  {"close of master.lst fails",
                   Fail(FileOp::kClose, "master.lst", 1, EIO),
                   "Runtime error 162 at 0001:0050.\r\n", 162, kWalked, false,
                   kAll.c_str(), kNone},
                  {"close of an area file fails",
                   Fail(FileOp::kClose, "AREAS0.DAT", 1, EIO),
                   "Runtime error 162 at 0003:0080.\r\n", 162,
                   Concat(kSysops, {kList1Done, kList2Done}), false,
                   "one\r\ntwo\r\n", kNone},
                  // Too many open files, at each open in turn.
                  {"too many open files: master.lst", OpenLimit(0),
                   "Runtime error 004 at 0001:0020.\r\n", 4, kBeforeWindow,
                   false, kNone, kNone},
                  {"too many open files: MASTER.CFG", OpenLimit(1), "",
                   kHandledFailureStatus,
                   Concat(kBeforeWindow,
                          {"ERROR: Cant find MASTER.CFG",
                           "  /home/MASTER.CFG: too many open files"}),
                   true, "", kNone},
                  {"too many open files: MASTER.DAT", OpenLimit(2), "",
                   kHandledFailureStatus,
                   Concat(kStage1, {"ERROR: Cant find MASTER.DAT",
                                    "  /home/MASTER.DAT: too many open files"}),
                   true, "", kNone},
                  {"too many open files: an area file", OpenLimit(3), "",
                   kHandledFailureStatus,
                   Concat(Concat(kSysops, {"Error File Area file not found"}),
                          WholeLine("  conference record 0 (line 1 of "
                                    "MASTER.DAT, SYSOPS): area file "
                                    "AREAS0.DAT: too many open files")),
                   false, "", kNone},
                  // Not one listing added: nothing is archived.
                  {"too many open files: every listing", OpenLimit(4), "",
                   kHandledFailureStatus,
                   Concat(
                       Concat(kSysops, {AreaRow("LIST1.TXT", "Uploads",
                                                "ERROR!"),
                                        AreaRow(
                                            "LIST2.TXT", "New files", "ERROR!"),
                                        "", ConferenceRow("PUBLIC"),
                                        AreaRow("LIST3.TXT", "Games", "ERROR!"),
                                        "ERROR: No listing could be added"}),
                       WholeLine("  LIST1.TXT: too many open files, and 2 "
                                 "more listings could not be opened; "
                                 "MASTER.ZIP is left as it was")),
                   true, "", kNone},
                  // Access denied on each open.
                  {"access denied: master.lst",
                   Fail(FileOp::kCreate, "master.lst", 1, EACCES),
                   "Runtime error 005 at 0001:0020.\r\n", 5, kBeforeWindow,
                   false, kNone, kNone},
                  {"access denied: MASTER.CFG",
                   Fail(FileOp::kOpen, "MASTER.CFG", 1, EACCES),
                   "", kHandledFailureStatus,
                   Concat(
                       kBeforeWindow,
                       {"ERROR: Cant find MASTER.CFG",
                        "  /home/MASTER.CFG: permission denied"}),
                   true, "", kNone},
                  {"access denied: the host configuration",
                   Fail(FileOp::kOpen, "HOST.CFG", 1, EACCES),
                   "", kHandledFailureStatus,
                   Concat(
                       kBeforeWindow,
                       {"ERROR: MASTER.CFG is incorect please correct!",
                        "  line 3 of MASTER.CFG: HOST.CFG: permission "
                        "denied"}),
                   true, "", kNone},
                  {"access denied: the conference file",
                   Fail(FileOp::kOpen, "CONF.@@@", 1, EACCES),
                   "Runtime error 005 at 0003:0030.\r\n", 5, kStage1, false,
                   "", kNone},
                  {"access denied: MASTER.DAT",
                   Fail(FileOp::kOpen, "MASTER.DAT", 1, EACCES),
                   "", kHandledFailureStatus,
                   Concat(kStage1, {"ERROR: Cant find MASTER.DAT",
                                    "  /home/MASTER.DAT: permission denied"}),
                   true, "", kNone},
                  {"access denied: an area file",
                   Fail(FileOp::kOpen, "AREAS2.DAT", 1, EACCES),
                   "", kHandledFailureStatus,
                   Concat(
                       Concat(kSysops, {kList1Done,
                                        kList2Done, "", ConferenceRow("PUBLIC"),
                                        "Error File Area file not found"}),
                       WholeLine("  conference record 2 (line 3 of "
                                 "MASTER.DAT, PUBLIC): area file "
                                 "AREAS2.DAT: permission denied")),
                   false, "one\r\ntwo\r\n", kNone},
                  // Archived, and the night's loss said at its end.
                  {
                      "access denied: a listing",
                      Fail(FileOp::kOpen, "LIST1.TXT", 1, EACCES),
                      "", kLostListingsStatus,
                      Concat(kSysops,
                             {AreaRow("LIST1.TXT", "Uploads", "ERROR!"),
                              kList2Done, "", ConferenceRow("PUBLIC"),
                              kList3Done, "", "Stage 2 - Compres Master List",
                              "2 areas added, 1 showed ERROR!:",
                              "  conference SYSOPS, area Uploads: LIST1.TXT: "
                              "permission denied"}),
                      false, kNone, "two\r\nthree\r\n"},
                  {"access denied: MASTER.CFG at stage 2",
                   Fail(FileOp::kOpen, "MASTER.CFG", 2, EACCES),
                   "Runtime error 005 at 0002:0030.\r\n", 5, kStage2, false,
                   kAll.c_str(), kNone},
                  {"access denied: the archiver's file",
                   Fail(FileOp::kOpen, "PACK", 1, EACCES),
                   "", kHandledFailureStatus,
                   Concat(kStage2,
                          {"ERROR: MASTER.CFG is incorect please correct!",
                           "  line 1 of MASTER.CFG: PACK: permission denied"}),
                   true, kAll.c_str(), kNone},
                  // Stage 2's delete and the home directory.
                  {"delete of master.lst fails",
                   Fail(FileOp::kDelete, "master.lst", 1, EACCES),
                   "Runtime error 005 at 0005:0020.\r\n", 5, kStage2, false,
                   kAll.c_str(), kAll.c_str()},
                  {"change to the home directory fails",
                   [](FakeFileSystem& files) {
                     files.FailCall(FileOp::kChangeDirectory, "/home", 1,
                                    EACCES);
                   },
                   "Runtime error 005 at 0001:0010.\r\n", 5, kBeforeWindow,
                   false, kNone, kNone, Host, {},
                   "OQLST: changing to the home directory /home failed: "
                   "permission denied (error 5)\n"},
                  // Files missing or wrong: a message and its cause.
                  // Not there at all: nothing is made in the home.
                  {"MASTER.CFG missing", Remove("/home/MASTER.CFG"), "",
                   kHandledFailureStatus,
                   Concat(Concat(kBeforeWindow, {"ERROR: Cant find MASTER.CFG"}),
                          WholeLine("  no MASTER.CFG in the home /home, the "
                                      "directory of the program file: the "
                                      "program's file name must start with "
                                      "OQLST and be at most 12 characters")),
                   true, kNone, kNone, HostWithLeftovers},
                  // There but no file: as far as the open at stage 1.
                  {"MASTER.CFG a directory",
                   [](FakeFileSystem& files) {
                     files.Delete("/home/MASTER.CFG");
                     files.AddDirectory("/home/MASTER.CFG");
                   },
                   "", kHandledFailureStatus,
                   Concat(kBeforeWindow, {"ERROR: Cant find MASTER.CFG",
                                          "  /home/MASTER.CFG: permission denied"}),
                   true, "", kNone, HostWithLeftovers},
                  {"host configuration missing", Remove("/home/HOST.CFG"), "",
                   kHandledFailureStatus,
                   Concat(kBeforeWindow,
                          {"ERROR: MASTER.CFG is incorect please correct!",
                           "  line 3 of MASTER.CFG: HOST.CFG: no such file"}),
                   true, "", kNone, HostWithLeftovers},
                  {"MASTER.CFG of two lines",
                   {},
                   "",
                   kHandledFailureStatus,
                   Concat(kBeforeWindow,
                          {"ERROR: MASTER.CFG is incorect please correct!",
                           "  line 3 of MASTER.CFG is empty"}),
                   true,
                   "",
                   kNone,
                   HostWithLeftovers,
                   [](HostFixture& host) {
                     host.File("MASTER.CFG", "PACK\r\nx\r\n");
                   }},
                  {"MASTER.DAT missing", Remove("/home/MASTER.DAT"), "",
                   kHandledFailureStatus,
                   Concat(kStage1, {"ERROR: Cant find MASTER.DAT",
                                    "  /home/MASTER.DAT: no such file"}),
                   true, "", kNone, HostWithLeftovers},
                  {"area file missing", Remove("/srv/bbs/AREAS2.DAT"), "",
                   kHandledFailureStatus,
                   Concat(Concat(kFirstConferenceRows,
                                 {"", ConferenceRow("PUBLIC"),
                                  "Error File Area file not found"}),
                          WholeLine("  conference record 2 (line 3 of "
                                    "MASTER.DAT, PUBLIC): area file "
                                    "/srv/bbs/AREAS2.DAT: no such file")),
                   false, "one\r\ntwo\r\n", kNone, HostWithLeftovers},
                  {"area file path starting with NUL",
                   {},
                   "",
                   kHandledFailureStatus,
                   Concat(Concat(kFirstConferenceRows,
                                 {"", ConferenceRow("PUBLIC"),
                                  "Error File Area file not found"}),
                          WholeLine("  conference record 2 (line 3 of "
                                    "MASTER.DAT, PUBLIC): the area file's "
                                    "name is empty")),
                   false,
                   "one\r\ntwo\r\n",
                   kNone,
                   HostWithLeftovers,
                   [](HostFixture& host) {
                     host.Conference(2, "PUBLIC",
                                     std::string("\0AREAS2.DAT", 11));
                   }},
                  // Failed checks of the host's files: the report.
                  {"conference beyond the end of the conference file",
                   {},
                   "Runtime error 100 at 0003:0050.\r\n",
                   100,
                   Concat(kFirstConferenceRows,
                          {"", " Prosessing conference,"}),
                   false,
                   "one\r\ntwo\r\n",
                   kNone,
                   HostWithLeftovers,
                   [](HostFixture& host) {
                     host.Selection({"1", "0", "0", "1"});
                   },
                   "OQLST: reading the name of conference record 3 (line 4 of "
                   "MASTER.DAT selects it; the conference file "
                   "/home/CONF.@@@ holds 3 records) failed: read past the "
                   "end of the file (error 100)\n"},
                  {"conference file missing",
                   {},
                   "Runtime error 002 at 0003:0030.\r\n",
                   2,
                   Concat(kBeforeWindow, {"Stage 1 - Reading NOCONF.@@@"}),
                   false,
                   "",
                   kNone,
                   HostWithLeftovers,
                   [](HostFixture& host) {
                     host.HostConfig("HOST.CFG", "NOCONF");
                   },
                   "OQLST: opening the conference file NOCONF.@@@ (line 31 of "
                   "HOST.CFG plus .@@@, tried as /home/NOCONF.@@@) failed: no "
                   "such file (error 2)\n"},
                  {"host configuration shorter than 31 lines",
                   {},
                   "Runtime error 002 at 0003:0030.\r\n",
                   2,
                   Concat(kBeforeWindow, {"Stage 1 - Reading .@@@"}),
                   false,
                   "",
                   kNone,
                   HostWithLeftovers,
                   [](HostFixture& host) { host.File("HOST.CFG", "CONF\r\n"); },
                   "OQLST: opening the conference file .@@@ (line 31 of "
                   "HOST.CFG plus .@@@, tried as /home/.@@@) failed: no such "
                   "file (error 2)\n"},
                  {"full disk, the first listing not copied whole",
                   [](FakeFileSystem& files) {
                     files.LimitFileSize("/home/master.lst", 2);
                   },
                   "Runtime error 101 at 0004:0010.\r\n",
                   101,
                   Concat(Rows(kFirstConferenceRows.begin(),
                               kFirstConferenceRows.end() - 2),
                          {kList1Open}),
                   false,
                   "on",
                   kNone,
                   HostWithLeftovers,
                   {},
                   "OQLST: copying the listing of area record 0 into "
                   "master.lst failed: disk full (error 101)\n"},
                  {"read error in a listing",
                   Fail(FileOp::kRead, "LIST1.TXT", 1, EIO),
                   "Runtime error 161 at 0004:0010.\r\n",
                   161,
                   Concat(Rows(kFirstConferenceRows.begin(),
                               kFirstConferenceRows.end() - 2),
                          {kList1Open}),
                   false,
                   "",
                   kNone,
                   HostWithLeftovers,
                   {},
                   "OQLST: copying the listing of area record 0 into "
                   "master.lst failed: read fault (error 161)\n"},
                  // The first read takes the whole file; the test after its
                  // last line is the first to read again.
                  {"read error on a line of MASTER.DAT",
                   Fail(FileOp::kRead, "MASTER.DAT", 2, EIO),
                   "Runtime error 161 at 0002:0060.\r\n",
                   161,
                   Concat(kFirstConferenceRows,
                          {"", ConferenceRow("PUBLIC"), kList3Done}),
                   false,
                   kAll.c_str(),
                   kNone,
                   HostWithLeftovers,
                   {},
                   "OQLST: testing whether MASTER.DAT ends before line 4 "
                   "failed: read fault (error 161)\n"},
              };
  // With output held for a timer that never fires, every ending (a report
  // and a message included) still shows every row, and the archiver starts
  // with everything before it shown and the timer stopped.
  for (bool timer : {false, true}) {
    SCOPED_TRACE(timer ? "held for a timer" : "sent at blocking calls");
    for (const Case& c : cases) {
      HostFixture host = c.host();
      if (c.change) c.change(host);
      WholeRun run(host, c.arm, false, timer);
      if (run.archived) {
        Rows before(
            c.rows.begin(),
            std::find(c.rows.begin(), c.rows.end(), kStage2.back()) + 1);
        // The log's opening line, then the screen's rows.
        Rows at_archiver = SplitLog(run.log_at_archiver);
        ASSERT_FALSE(at_archiver.empty()) << c.what;
        EXPECT_TRUE(at_archiver.front().starts_with("OQLST 1.0 started "))
            << c.what;
        at_archiver.erase(at_archiver.begin());
        EXPECT_EQ(at_archiver, before) << c.what;
        EXPECT_FALSE(run.timer_at_archiver) << c.what;
      }
      CheckEnding(run, c);
    }
  }
}

void CheckEnding(const WholeRun& run, const Case& c) {
  {
    EXPECT_EQ(run.process.standard_output(), c.report) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    // A report is followed by its line in words on standard error.
    const std::string& words = run.process.standard_error();
    if (c.words != nullptr) {
      EXPECT_EQ(words, c.words) << c.what;
    } else if (c.report.empty()) {
      EXPECT_EQ(words, "") << c.what;
    } else {
      EXPECT_TRUE(
          words.starts_with("OQLST: ") &&
          words.ends_with(" (error " + std::to_string(c.status) + ")\n"))
          << c.what << ": " << words;
    }
    EXPECT_EQ(run.LogRows(), c.rows) << c.what;
    EXPECT_EQ(run.console_device.sleeps(),
              c.paused ? std::vector<int>{100} : std::vector<int>{})
        << c.what;
    EXPECT_EQ(run.ListExists(), c.list != nullptr) << c.what;
    if (c.list != nullptr) {
      EXPECT_EQ(run.List(), c.list) << c.what;
    }
    EXPECT_EQ(run.archived, c.archived != nullptr) << c.what;
    if (c.archived != nullptr) {
      EXPECT_EQ(run.archived_list, c.archived) << c.what;
    }
  }
}

}  // namespace
}  // namespace oqlst
