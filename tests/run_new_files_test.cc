// The new-files list in a whole run: what goes into it, its file's life
// beside master.lst, and its archiver after MASTER.ZIP's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using Rows = std::vector<std::string>;

// The run's date is the fake process's, 2026-01-02: seven days back is
// 12-26-25.
constexpr char kUploads[] =
    "Uploads of the week\r\n"
    "TODAY.ZIP     1024 01-02-26 Today's file\r\n"
    " | and its continuation line\r\n"
    "EDGE.ZIP      2048 12-26-25 Seven days back\r\n"
    "                            still new\r\n"
    "OLD.ZIP       4096 12-25-25 Eight days back\r\n"
    "  | not new either\r\n"
    "NEXT.ZIP       512 01-03-26 After the run's date\r\n";
constexpr char kOld[] = "ANCIENT.ARJ  999 05-17-94 Nothing new here\r\n";
constexpr char kBanner[] = "\xC9\xCD\xCD\xBB No file lines at all\r\n";
constexpr char kCpp[] = "CPPTUT.ZIP 54,321 12-31-2025 A tutorial\n\x1a";

// The new-files lines of the host below, with DAYS 7.
constexpr char kNewOfTheWeek[] =
    "TODAY.ZIP     1024 01-02-26 Today's file\r\n"
    " | and its continuation line\r\n"
    "EDGE.ZIP      2048 12-26-25 Seven days back\r\n"
    "                            still new\r\n"
    "CPPTUT.ZIP 54,321 12-31-2025 A tutorial\n";

// Two selected conferences: one with an area of new files and areas with
// none, one whose only area has a file of five-digit size and four-digit
// year.
HostFixture NewFilesHost(const std::string& master_ini) {
  HostFixture host;
  host.Config("/home/PACK", "host/HOST.CFG");
  host.File("PACK", "#!/bin/sh\n");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1", "1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Conference(1, "PROGRAMMING", "host/AREAS1");
  host.Area("host/AREAS0", "host/UPLOADS.LST", "Uploads");
  host.Area("host/AREAS0", "host/OLD.LST", "Old files");
  host.Area("host/AREAS0", "host/BANNER.LST", "Banner only");
  host.Area("host/AREAS1", "host/CPP.LST", "C and C++");
  host.Listing("host/UPLOADS.LST", kUploads);
  host.Listing("host/OLD.LST", kOld);
  host.Listing("host/BANNER.LST", kBanner);
  host.Listing("host/CPP.LST", kCpp);
  if (!master_ini.empty()) host.File("MASTER.INI", master_ini);
  return host;
}

std::string ClosingLine(const WholeRun& run) {
  std::vector<std::string> log = SplitLog(run.console_device.log());
  return log.empty() ? std::string() : log.back();
}

std::vector<std::vector<std::string>> ArchiverWords(const WholeRun& run) {
  std::vector<std::vector<std::string>> words;
  for (const FakeProgramRun& program : run.process.runs()) {
    words.push_back(program.argv);
  }
  return words;
}

// Without the key nothing changes: no second list, one archiver, the
// master list the listings back to back.
TEST(RunNewFilesTest, WithoutTheKeyThereIsNoSecondList) {
  for (const char* ini : {"", "# nothing set\r\n", "new-files-name = NEW7\n"}) {
    SCOPED_TRACE(ini);
    WholeRun run(NewFilesHost(ini));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.archived_list, std::string(kUploads) + kOld + kBanner + kCpp);
    EXPECT_EQ(ArchiverWords(run),
              (std::vector<std::vector<std::string>>{
                  {"/home/PACK", "MASTER.ZIP", "MASTER.LST", "-EX"}}));
    for (const char* name : {"/home/newfiles.lst", "/home/new7.lst"}) {
      EXPECT_FALSE(run.file_system.Exists(name)) << name;
      for (const FakeFileCall& call : run.file_system.calls()) {
        EXPECT_NE(call.path, name);
      }
    }
  }
}

// The file lines of DAYS back exactly and of the run's date go in, with
// their continuation lines; one day more, or a date after the run's, does
// not; areas with none are left out, and master.lst stays whole.
TEST(RunNewFilesTest, TheListHoldsTheFileLinesOfTheLastDays) {
  WholeRun run(NewFilesHost("new-files = 7\r\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.archived_lists["MASTER.LST"],
            std::string(kUploads) + kOld + kBanner + kCpp);
  EXPECT_EQ(run.archived_lists["NEWFILES.LST"], kNewOfTheWeek);
  EXPECT_EQ(ArchiverWords(run),
            (std::vector<std::vector<std::string>>{
                {"/home/PACK", "MASTER.ZIP", "MASTER.LST", "-EX"},
                {"/home/PACK", "NEWFILES.ZIP", "NEWFILES.LST", "-EX"}}));
  EXPECT_FALSE(run.ListExists());
  EXPECT_FALSE(run.file_system.Exists("/home/newfiles.lst"));
  EXPECT_TRUE(ClosingLine(run).starts_with(
      "OQLST 1.0 ended with status 0: 4 areas added, 0 showed ERROR!, "))
      << ClosingLine(run);
}

// DAYS 1: the run's date and the day before; a file of 12-31-2025, two
// days back, is out, and the list takes its name from new-files-name.
TEST(RunNewFilesTest, OneDayBackIsTheDayBefore) {
  WholeRun run(NewFilesHost("new-files = 1\r\nnew-files-name = Week_1\r\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.archived_lists["WEEK_1.LST"],
            "TODAY.ZIP     1024 01-02-26 Today's file\r\n"
            " | and its continuation line\r\n");
  EXPECT_EQ(ArchiverWords(run).back(),
            (std::vector<std::string>{"/home/PACK", "WEEK_1.ZIP", "WEEK_1.LST",
                                      "-EX"}));
  EXPECT_FALSE(run.file_system.Exists("/home/week_1.lst"));
}

// The second archiver's failure keeps its list, leaves MASTER.ZIP as made
// and ends with 1 over the 23 of a lost listing; the first's keeps both
// lists and starts no second.
TEST(RunNewFilesTest, AFailedArchiverKeepsTheListsItDidNotArchive) {
  for (bool first_fails : {false, true}) {
    SCOPED_TRACE(first_fails ? "first fails" : "second fails");
    HostFixture host = NewFilesHost("new-files = 7\r\n");
    host.Area("host/AREAS1", "host/GONE.LST", "Missing");
    const ProgramOutcome exited_3 = {true, true, 3, 0};
    WholeRun run(host, {}, false, false, [&](FakeProcess& process) {
      if (first_fails) {
        process.set_outcomes({exited_3});
      } else {
        process.set_outcomes({{true, true, 0, 0}, exited_3});
      }
    });
    EXPECT_EQ(run.status, kHandledFailureStatus);
    const Rows rows = run.LogRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2],
              first_fails ? "ERROR: Archiver failed, MASTER.LST kept"
                          : "ERROR: Archiver failed, NEWFILES.LST kept");
    EXPECT_EQ(rows.back(), "  /home/PACK exited with status 3");
    EXPECT_NE(ClosingLine(run).find(", 1 showed ERROR!"), std::string::npos)
        << ClosingLine(run);
    EXPECT_EQ(run.process.runs().size(), first_fails ? 1u : 2u);
    EXPECT_EQ(run.file_system.Contents("/home/newfiles.lst"), kNewOfTheWeek);
    EXPECT_EQ(run.ListExists(), first_fails);
  }
}

// A stray list of the name in another case is refused as MASTER.LST is,
// before newfiles.lst is made; the name newfiles.lst of a file of two
// names goes to a new file.
TEST(RunNewFilesTest, TheListIsMadeAndRefusedAsTheMasterListIs) {
  {
    HostFixture host = NewFilesHost("new-files = 7\r\n");
    host.File("NewFiles.Lst", "an old list");
    WholeRun run(host);
    EXPECT_EQ(run.status, kHandledFailureStatus);
    EXPECT_EQ(run.LogRows().back(),
              "  /home/NewFiles.Lst: the archiver could take it for the new "
              "master list");
    EXPECT_FALSE(run.archived);
    EXPECT_FALSE(run.file_system.Exists("/home/newfiles.lst"));
    EXPECT_EQ(run.file_system.Contents("/home/NewFiles.Lst"), "an old list");
  }
  {
    WholeRun run(NewFilesHost("new-files = 7\r\n"), [](FakeFileSystem& fs) {
      fs.AddFile("/home/newfiles.lst", "last night's");
      fs.AddHardLink("/home/kept.lst", "/home/newfiles.lst");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.archived_lists["NEWFILES.LST"], kNewOfTheWeek);
    EXPECT_EQ(run.file_system.Contents("/home/kept.lst"), "last night's");
    const std::string log = run.console_device.log();
    EXPECT_NE(log.find("newfiles.lst had 2 names: this name removed from the "
                       "file and given to a new one"),
              std::string::npos)
        << log;
  }
}

// A kept line that ends its listing without a line end (or at a Ctrl-Z)
// is ended in the list, so that the next kept line starts a line of its
// own.
TEST(RunNewFilesTest, AKeptLineWithoutItsEndStillEndsALine) {
  HostFixture host = NewFilesHost("new-files = 7\r\n");
  host.Listing("host/OLD.LST", "LAST.ZIP 10 01-01-26 No line end");
  host.Listing("host/BANNER.LST", "CUT.ZIP 20 01-01-26 Cut\x1a\r\nafter");
  WholeRun run(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.archived_lists["NEWFILES.LST"],
            "TODAY.ZIP     1024 01-02-26 Today's file\r\n"
            " | and its continuation line\r\n"
            "EDGE.ZIP      2048 12-26-25 Seven days back\r\n"
            "                            still new\r\n"
            "LAST.ZIP 10 01-01-26 No line end\r\n"
            "CUT.ZIP 20 01-01-26 Cut\r\n"
            "CPPTUT.ZIP 54,321 12-31-2025 A tutorial\n");
}

// With headings and totals, in the built-in forms and in templates, with
// the header and the footer: the new-files list has them for its own
// areas and conferences, as master.lst has for all, and the areas with no
// new file leave no heading. The lists are written by hand in tests/data.
TEST(RunNewFilesTest, EveryKeyOnGivesTheListWrittenByHand) {
  struct Case {
    const char* settings;
    const char* expected;  // in tests/data
  };
  const Case cases[] = {
      {"headings = yes\r\n"
       "totals = yes\r\n"
       "header = HEAD.ANS\r\n"
       "footer = FOOT.ANS\r\n"
       "conference-heading-template = CONF.TPL\r\n"
       "area-heading-template = AREA.TPL\r\n"
       "area-footer-template = AFOOT.TPL\r\n"
       "conference-footer-template = CFOOT.TPL\r\n"
       "new-files = 7\r\n"
       "new-files-name = NEWFILES\r\n"
       "skip = host/NOT-THERE.LST\r\n",
       "newfiles-every-key.lst"},
      {"headings = yes\r\ntotals = yes\r\nnew-files = 7\r\n",
       "newfiles-built-in-forms.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    HostFixture host = NewFilesHost(c.settings);
    host.File("HEAD.ANS", "\xC9\xCD NEW THIS WEEK \xCD\xBB\r\n");
    host.File("FOOT.ANS", "Call again!\r\n");
    host.File("CONF.TPL", "== {conference} ({date}) ==\r\n");
    host.File("AREA.TPL", "-- {area}: {listing} --\r\n");
    host.File("AFOOT.TPL", "   {files} new, {bytes} bytes in {area}\r\n");
    host.File("CFOOT.TPL", "== end of {conference}: {files}/{bytes} ==\r\n");
    WholeRun run(host);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.archived_lists["NEWFILES.LST"],
        ReadFile(std::string(OQLST_SOURCE_DIR) + "/tests/data/" + c.expected));
  }
}

// A full disk while either list is written leaves neither: a part of a
// list helps nobody and keeps the disk full.
TEST(RunNewFilesTest, AFullDiskDeletesBothLists) {
  for (const char* full : {"/home/master.lst", "/home/newfiles.lst"}) {
    SCOPED_TRACE(full);
    WholeRun run(NewFilesHost("new-files = 7\r\n"),
                 [&](FakeFileSystem& fs) { fs.LimitFileSize(full, 20); });
    EXPECT_EQ(run.status, 101);
    EXPECT_FALSE(run.archived);
    EXPECT_FALSE(run.ListExists());
    EXPECT_FALSE(run.file_system.Exists("/home/newfiles.lst"));
    EXPECT_TRUE(run.process.standard_error().ends_with(
        "disk full (error 101); the partial master.lst and newfiles.lst are "
        "deleted\n"))
        << run.process.standard_error();
  }
}

}  // namespace
}  // namespace oqlst
