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
  // The calls below build files by name, so one area file may get several records, and their order
  // here is the order in which the run walks them. The log rows and the master list expected
  // further down depend on it.
  HostFixture host;
  host.Config("PACK", "HOST.CFG");
  // An empty file is enough for the archiver, since the process is a fake, but it has to exist:
  // the run opens it at stage 2 and ends with "MASTER.CFG is incorect" when that open fails.
  host.File("PACK", "");
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1", "0", "1"});
  host.Conference(0, sysops, "AREAS0.DAT");
  // The skipped conference has a record but its AREAS1.DAT is not made here. A run that took it by
  // mistake would show an extra heading and then stop at the area file, so the row checks would
  // catch it.
  host.Conference(1, "UNWANTED", "AREAS1.DAT");
  host.Conference(2, "PUBLIC", elsewhere + "AREAS2.DAT");
  // Two records go into the same area file: Uploads becomes area record 0 and New files area
  // record 1, the numbers the disk full messages give.
  host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
  host.Area("AREAS0.DAT", elsewhere + "LIST2.TXT", "New files");
  host.Area(elsewhere + "AREAS2.DAT", "LIST3.TXT", "Games");
  // The three texts differ, so the master list shows which listings were copied and in what order.
  // This one is 5 bytes long with its CR LF, a length the disk limits of the fault cases are
  // chosen around.
  host.Listing("LIST1.TXT", "one\r\n");
  host.Listing(elsewhere + "LIST2.TXT", "two\r\n");
  // This listing stays in the home even when its area file lies elsewhere, so a run with leftovers
  // finds a home listing through an area file outside the home.
  host.Listing("LIST3.TXT", "three\r\n");
  return host;
}

// With no directory given, the host's files all lie in /home, which lets Fail() reach them by
// their bare names.
HostFixture Host() { return ThreeConferenceHost("SYSOPS", ""); }

// Host() with the bytes left over after the NUL that ends a conference
// name, and an area file and a listing outside the home.
HostFixture HostWithLeftovers() {
  // The length must be given, because a string made from the literal alone would stop at the NUL.
  // It is 6 for SYSOPS, 1 for the NUL and 6 for abcdef, 13 in all. The leftover bytes are meant to
  // reach the screen: the expected heading reads "SYSOPS abcdef", with a blank where the NUL
  // stands.
  return ThreeConferenceHost(std::string("SYSOPS\0abcdef", 13), "/srv/bbs/");
}

// The row constants below are built from one another when the program starts, in the order they
// stand here. One that uses another has to stay below it, or it would copy a string or vector not
// yet constructed.
const std::string kBanner =
    "  OQLST 1.0  -  Master List builder for the file areas of your BBS";
// The three listings in walk order. The cases keep pointers from its c_str(), which stay valid
// because the string lives as long as the program and is const.
const std::string kAll = "one\r\ntwo\r\nthree\r\n";

// The first argument is taken by value, so the rows are added to a copy and a shared constant such
// as kStage1 can be extended in many cases without being changed.
Rows Concat(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// The screen's rows as far as each step of the run.
const Rows kBeforeWindow = {kBanner, ""};
// The file name in this row comes from the host configuration, so cases that change that
// configuration spell out their own stage 1 row in place of this one.
const Rows kStage1 = Concat(kBeforeWindow, {"Stage 1 - Reading CONF.@@@"});
// An empty row stands before each conference heading. A run that fails after the heading but
// before an area is shown ends with exactly these rows, plus its message if it has one.
const Rows kSysops = Concat(kStage1, {"", ConferenceRow("SYSOPS")});
// The row is shown before the listing is copied and its outcome is added afterwards. A run that
// ends during the copy therefore leaves the row in this open form.
const std::string kList1Open = AreaRow("LIST1.TXT", "Uploads", "");
// The outcome takes 6 columns, so " done." carries a leading blank while "ERROR!" needs none.
const std::string kList1Done = AreaRow("LIST1.TXT", "Uploads", " done.");
const std::string kList2Open = AreaRow("LIST2.TXT", "New files", "");
const std::string kList2Done = AreaRow("LIST2.TXT", "New files", " done.");
const std::string kList3Done = AreaRow("LIST3.TXT", "Games", " done.");
// The whole walk of Host(): conference 1 leaves no trace, not even an empty row. A case with these
// rows failed after the last listing and before stage 2 was announced.
const Rows kWalked = Concat(
    kSysops, {kList1Done, kList2Done, "", ConferenceRow("PUBLIC"), kList3Done});
// The last row here is also the marker by which the fault test finds how much of the screen must
// be out when the archiver starts, so it has to remain the final element.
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

// Takes out each CR wherever it stands, not just one before a LF. That is enough for the fixture's
// text files, whose line ends are the CRs in question.
std::string WithBareLineFeeds(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// Both cases must end alike, which shows that the kind of line end and whatever follows a Ctrl-Z
// in MASTER.DAT make no difference to the result.
TEST(RunStage1Test, TwoConferencesMakeTheMasterListAndItIsArchived) {
  struct Case {
    const char* what;
    // Works on the fixture, before the fake file system is set up from it, unlike the arming
    // functions of the fault cases, which work on the file system itself.
    std::function<void(HostFixture&)> change;
  };
  const Case cases[] = {
      {"CR LF", [](HostFixture&) {}},
      {"bare LF and a Ctrl-Z ending MASTER.DAT",
       [](HostFixture& host) {
         // These are the three files the run reads as lines. The listings keep their CR LF, as
         // they are copied byte for byte and the expected list is the same in both cases.
         for (const char* name : {"MASTER.CFG", "HOST.CFG", "MASTER.DAT"}) {
           host.File(name, WithBareLineFeeds(host.files().at(name)));
         }
         host.Raw("MASTER.DAT",
                  "\x1a"
                  "1\n1\n");
       }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that the change made for one does not carry over into the
    // next.
    HostFixture host = HostWithLeftovers();
    c.change(host);
    // Constructing the object carries out the run; the checks below read what it left behind.
    WholeRun run(host);
    EXPECT_EQ(run.status, 0) << c.what;
    // The rows are spelled out here instead of being built with AreaRow() and ConferenceRow(), so
    // the layout those helpers produce for other tests is itself held against fixed text.
    EXPECT_EQ(run.LogRows(),
              Concat(kFirstConferenceRows,
                     {"", " Prosessing conference, PUBLIC",
                      "   Adding: LIST3.TXT                      - Games   "
                      "                  done.",
                      "", "Stage 2 - Compres Master List"}))
        << c.what;
    EXPECT_TRUE(run.archived) << c.what;
    // The fixed text and the fixture's own reckoning are both checked. If the two part ways, the
    // fixture has changed and other tests that lean on it need a look.
    EXPECT_EQ(run.archived_list, "one\r\ntwo\r\nthree\r\n") << c.what;
    EXPECT_EQ(run.archived_list, host.ExpectedMasterList()) << c.what;
    // Stage 2 deletes the list once the archiver has had it, so what was archived has to be
    // captured at the archiver's start and cannot be read from the home afterwards.
    EXPECT_FALSE(run.file_system.Exists("/home/master.lst")) << c.what;
    // Standard output carries the runtime error reports, so a run that ends well must leave it
    // empty.
    EXPECT_EQ(run.process.standard_output(), "") << c.what;
  }
}

TEST(RunStage1Test, EmptySelectionStillArchivesAnEmptyMasterList) {
  HostFixture host = HostWithLeftovers();
  // Replaces the selection the host came with by one of no lines, so the walk reads MASTER.DAT to
  // its end without taking a conference.
  host.Selection({});
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.LogRows(), (Rows{kBanner, "", "Stage 1 - Reading CONF.@@@", "",
                                 "Stage 2 - Compres Master List"}));
  // Nothing selected counts as success, and the archiver gets an empty list. That differs from a
  // run in which areas were found but no listing could be opened: there the archiver is not
  // started and the run ends as a handled failure.
  EXPECT_TRUE(run.archived);
  EXPECT_EQ(run.archived_list, "");
}

// The log's closing line names the counts, or that MASTER.DAT selected no
// conference once the walk has read it all; a run that ends before the
// walk has read it gives the counts.
TEST(RunStage1Test, TheClosingLineTellsWhenNoConferenceIsSelected) {
  struct Case {
    std::vector<std::string> selection;
    // Takes HOST.CFG away so that the run ends before it reaches MASTER.DAT.
    bool without_host_config;
    const char* outcome;
  };
  // The leading digit of each outcome is the exit status. The last two cases share a selection of
  // zeros: the third reads it and can say that nothing is selected, while the fourth stops at the
  // missing host configuration, does not yet know, and gives its counts of 0.
  const Case cases[] = {
      {{"1", "0", "1"}, false, "0: 3 areas added, 0 showed ERROR!, "},
      {{}, false, "0: no conference selected, "},
      {{"0", "0", "0"}, false, "0: no conference selected, "},
      {{"0", "0", "0"}, true, "1: 0 areas added, 0 showed ERROR!, "},
  };
  for (const Case& c : cases) {
    HostFixture host = Host();
    host.Selection(c.selection);
    // The file is deleted from the fake file system after the fixture has filled it; the fixture's
    // MASTER.CFG still names it, which is what makes the run fail.
    WholeRun run(host, [&](FakeFileSystem& files) {
      if (c.without_host_config) files.Delete("/home/HOST.CFG");
    });
    std::vector<std::string> log = SplitLog(run.console_device.log());
    // Stops the test here if the log is empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    // Cuts off the running time, which is not fixed. The last ", " is the one before the seconds,
    // so the comma after "areas added" stays in; the + 2 keeps the separator, with which the
    // expected texts end. With no ", " at all, npos + 2 wraps round to 1 and the comparison fails
    // on a single character.
    EXPECT_EQ(log.back().substr(0, log.back().rfind(", ") + 2),
              std::string("OQLST 1.0 ended with status ") + c.outcome)
        << log.back();
    // The part cut off above is still checked for its unit, though not for its number.
    EXPECT_TRUE(log.back().ends_with(" seconds")) << log.back();
  }
}

// A first OQLST of the program's path in a directory's name gives a home
// above it: the words say so, name that directory and the home it gave.
TEST(RunStage1Test, TheHomeRuleNamesTheDirectoryOfTheFirstTag) {
  // Both messages close with this advice, one on the screen and one on standard error.
  const std::string keep =
      ": keep OQLST out of the names of the directories above the program";
  {
    SCOPED_TRACE("a home that is there");
    // The fixture's files lie in /home while the home worked out from the path is /srv/bbs. The
    // directory is added so that changing to it succeeds and the run gets as far as missing its
    // MASTER.CFG.
    WholeRun run(
        Host(), [](FakeFileSystem& files) { files.AddDirectory("/srv/bbs"); },
        false, false,
        [](FakeProcess& process) {
          // The expected homes fit a rule of taking out 13 characters, a slash and a name of up to
          // 12, from the slash before the first OQLST. Here "/OQLST/OQLST" is 12 characters, so
          // the whole tail goes and /srv/bbs remains.
          process.set_own_path("/srv/bbs/OQLST/OQLST");
        });
    EXPECT_EQ(run.status, kHandledFailureStatus);
    EXPECT_EQ(run.LogRows(),
              Concat(kBeforeWindow,
                     {"ERROR: Cant find MASTER.CFG",
                      "  no MASTER.CFG in the home /srv/bbs: the first OQLST "
                      "in the program's path /srv/bbs/OQLST/OQLST is in the "
                      "directory /srv/bbs/OQLST, which gave the home "
                      "/srv/bbs" +
                          keep}));
    // A wrongly derived home is somebody else's directory, so no lock file may be left there.
    EXPECT_FALSE(run.file_system.Exists("/srv/bbs/MASTER.LCK"));
  }
  {
    SCOPED_TRACE("a home that is not");
    // The empty second argument arms no fault. No directory is added either, so the change to the
    // derived home fails by itself.
    WholeRun run(Host(), {}, false, false, [](FakeProcess& process) {
      // Counting 13 characters from the slash before the first OQLST takes out "/OQLSTDIR/x/O" and
      // leaves "/srv" and "QLST", hence the odd home /srvQLST in the expected message.
      process.set_own_path("/srv/OQLSTDIR/x/OQLST");
    });
    // An unchecked system failure ends with its error number as the status, here 3 for a path not
    // found, whereas the home that exists but lacks MASTER.CFG gives the handled failure status.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.process.standard_error(),
              "OQLST: changing to the home directory /srvQLST failed: path "
              "not found (error 3); the first OQLST in the program's path "
              "/srv/OQLSTDIR/x/OQLST is in the directory /srv/OQLSTDIR, which "
              "gave the home /srvQLST" +
                  keep + "\n");
  }
}

// Makes the nth call of one kind on one file of the home fail with an errno value. Calls are
// counted from 1 for that kind and path: read 1 of MASTER.CFG belongs to stage 1 and read 2 to
// stage 2. An empty path is passed on as it is, without the home in front.
std::function<void(FakeFileSystem&)> Fail(FileOp op, const char* path, int nth,
                                          int error) {
  // The capture copies the pointer, not the text, and the path is put together when the function
  // is called. The path given must therefore live that long, as a string literal does.
  return [=](FakeFileSystem& files) {
    files.FailCall(op, path[0] == '\0' ? "" : std::string("/home/") + path, nth,
                   error);
  };
}

// Takes a full path, unlike Fail(), because one of the files to remove lies in /srv/bbs. As with
// Fail(), the text must outlive the returned function.
std::function<void(FakeFileSystem&)> Remove(const char* path) {
  return [=](FakeFileSystem& files) { files.Delete(path); };
}

// Limits how many files may be open at once, which picks the open that fails. master.lst stays
// open throughout the walk, so 0 stops it and 1 stops MASTER.CFG. With 2, the configuration files
// pass one after the other, the conference file takes the second place and MASTER.DAT fails; 3
// stops the area file and 4 each listing.
std::function<void(FakeFileSystem&)> OpenLimit(int handles) {
  return [=](FakeFileSystem& files) { files.LimitOpenHandles(handles); };
}

// One fault and the whole ending expected of it. The cases name the fields in designated
// initializers, which must follow the order of declaration, so moving a field means reordering it
// in the cases too.
struct Case {
  const char* what;
  // Applied to the filled file system before the program runs. It may be left empty when the fault
  // lies in the host's files, made by `change`.
  std::function<void(FakeFileSystem&)> arm;
  // The ending: the report on standard output (empty for none) and the
  // exit status; the screen's rows, a message being the last.
  std::string report;
  // After a report this is the number in it, 161 for "Runtime error 161". Handled failures have no
  // report and use kHandledFailureStatus, and a run that archived but lost a listing uses
  // kLostListingsStatus.
  int status;
  // Compared whole and in order, so a row too many fails a case just as a missing one does. The
  // log's opening and closing lines are not part of them.
  Rows rows;
  // Whether the 100 ms pause of a message was made.
  bool paused;
  // master.lst at the end (absent: not there), and what the archiver was
  // given (absent: not started).
  const char* list;
  // Null and "" differ here as in `list`: "" would mean that the archiver was started on an empty
  // list.
  const char* archived;
  // What the host holds: Host() unless told, then `change` made to it.
  HostFixture (*host)() = Host;
  // Applied to the fixture before the run, for faults that lie in what the files say and not in a
  // call that fails.
  std::function<void(HostFixture&)> change = {};
  // The report's line in words on standard error, as it must stand; null:
  // any "OQLST: ... (error N)" line after a report, nothing without one.
  const char* words = nullptr;
};

// The ending of `run` is the one `c` tells.
void CheckEnding(const WholeRun& run, const Case& c);

// Takes each case through the full run twice, once per way of sending output, and compares the
// complete ending.
TEST(RunFaultsTest, EachFaultEndsTheRunAsItShould) {
  // A typed null, so that a field reads as "not there" or "not started" in the table.
  const char* const kNone = nullptr;
  // What is left of master.lst tells how far a run came: absent if it failed before creating the
  // list, "" if nothing had been copied yet, otherwise the listings copied so far. A full disk is
  // the exception, where the partial list is deleted; a write that fails with EIO leaves it in
  // place. The error numbers also tell them apart: ENOSPC gives 101 and EIO on a write 160.
  const Case cases[] = {
      // Read errors, each kind of file and read.
      {.what = "EIO on a line of MASTER.CFG",
       .arm = Fail(FileOp::kRead, "MASTER.CFG", 1, EIO),
       .report = "Runtime error 161 at 0002:0010.\r\n",
       .status = 161,
       .rows = kBeforeWindow,
       .paused = false,
       .list = "",
       .archived = kNone},
      // The words name the host's file as stored and as found.
      {.what = "EIO on a line of the host configuration",
       .arm = Fail(FileOp::kRead, "HOST.CFG", 1, EIO),
       .report = "Runtime error 161 at 0003:0010.\r\n",
       .status = 161,
       .rows = kBeforeWindow,
       .paused = false,
       .list = "",
       .archived = kNone,
       .host = Host,
       .change = {},
       .words = "OQLST: reading line 1 of the host configuration file "
                "HOST.CFG (/home/HOST.CFG) failed: read fault (error "
                "161)\n"},
      {.what = "EIO on MASTER.DAT",
       .arm = Fail(FileOp::kRead, "MASTER.DAT", 1, EIO),
       .report = "Runtime error 161 at 0002:0060.\r\n",
       .status = 161,
       .rows = kStage1,
       .paused = false,
       .list = "",
       .archived = kNone},
      {.what = "EIO on line 1 of MASTER.CFG at stage 2",
       .arm = Fail(FileOp::kRead, "MASTER.CFG", 2, EIO),
       .report = "Runtime error 161 at 0002:0040.\r\n",
       .status = 161,
       .rows = kStage2,
       .paused = false,
       .list = kAll.c_str(),
       .archived = kNone},
      {.what = "EIO on a byte of a conference name",
       .arm = Fail(FileOp::kRead, "CONF.@@@", 1, EIO),
       .report = "Runtime error 161 at 0003:0050.\r\n",
       .status = 161,
       .rows = Concat(kStage1, {"", " Prosessing conference,"}),
       .paused = false,
       .list = "",
       .archived = kNone,
       .host = Host,
       .change = {},
       .words = "OQLST: reading the name of conference record 0 (the "
                "conference file /home/CONF.@@@) failed: read fault (error "
                "161)\n"},
      {.what = "EIO seeking a conference name",
       .arm = Fail(FileOp::kSeek, "CONF.@@@", 1, EIO),
       .report = "Runtime error 162 at 0003:0040.\r\n",
       .status = 162,
       .rows = kStage1,
       .paused = false,
       .list = "",
       .archived = kNone},
      // An area file's reads are not checked: a failure ends its walk like
      // its end, and the run goes on.
      {.what = "EIO on a byte of an area record",
       .arm = Fail(FileOp::kRead, "AREAS0.DAT", 1, EIO),
       .report = "",
       .status = 0,
       .rows = Concat(kSysops, {"", ConferenceRow("PUBLIC"), kList3Done, "",
                                "Stage 2 - Compres Master List"}),
       .paused = false,
       .list = kNone,
       .archived = "three\r\n"},
      {.what = "EIO on a listing block",
       .arm = Fail(FileOp::kRead, "LIST1.TXT", 1, EIO),
       .report = "Runtime error 161 at 0004:0010.\r\n",
       .status = 161,
       .rows = Concat(kSysops, {kList1Open}),
       .paused = false,
       .list = "",
       .archived = kNone},
      // The master list.
      {.what = "EIO writing master.lst",
       .arm = Fail(FileOp::kWrite, "master.lst", 1, EIO),
       .report = "Runtime error 160 at 0004:0010.\r\n",
       .status = 160,
       .rows = Concat(kSysops, {kList1Open}),
       .paused = false,
       .list = "",
       .archived = kNone},
      {.what = "full disk on master.lst",
       .arm =
           [](FakeFileSystem& files) {
             // The first listing, "one" with CR LF, is exactly 5 bytes and fits. The second cannot
             // place a byte, so the run ends with LIST1.TXT done and LIST2.TXT open.
             files.LimitFileSize("/home/master.lst", 5);
           },
       .report = "Runtime error 101 at 0004:0010.\r\n",
       .status = 101,
       .rows = Concat(kSysops, {kList1Done, kList2Open}),
       .paused = false,
       .list = kNone,
       .archived = kNone,
       .words = "OQLST: copying the listing of area record 1 into master.lst "
                "(conference SYSOPS, area New files) failed: disk full (error "
                "101); the partial master.lst is deleted\n"},
      {.what = "ENOSPC on the second write of master.lst",
       .arm = Fail(FileOp::kWrite, "master.lst", 2, ENOSPC),
       .report = "Runtime error 101 at 0004:0010.\r\n",
       .status = 101,
       .rows = Concat(kSysops, {kList1Done, kList2Open}),
       .paused = false,
       .list = kNone,
       .archived = kNone,
       .words = "OQLST: copying the listing of area record 1 into master.lst "
                "(conference SYSOPS, area New files) failed: disk full (error "
                "101); the partial master.lst is deleted\n"},
      // The full disk's delete leaves alone a file that took the name
      // master.lst meanwhile.
      {.what = "full disk after another file took the name master.lst",
       .arm =
           [](FakeFileSystem& files) {
             // The first write carries LIST1.TXT and the second LIST2.TXT, so the disk is full
             // while the second listing is copied.
             files.FailCall(FileOp::kWrite, "/home/master.lst", 2, ENOSPC);
             // The observer is kept by the file system and called during the run, after this
             // function has returned. It holds a reference to that same file system, not to
             // anything local here.
             files.SetCallObserver([&files](const FakeFileCall& call) {
               // The open of the second listing comes after the first write and before the failing
               // one, so the name changes hands while the run still has its own list open.
               if (call.op == FileOp::kOpen && call.path == "/home/LIST2.TXT") {
                 // The run then has to tell that the name no longer belongs to the file it
                 // created. It leaves this text alone, and its words drop the part about the
                 // partial list being deleted.
                 files.AddFile("/home/master.lst", "someone else's");
               }
             });
           },
       .report = "Runtime error 101 at 0004:0010.\r\n",
       .status = 101,
       .rows = Concat(kSysops, {kList1Done, kList2Open}),
       .paused = false,
       .list = "someone else's",
       .archived = kNone,
       .words = "OQLST: copying the listing of area record 1 into master.lst "
                "(conference SYSOPS, area New files) failed: disk full (error "
                "101)\n"},
      // Closes.
      {.what = "close of a listing fails",
       .arm = Fail(FileOp::kClose, "LIST1.TXT", 1, EIO),
       .report = "Runtime error 162 at 0004:0010.\r\n",
       .status = 162,
       .rows = Concat(kSysops, {kList1Done}),
       .paused = false,
       .list = "one\r\n",
       .archived = kNone},
      {.what = "close of master.lst fails",
       .arm = Fail(FileOp::kClose, "master.lst", 1, EIO),
       .report = "Runtime error 162 at 0001:0050.\r\n",
       .status = 162,
       .rows = kWalked,
       .paused = false,
       .list = kAll.c_str(),
       .archived = kNone},
      {.what = "close of an area file fails",
       .arm = Fail(FileOp::kClose, "AREAS0.DAT", 1, EIO),
       .report = "Runtime error 162 at 0003:0080.\r\n",
       .status = 162,
       .rows = Concat(kSysops, {kList1Done, kList2Done}),
       .paused = false,
       .list = "one\r\ntwo\r\n",
       .archived = kNone},
      // Too many open files, at each open in turn.
      {.what = "too many open files: master.lst",
       .arm = OpenLimit(0),
       .report = "Runtime error 004 at 0001:0020.\r\n",
       .status = 4,
       .rows = kBeforeWindow,
       .paused = false,
       .list = kNone,
       .archived = kNone},
      {.what = "too many open files: MASTER.CFG",
       .arm = OpenLimit(1),
       .report = "",
       .status = kHandledFailureStatus,
       .rows =
           Concat(kBeforeWindow, {"ERROR: Cant find MASTER.CFG",
                                  "  /home/MASTER.CFG: too many open files"}),
       .paused = true,
       .list = "",
       .archived = kNone},
      {.what = "too many open files: MASTER.DAT",
       .arm = OpenLimit(2),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kStage1, {"ERROR: Cant find MASTER.DAT",
                                "  /home/MASTER.DAT: too many open files"}),
       .paused = true,
       .list = "",
       .archived = kNone},
      {.what = "too many open files: an area file",
       .arm = OpenLimit(3),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(Concat(kSysops, {"Error File Area file not found"}),
                      WholeLine("  conference record 0 (line 1 of "
                                "MASTER.DAT, SYSOPS): area file "
                                "AREAS0.DAT: too many open files")),
       .paused = false,
       .list = "",
       .archived = kNone},
      // Not one listing added: nothing is archived.
      {.what = "too many open files: every listing",
       .arm = OpenLimit(4),
       .report = "",
       .status = kHandledFailureStatus,
       .rows =
           Concat(Concat(kSysops, {AreaRow("LIST1.TXT", "Uploads", "ERROR!"),
                                   AreaRow("LIST2.TXT", "New files", "ERROR!"),
                                   "", ConferenceRow("PUBLIC"),
                                   AreaRow("LIST3.TXT", "Games", "ERROR!"),
                                   "ERROR: No listing could be added"}),
                  WholeLine("  LIST1.TXT: too many open files, and 2 "
                            "more listings could not be opened; "
                            "MASTER.ZIP is left as it was")),
       .paused = true,
       .list = "",
       .archived = kNone},
      // Access denied on each open.
      {.what = "access denied: master.lst",
       .arm = Fail(FileOp::kCreate, "master.lst", 1, EACCES),
       .report = "Runtime error 005 at 0001:0020.\r\n",
       .status = 5,
       .rows = kBeforeWindow,
       .paused = false,
       .list = kNone,
       .archived = kNone,
       .words = "OQLST: creating master.lst in /home failed: permission denied "
                "(error 5); /home is owned by user 1000, and the run's user is "
                "user 1000\n"},
      {.what = "access denied: MASTER.CFG",
       .arm = Fail(FileOp::kOpen, "MASTER.CFG", 1, EACCES),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kBeforeWindow, {"ERROR: Cant find MASTER.CFG",
                                      "  /home/MASTER.CFG: permission denied"}),
       .paused = true,
       .list = "",
       .archived = kNone},
      {.what = "access denied: the host configuration",
       .arm = Fail(FileOp::kOpen, "HOST.CFG", 1, EACCES),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kBeforeWindow,
                      {"ERROR: MASTER.CFG is incorect please correct!",
                       "  line 3 of MASTER.CFG: HOST.CFG: permission "
                       "denied"}),
       .paused = true,
       .list = "",
       .archived = kNone},
      {.what = "access denied: the conference file",
       .arm = Fail(FileOp::kOpen, "CONF.@@@", 1, EACCES),
       .report = "Runtime error 005 at 0003:0030.\r\n",
       .status = 5,
       .rows = kStage1,
       .paused = false,
       .list = "",
       .archived = kNone},
      {.what = "access denied: MASTER.DAT",
       .arm = Fail(FileOp::kOpen, "MASTER.DAT", 1, EACCES),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kStage1, {"ERROR: Cant find MASTER.DAT",
                                "  /home/MASTER.DAT: permission denied"}),
       .paused = true,
       .list = "",
       .archived = kNone},
      {.what = "access denied: an area file",
       .arm = Fail(FileOp::kOpen, "AREAS2.DAT", 1, EACCES),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(
           Concat(kSysops, {kList1Done, kList2Done, "", ConferenceRow("PUBLIC"),
                            "Error File Area file not found"}),
           WholeLine("  conference record 2 (line 3 of "
                     "MASTER.DAT, PUBLIC): area file "
                     "AREAS2.DAT: permission denied")),
       .paused = false,
       .list = "one\r\ntwo\r\n",
       .archived = kNone},
      // Archived, and the night's loss said at its end.
      {.what = "access denied: a listing",
       .arm = Fail(FileOp::kOpen, "LIST1.TXT", 1, EACCES),
       .report = "",
       .status = kLostListingsStatus,
       .rows = Concat(kSysops, {AreaRow("LIST1.TXT", "Uploads", "ERROR!"),
                                kList2Done, "", ConferenceRow("PUBLIC"),
                                kList3Done, "", "Stage 2 - Compres Master List",
                                "2 areas added, 1 showed ERROR!:",
                                "  conference SYSOPS, area Uploads: LIST1.TXT: "
                                "permission denied"}),
       .paused = false,
       .list = kNone,
       .archived = "two\r\nthree\r\n"},
      {.what = "access denied: MASTER.CFG at stage 2",
       .arm = Fail(FileOp::kOpen, "MASTER.CFG", 2, EACCES),
       .report = "Runtime error 005 at 0002:0030.\r\n",
       .status = 5,
       .rows = kStage2,
       .paused = false,
       .list = kAll.c_str(),
       .archived = kNone},
      {.what = "access denied: the archiver's file",
       .arm = Fail(FileOp::kOpen, "PACK", 1, EACCES),
       .report = "",
       .status = kHandledFailureStatus,
       .rows =
           Concat(kStage2, {"ERROR: MASTER.CFG is incorect please correct!",
                            "  line 1 of MASTER.CFG: PACK: permission denied"}),
       .paused = true,
       .list = kAll.c_str(),
       .archived = kNone},
      // Stage 2's delete and the home directory.
      {.what = "delete of master.lst fails",
       .arm = Fail(FileOp::kDelete, "master.lst", 1, EACCES),
       .report = "Runtime error 005 at 0005:0020.\r\n",
       .status = 5,
       .rows = kStage2,
       .paused = false,
       .list = kAll.c_str(),
       .archived = kAll.c_str()},
      {.what = "change to the home directory fails",
       .arm =
           [](FakeFileSystem& files) {
             // Written out because the path is the home itself, while Fail() names something below
             // it. The change of directory comes before master.lst is created, so no list is left.
             files.FailCall(FileOp::kChangeDirectory, "/home", 1, EACCES);
           },
       .report = "Runtime error 005 at 0001:0010.\r\n",
       .status = 5,
       .rows = kBeforeWindow,
       .paused = false,
       .list = kNone,
       .archived = kNone,
       .host = Host,
       .change = {},
       .words = "OQLST: changing to the home directory /home failed: "
                "permission denied (error 5)\n"},
      // Files missing or wrong: a message and its cause.
      // Not there at all: nothing is made in the home.
      {.what = "MASTER.CFG missing",
       .arm = Remove("/home/MASTER.CFG"),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(Concat(kBeforeWindow, {"ERROR: Cant find MASTER.CFG"}),
                      WholeLine("  no MASTER.CFG in the home /home, the "
                                "directory of the program file: the "
                                "program's file name must start with "
                                "OQLST and be at most 12 characters")),
       .paused = true,
       .list = kNone,
       .archived = kNone,
       .host = HostWithLeftovers},
      // There but no file: as far as the open at stage 1.
      {.what = "MASTER.CFG a directory",
       .arm =
           [](FakeFileSystem& files) {
             // The file has to go first so that a directory can take its name.
             files.Delete("/home/MASTER.CFG");
             // The name now exists, so the run does not stop where a missing MASTER.CFG stops it.
             // It creates master.lst and then fails to open the directory as a file, which is why
             // an empty list remains and the cause reads "permission denied".
             files.AddDirectory("/home/MASTER.CFG");
           },
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kBeforeWindow, {"ERROR: Cant find MASTER.CFG",
                                      "  /home/MASTER.CFG: permission denied"}),
       .paused = true,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers},
      {.what = "host configuration missing",
       .arm = Remove("/home/HOST.CFG"),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kBeforeWindow,
                      {"ERROR: MASTER.CFG is incorect please correct!",
                       "  line 3 of MASTER.CFG: HOST.CFG: no such file"}),
       .paused = true,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers},
      {.what = "MASTER.CFG of two lines",
       .arm = {},
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kBeforeWindow,
                      {"ERROR: MASTER.CFG is incorect please correct!",
                       "  line 3 of MASTER.CFG is empty"}),
       .paused = true,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers,
       .change =
           [](HostFixture& host) { host.File("MASTER.CFG", "PACK\r\nx\r\n"); }},
      {.what = "MASTER.DAT missing",
       .arm = Remove("/home/MASTER.DAT"),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(kStage1, {"ERROR: Cant find MASTER.DAT",
                                "  /home/MASTER.DAT: no such file"}),
       .paused = true,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers},
      {.what = "area file missing",
       .arm = Remove("/srv/bbs/AREAS2.DAT"),
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(
           Concat(kFirstConferenceRows, {"", ConferenceRow("PUBLIC"),
                                         "Error File Area file not found"}),
           WholeLine("  conference record 2 (line 3 of "
                     "MASTER.DAT, PUBLIC): area file "
                     "/srv/bbs/AREAS2.DAT: no such file")),
       .paused = false,
       .list = "one\r\ntwo\r\n",
       .archived = kNone,
       .host = HostWithLeftovers},
      {.what = "area file path starting with NUL",
       .arm = {},
       .report = "",
       .status = kHandledFailureStatus,
       .rows = Concat(
           Concat(kFirstConferenceRows, {"", ConferenceRow("PUBLIC"),
                                         "Error File Area file not found"}),
           WholeLine("  conference record 2 (line 3 of "
                     "MASTER.DAT, PUBLIC): the area file's "
                     "name is empty")),
       .paused = false,
       .list = "one\r\ntwo\r\n",
       .archived = kNone,
       .host = HostWithLeftovers,
       .change =
           [](HostFixture& host) {
             // The length of 11 is 1 for the NUL and 10 for AREAS2.DAT; without it the string
             // would be empty and the record would not hold the bytes after the NUL. The name ends
             // at the NUL, so the run must report it as empty and not look for AREAS2.DAT.
             host.Conference(2, "PUBLIC", std::string("\0AREAS2.DAT", 11));
           }},
      // Failed checks of the host's files: the report.
      {.what = "conference beyond the end of the conference file",
       .arm = {},
       .report = "Runtime error 100 at 0003:0050.\r\n",
       .status = 100,
       .rows = Concat(kFirstConferenceRows, {"", " Prosessing conference,"}),
       .paused = false,
       .list = "one\r\ntwo\r\n",
       .archived = kNone,
       .host = HostWithLeftovers,
       .change =
           [](HostFixture& host) {
             host.Selection({"1", "0", "0", "1"});
           },
       .words = "OQLST: reading the name of conference record 3 (line 4 of "
                "MASTER.DAT selects it; the conference file "
                "/home/CONF.@@@ holds 3 records) failed: read past the "
                "end of the file (error 100)\n"},
      {.what = "conference file missing",
       .arm = {},
       .report = "Runtime error 002 at 0003:0030.\r\n",
       .status = 2,
       .rows = Concat(kBeforeWindow, {"Stage 1 - Reading NOCONF.@@@"}),
       .paused = false,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers,
       .change =
           [](HostFixture& host) { host.HostConfig("HOST.CFG", "NOCONF"); },
       .words = "OQLST: opening the conference file NOCONF.@@@ (line 31 of "
                "HOST.CFG plus .@@@, tried as /home/NOCONF.@@@) failed: no "
                "such file (error 2)\n"},
      {.what = "host configuration shorter than 31 lines",
       .arm = {},
       .report = "Runtime error 002 at 0003:0030.\r\n",
       .status = 2,
       .rows = Concat(kBeforeWindow, {"Stage 1 - Reading .@@@"}),
       .paused = false,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers,
       .change = [](HostFixture& host) { host.File("HOST.CFG", "CONF\r\n"); },
       .words = "OQLST: opening the conference file .@@@ (line 31 of "
                "HOST.CFG plus .@@@, tried as /home/.@@@) failed: no such "
                "file (error 2)\n"},
      {.what = "full disk, the first listing not copied whole",
       .arm =
           [](FakeFileSystem& files) {
             // Two of the first listing's 5 bytes fit. The copy fails partway through a listing,
             // and the partial list is deleted just as when the limit falls between two listings.
             files.LimitFileSize("/home/master.lst", 2);
           },
       .report = "Runtime error 101 at 0004:0010.\r\n",
       .status = 101,
       .rows = Concat(
           Rows(kFirstConferenceRows.begin(), kFirstConferenceRows.end() - 2),
           {kList1Open}),
       .paused = false,
       .list = kNone,
       .archived = kNone,
       .host = HostWithLeftovers,
       .change = {},
       .words = "OQLST: copying the listing of area record 0 into master.lst "
                "(conference SYSOPS, area Uploads) failed: disk full (error "
                "101); the partial master.lst is deleted\n"},
      {.what = "read error in a listing",
       .arm = Fail(FileOp::kRead, "LIST1.TXT", 1, EIO),
       .report = "Runtime error 161 at 0004:0010.\r\n",
       .status = 161,
       .rows = Concat(
           Rows(kFirstConferenceRows.begin(), kFirstConferenceRows.end() - 2),
           {kList1Open}),
       .paused = false,
       .list = "",
       .archived = kNone,
       .host = HostWithLeftovers,
       .change = {},
       .words = "OQLST: copying the listing of area record 0 into master.lst "
                "(conference SYSOPS, area Uploads) failed: read fault (error "
                "161)\n"},
      // The first read takes the whole file; the test after its
      // last line is the first to read again.
      {.what = "read error on a line of MASTER.DAT",
       .arm = Fail(FileOp::kRead, "MASTER.DAT", 2, EIO),
       .report = "Runtime error 161 at 0002:0060.\r\n",
       .status = 161,
       .rows = Concat(kFirstConferenceRows,
                      {"", ConferenceRow("PUBLIC"), kList3Done}),
       .paused = false,
       .list = kAll.c_str(),
       .archived = kNone,
       .host = HostWithLeftovers,
       .change = {},
       .words = "OQLST: testing whether MASTER.DAT ends before line 4 "
                "failed: read fault (error 161)\n"},
  };
  // With output held for a timer that never fires, every ending (a report
  // and a message included) still shows every row, and the archiver starts
  // with everything before it shown and the timer stopped.
  for (bool timer : {false, true}) {
    // Tells the two rounds apart in a failure message, since the case names are the same in both.
    SCOPED_TRACE(timer ? "held for a timer" : "sent at blocking calls");
    for (const Case& c : cases) {
      // Made anew from the case's function, so neither an earlier case nor the earlier round can
      // have altered the files.
      HostFixture host = c.host();
      // An empty std::function throws when called, hence the test; most cases leave the fixture as
      // it is.
      if (c.change) c.change(host);
      WholeRun run(host, c.arm, false, timer);
      // Asks what the run did, not what the case expects; an archiver started against expectation
      // is caught in CheckEnding().
      if (run.archived) {
        // The expected rows up to and including the stage 2 row, hence the + 1. Rows after it,
        // such as the list of lost listings, come once the archiver has finished and must not be
        // looked for here. A case in which the archiver starts has to contain that row, as the
        // step past the match relies on finding it.
        Rows before(
            c.rows.begin(),
            std::find(c.rows.begin(), c.rows.end(), kStage2.back()) + 1);
        // The log's opening line, then the screen's rows.
        Rows at_archiver = SplitLog(run.log_at_archiver);
        // front() and erase() below need an element; a failure here ends the whole test and not
        // just this case.
        ASSERT_FALSE(at_archiver.empty()) << c.what;
        EXPECT_TRUE(at_archiver.front().starts_with("OQLST 1.0 started "))
            << c.what;
        // Leaves the screen's rows alone, so they can be compared with the case's rows.
        at_archiver.erase(at_archiver.begin());
        EXPECT_EQ(at_archiver, before) << c.what;
        // Holds in both rounds: with no timer in use there is none to stop, and with one it must
        // be stopped before the archiver starts.
        EXPECT_FALSE(run.timer_at_archiver) << c.what;
      }
      // Done for each case, whether it archives or not, and after the checks on the archiver's
      // start.
      CheckEnding(run, c);
    }
  }
}

// Uses EXPECT throughout, so one wrong part of an ending does not hide the others. Each message
// carries the name of the case, as the table is run in a loop.
void CheckEnding(const WholeRun& run, const Case& c) {
  {
    EXPECT_EQ(run.process.standard_output(), c.report) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    // A report is followed by its line in words on standard error.
    const std::string& words = run.process.standard_error();
    // Three ways: exact words if the case gives them, silence if there is no report, and otherwise
    // just the frame of the line, with the error number tied to the exit status.
    if (c.words != nullptr) {
      EXPECT_EQ(words, c.words) << c.what;
    } else if (c.report.empty()) {
      EXPECT_EQ(words, "") << c.what;
    } else {
      // The number is written without padding: status 5 must end the line with "(error 5)"
      // although the report on standard output shows it as 005.
      EXPECT_TRUE(
          words.starts_with("OQLST: ") &&
          words.ends_with(" (error " + std::to_string(c.status) + ")\n"))
          << c.what << ": " << words;
    }
    EXPECT_EQ(run.LogRows(), c.rows) << c.what;
    // The fake device records its pauses instead of waiting, so this demands exactly one pause of
    // 100 ms or none at all; a second pause would fail as well.
    EXPECT_EQ(run.console_device.sleeps(),
              c.paused ? std::vector<int>{100} : std::vector<int>{})
        << c.what;
    // Existence is checked apart from content, since an empty master.lst and a missing one are
    // different endings.
    EXPECT_EQ(run.ListExists(), c.list != nullptr) << c.what;
    if (c.list != nullptr) {
      EXPECT_EQ(run.List(), c.list) << c.what;
    }
    // A list left in the home does not show whether the archiver ran: when the delete at stage 2
    // fails, the case expects both the list in place and the archiver started.
    EXPECT_EQ(run.archived, c.archived != nullptr) << c.what;
    if (c.archived != nullptr) {
      EXPECT_EQ(run.archived_list, c.archived) << c.what;
    }
  }
}

}  // namespace
}  // namespace oqlst
