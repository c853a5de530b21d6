#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "fuzz/run_check.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

// Name fields that would drive a terminal if their bytes reached it as
// they are: escape sequences (colours, clear, title), C1 controls (CSI,
// OSC, ST), DEL, high bytes and NULs.
const std::string kConferenceName(
    "\x1b[31m\x9b"
    "1m\x9d\xff\0\x1b]",
    13);
const std::string kAreaName(
    "\x1b]0;owned\x1b\\\x8d\x90\x9c\x7f\x80\xfe\0\0\x1b[2J\xe2\x86", 25);
// The listing's own name is shown too, and it names a real file.
const std::string kListingName(
    "\x1b[H\x1b[2J\x9b"
    "5nLIST");
const std::string kListing = "\x1b]0;inside a listing\a\x1b[0m\r\n";

HostFixture HostileHost() {
  HostFixture host;
  host.Config("PACK", "HOST.CFG");
  host.File("PACK", "");
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1"});
  host.Conference(0, kConferenceName, "AREAS0.DAT");
  host.Area("AREAS0.DAT", kListingName, kAreaName);
  host.Listing(kListingName, kListing);
  return host;
}

std::string Glyphs(std::string_view bytes) {
  std::string glyphs;
  for (char byte : bytes) glyphs += Cp437Glyph(static_cast<uint8_t>(byte));
  return glyphs;
}

// What a row holds: trailing blanks (and NULs, drawn blank) trimmed.
std::string TrimmedGlyphs(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(HostileBytesTest, NameBytesReachTheTerminalOnlyAsGlyphs) {
  WholeRun run(HostileHost(), {}, /*has_terminal=*/true);
  ASSERT_EQ(run.status, 0);
  const std::string& terminal = run.console_device.terminal();
  // Only the console's own sequences and UTF-8 glyphs.
  EXPECT_EQ(CheckTerminalStream(terminal), "");
  // Each field is drawn cell after cell as its glyphs.
  EXPECT_NE(terminal.find(" Prosessing conference, " + Glyphs(kConferenceName)),
            std::string::npos);
  EXPECT_NE(terminal.find(Glyphs(kListingName)), std::string::npos);
  EXPECT_NE(terminal.find(Glyphs(kAreaName) + " done."), std::string::npos);
  // The listing is copied byte for byte and never shown.
  EXPECT_EQ(run.archived_list, kListing);
  EXPECT_EQ(terminal.find(Glyphs("inside a listing")), std::string::npos);
}

TEST(HostileBytesTest, NameBytesReachTheLogOnlyAsGlyphs) {
  WholeRun run(HostileHost());
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(CheckLogStream(run.console_device.log()), "");
  const std::vector<std::string> rows = run.LogRows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[4], TrimmedGlyphs(" Prosessing conference, " +
                                   Glyphs(kConferenceName)));
  std::string path_field = kListingName;
  path_field.resize(30, '\0');
  EXPECT_EQ(rows[5], "   Adding: " + Glyphs(path_field) + " - " +
                         Glyphs(kAreaName) + " done.");
  EXPECT_EQ(run.archived_list, kListing);
}

// Line 1 of MASTER.CFG is one program's name, blanks and all: never a
// command line for a shell.
TEST(HostileBytesTest, ArchiverLineIsOneProgramName) {
  struct Case {
    const char* line;
    bool file_exists;
  };
  for (const Case c :
       {Case{"/bin/sh -c reboot", false}, Case{"PACK -c reboot", false},
        Case{"PACK -c reboot", true}}) {
    HostFixture host = HostileHost();
    host.Config(c.line, "HOST.CFG");
    if (c.file_exists) host.File(c.line, "");
    WholeRun run(host);
    EXPECT_EQ(run.status, c.file_exists ? 0 : kHandledFailureStatus) << c.line;
    if (c.file_exists) {
      ASSERT_EQ(run.process.runs().size(), 1u) << c.line;
      EXPECT_EQ(run.process.runs()[0].path, c.line);
      EXPECT_EQ(run.process.runs()[0].argv,
                (std::vector<std::string>{c.line, "MASTER.ZIP", "MASTER.LST",
                                          "-EX"}));
    } else {
      EXPECT_TRUE(run.process.runs().empty()) << c.line;
      const std::vector<std::string> rows = run.LogRows();
      ASSERT_GE(rows.size(), 2u);
      EXPECT_EQ(rows[rows.size() - 2],
                "ERROR: MASTER.CFG is incorect please correct!")
          << c.line;
      // The whole line is named as the file that is missing.
      EXPECT_TRUE(rows.back().starts_with(
          std::string("  line 1 of MASTER.CFG: ") + c.line + ": "))
          << rows.back();
      EXPECT_EQ(run.List(), kListing) << c.line;
    }
  }
}

// A listing or area file that is the master list itself is not read while
// the master list is written: copied into itself it would grow for ever.
TEST(HostileBytesTest, MasterListIsNeverItsOwnListingOrAreaFile) {
  HostFixture host = HostileHost();
  host.Selection({"1", "1"});
  host.Area("AREAS0.DAT", "master.lst", "Itself");
  host.Conference(1, "LOOP", "master.lst");
  WholeRun run(host);
  EXPECT_EQ(run.status, kHandledFailureStatus);
  const std::vector<std::string> rows = run.LogRows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[6], AreaRow("master.lst", "Itself", "ERROR!"));
  EXPECT_EQ(rows[8], ConferenceRow("LOOP"));
  EXPECT_EQ(rows[9], "Error File Area file not found");
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 10, rows.end()),
            WholeLine("  conference record 1 (line 2 of MASTER.DAT, LOOP): "
                      "area file master.lst: permission denied"));
  EXPECT_EQ(run.List(), kListing);
}

}  // namespace
}  // namespace oqlst
