// master.lst in the forms MASTER.INI asks for: headings, totals, header,
// footer and templates, against lists written by hand; and without those
// keys, the listings byte for byte as ever.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "platform/error_numbers.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

// The listings as boards write them: a code page 437 banner, a grouped
// size, a continuation line, a four-digit year; a listing whose last line
// has no end; one that ends in a Ctrl-Z.
constexpr char kNewListing[] =
    "\xDB NEW FILES \xDB\r\n"
    "DOORKIT2.ZIP  88,320 10-28-94  Door kit\r\n"
    "                              | games in C\r\n"
    "NODELIST.Z44 201533 10-31-1994  Nodelist\r\n";
// One file of one byte: this is what makes the singular " 1 file, 1 byte" in the built-in totals,
// and the missing line end shows whether the next line written starts on its own row.
constexpr char kOldListing[] = "OLD.ZIP 1 01-01-80 First";
constexpr char kCppListing[] = "CPPTUT.ZIP  54321 12-30-26  A tutorial\r\n\x1a";

// The settings are the whole text of MASTER.INI. The banner, footer and template files are laid
// down in every case, but they reach the list only when a key names them.
HostFixture ListsHost(const std::string& settings) {
  HostFixture host;
  host.Config("/home/PACK", "host/HOST.CFG");
  host.File("PACK", "#!/bin/sh\n");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  // Conferences 0 and 2 are selected and 1 is not, so the expected lists hold NEW.LST, OLD.LST and
  // CPP.LST: three areas, and nothing of SKIPPED.LST.
  host.Selection({"1", "0", "1"});
  host.Conference(0, "MAIN", "host/AREAS0");
  host.Conference(1, "SKIPPED", "host/AREAS1");
  host.Conference(2, "PROGRAMMING", "host/AREAS2");
  host.Area("host/AREAS0", "host/NEW.LST", "New uploads");
  host.Area("host/AREAS0", "host/OLD.LST", "Old files");
  host.Area("host/AREAS1", "host/SKIPPED.LST", "Not wanted");
  host.Area("host/AREAS2", "host/CPP.LST", "C and C++");
  host.Listing("host/NEW.LST", kNewListing);
  host.Listing("host/OLD.LST", kOldListing);
  host.Listing("host/SKIPPED.LST", "SKIP.ZIP 1 01-01-94 must not appear\r\n");
  host.Listing("host/CPP.LST", kCppListing);
  host.File("HEAD.ANS", "\xC9\xCD DEMO BBS \xCD\xBB\r\n");
  host.File("FOOT.ANS", "Call again!\r\n");
  host.File("CONF.TPL", "== {conference} ({date}) ==\r\n");
  // A doubled brace stands for one literal brace: "{{new}" comes out as "{new}" and is not looked
  // up as a field.
  host.File("AREA.TPL", "-- {area}: {listing} in {conference} {{new} --\r\n");
  host.File("AFOOT.TPL", "   {files} files, {bytes} bytes in {area}\r\n");
  host.File("CFOOT.TPL", "== end of {conference}: {files}/{bytes} ==\r\n");
  if (!settings.empty()) host.File("MASTER.INI", settings);
  return host;
}

// An empty log gives an empty string, so the caller's check fails with a message instead of
// calling back() on an empty vector.
std::string ClosingLine(const WholeRun& run) {
  std::vector<std::string> log = SplitLog(run.console_device.log());
  return log.empty() ? std::string() : log.back();
}

// Each row is 79 columns: two corners around 77 bars, or two sides and two blanks around a field
// of 75. "MAIN" is followed by 71 blanks of padding. The name must be no longer than 75 bytes,
// since the unsigned subtraction would wrap.
std::string Box(std::string_view name) {
  return "\xC9" + std::string(77, '\xCD') + "\xBB\r\n\xBA " +
         std::string(name) + std::string(75 - name.size(), ' ') + " \xBA\r\n" +
         "\xC8" + std::string(77, '\xCD') + "\xBC\r\n";
}
// As wide as the box, 79 columns.
const std::string kRule(79, '\xC4');

TEST(RunListsTest, WithoutTheKeysTheListIsTheListingsByteForByte) {
  const std::string exact =
      std::string(kNewListing) + kOldListing + kCppListing;
  // Settings that must change nothing: an empty file, a blank line, a skip of a listing whose
  // conference is not selected anyway, and both switches turned off, in either letter case.
  for (const char* settings :
       {"", "\r\n", "# nothing\r\nskip = host/SKIPPED.LST\r\n",
        "headings = no\r\ntotals = NO\r\n"}) {
    SCOPED_TRACE(settings);
    // An empty MASTER.INI too: ListsHost writes none for "".
    HostFixture host = ListsHost(settings);
    if (std::string_view(settings).empty()) host.File("MASTER.INI", "");
    WholeRun run(host);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.archived_list, exact);
    EXPECT_TRUE(ClosingLine(run).starts_with(
        "OQLST 1.0 ended with status 0: 3 areas added, 0 showed ERROR!, "))
        << ClosingLine(run);
  }
  // The case the loop leaves out: no MASTER.INI at all gives the same list as an empty one.
  WholeRun absent(ListsHost(""));
  EXPECT_FALSE(absent.file_system.Exists("/home/MASTER.INI"));
  EXPECT_EQ(absent.archived_list, exact);
}

TEST(RunListsTest, HeadingsTotalsHeaderAndFooterInTheirBuiltInForms) {
  WholeRun run(
      ListsHost("headings = yes\r\ntotals = yes\r\nheader = HEAD.ANS\r\n"
                "footer = FOOT.ANS\r\n"));
  ASSERT_EQ(run.status, 0);
  // The sums by hand: 88,320 + 201,533 = 289,853 for New uploads, one byte more for MAIN, and
  // 54,321 more makes 344,175 for all. OLD.LST and CPP.LST do not end in a line end, so one is
  // added before their totals; NEW.LST does and gets none.
  const std::string expected =
      "\xC9\xCD DEMO BBS \xCD\xBB\r\n"
      "\r\n" +
      Box("MAIN") +
      "\r\n"
      " New uploads (host/NEW.LST)\r\n" +
      kRule + "\r\n" + kNewListing +
      " 2 files, 289,853 bytes\r\n"
      "\r\n"
      " Old files (host/OLD.LST)\r\n" +
      kRule + "\r\n" + kOldListing +
      "\r\n"
      " 1 file, 1 byte\r\n"
      "\r\n"
      " MAIN: 3 files, 289,854 bytes\r\n"
      "\r\n" +
      Box("PROGRAMMING") +
      "\r\n"
      " C and C++ (host/CPP.LST)\r\n" +
      kRule + "\r\n" + kCppListing +
      "\r\n"
      " 1 file, 54,321 bytes\r\n"
      "\r\n"
      " PROGRAMMING: 1 file, 54,321 bytes\r\n"
      "\r\n"
      " All conferences: 4 files, 344,175 bytes, 01-02-2026 03:04\r\n"
      "Call again!\r\n";
  EXPECT_EQ(run.archived_list, expected);
  // With totals on, the closing line also counts the files; without them it names only the areas.
  EXPECT_TRUE(ClosingLine(run).starts_with(
      "OQLST 1.0 ended with status 0: 3 areas added, 4 files, 0 showed "
      "ERROR!, "))
      << ClosingLine(run);
}

TEST(RunListsTest, EveryKeyOnWithTemplates) {
  // The last three keys must leave master.lst alone: the new-files list is a list of its own, and
  // the skipped name matches no area.
  WholeRun run(
      ListsHost("headings = yes\r\n"
                "totals = yes\r\n"
                "header = HEAD.ANS\r\n"
                "footer = FOOT.ANS\r\n"
                "conference-heading-template = CONF.TPL\r\n"
                "area-heading-template = AREA.TPL\r\n"
                "area-footer-template = AFOOT.TPL\r\n"
                "conference-footer-template = CFOOT.TPL\r\n"
                "new-files = 30\r\n"
                "new-files-name = RECENT\r\n"
                "skip = host/NOT-THERE.LST\r\n"));
  ASSERT_EQ(run.status, 0);
  // Templates bring no blank lines or plurals of their own, hence "1 files, 1 bytes", while the
  // numbers are still grouped. The line for all conferences has no template here and keeps its
  // built-in form.
  const std::string expected =
      std::string("\xC9\xCD DEMO BBS \xCD\xBB\r\n") +
      "== MAIN (01-02-2026) ==\r\n"
      "-- New uploads: host/NEW.LST in MAIN {new} --\r\n" +
      kNewListing +
      "   2 files, 289,853 bytes in New uploads\r\n"
      "-- Old files: host/OLD.LST in MAIN {new} --\r\n" +
      kOldListing +
      "\r\n"
      "   1 files, 1 bytes in Old files\r\n"
      "== end of MAIN: 3/289,854 ==\r\n"
      "== PROGRAMMING (01-02-2026) ==\r\n"
      "-- C and C++: host/CPP.LST in PROGRAMMING {new} --\r\n" +
      kCppListing +
      "\r\n"
      "   1 files, 54,321 bytes in C and C++\r\n"
      "== end of PROGRAMMING: 1/54,321 ==\r\n"
      "\r\n"
      " All conferences: 4 files, 344,175 bytes, 01-02-2026 03:04\r\n"
      "Call again!\r\n";
  EXPECT_EQ(run.archived_list, expected);
}

// An area whose listing cannot be opened gets no heading; a conference
// with none opened none either.
TEST(RunListsTest, AnAreaThatShowsErrorGetsNoHeading) {
  HostFixture host = ListsHost("headings = yes\r\n");
  host.Area("host/AREAS2", "host/GONE.LST", "Gone");
  // GONE.LST was never laid down and the callback deletes CPP.LST, so both areas of PROGRAMMING
  // fail and its box must not appear either.
  WholeRun run(host,
               [](FakeFileSystem& fs) { fs.Delete("/home/host/CPP.LST"); });
  // Lost listings do not stop the run: the list is still archived with MAIN's areas, and the
  // status tells of the loss.
  EXPECT_EQ(run.status, 23);
  EXPECT_EQ(run.archived_list.find("PROGRAMMING"), std::string::npos);
  EXPECT_EQ(run.archived_list.find("GONE"), std::string::npos);
  EXPECT_NE(run.archived_list.find(" Old files (host/OLD.LST)"),
            std::string::npos);
}

// A failed read of a listing, or a full disk, read through the copier's
// own buffer, gets the copy's report as a copy by the system does, and a
// full disk leaves no part of a list.
TEST(RunListsTest, AFailedReadOrWriteIsTheCopysReport) {
  {
    WholeRun run(ListsHost("totals = yes\r\n"), [](FakeFileSystem& fs) {
      fs.FailCall(FileOp::kRead, "/home/host/OLD.LST", 1, EIO);
    });
    EXPECT_EQ(run.status, kErrorReadFault);
    EXPECT_FALSE(run.archived);
    // Area records count from 0, so OLD.LST, the second area of AREAS0, is record 1.
    EXPECT_NE(run.process.standard_error().find("area record 1"),
              std::string::npos)
        << run.process.standard_error();
  }
  {
    WholeRun run(ListsHost("headings = yes\r\n"), [](FakeFileSystem& fs) {
      // The box for MAIN alone takes 3 rows of 81 bytes, 243 in all, so a limit of 100 is passed
      // within the heading, before any listing is copied.
      fs.LimitFileSize("/home/master.lst", 100);
    });
    EXPECT_EQ(run.status, kErrorShortWrite);
    EXPECT_FALSE(run.archived);
    EXPECT_FALSE(run.ListExists());
  }
}

}  // namespace
}  // namespace oqlst
