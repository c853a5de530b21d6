// The program run with no controlling terminal, as from cron: its screen
// rows become plain lines on standard error.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line that opens a run's log: the local date and time, and the home.
void ExpectOpeningLine(const std::string& line, const std::string& home) {
  EXPECT_TRUE(std::regex_match(
      line, std::regex("OQLST 1\\.0 started [0-9]{4}-[0-9]{2}-[0-9]{2} "
                       "[0-9]{2}:[0-9]{2}:[0-9]{2} in (.*)")))
      << line;
  EXPECT_TRUE(line.ends_with(" in " + home)) << line;
}

// The line that closes it: the status, the areas added and failed, the
// seconds taken.
void ExpectClosingLine(const std::string& line, const std::string& outcome) {
  EXPECT_TRUE(
      std::regex_match(line, std::regex("OQLST 1\\.0 ended with status " +
                                        outcome + ", [0-9]+\\.[0-9] seconds")))
      << line;
}

TEST(NoTerminalTest, NormalRunLogsItsRowsAsPlainLines) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  HostFixture host = TwoConferenceHost("/bin/true");
  host.WriteTo(scratch.path());

  ChildResult result = RunChild({scratch / "OQLST"}, scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error.find('\x1b'), std::string::npos)
      << "an escape sequence in the log";
  EXPECT_FALSE(Exists(scratch / "master.lst"));

  std::vector<std::string> lines = Lines(result.standard_error);
  ASSERT_GE(lines.size(), 3u);
  ExpectOpeningLine(lines.front(), scratch.path());
  ExpectClosingLine(lines.back(), "0: 3 areas added, 0 showed ERROR!");
  lines.erase(lines.begin());
  lines.pop_back();
  // The banner's own text, its trailing blanks trimmed.
  EXPECT_NE(lines[0].find("OQLST"), std::string::npos) << lines[0];
  EXPECT_LE(lines[0].size(), 80u);
  EXPECT_NE(lines[0].back(), ' ');
  lines.erase(lines.begin());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "",
                       "Stage 1 - Reading host/CONF.@@@",
                       "",
                       " Prosessing conference, SYSOPS old123",
                       AreaRow("host/UPLOADS.LST", "New uploads", " done."),
                       AreaRow("host/SYSOP.LST", "Sysop files", " done."),
                       "",
                       " Prosessing conference, PROGRAMMING",
                       AreaRow("host/CPP.LST", "C and C++", " done."),
                       "",
                       "Stage 2 - Compres Master List",
                   }));
}

// With new-files on, the log shows the second archiver's run after the
// first's, in stage 2, as it shows the first's.
TEST(NoTerminalTest, TheSecondArchiversRunIsLoggedAfterTheFirst) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  WriteFile(scratch / "pack", "#!/bin/sh\necho \"  packing $2 into $1\" >&2\n",
            0755);
  HostFixture host = TwoConferenceHost(scratch / "pack");
  host.File("MASTER.INI", "new-files = 7\n");
  host.WriteTo(scratch.path());

  ChildResult result = RunChild({scratch / "OQLST"}, scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(Exists(scratch / "master.lst"));
  EXPECT_FALSE(Exists(scratch / "newfiles.lst"));
  std::vector<std::string> lines = Lines(result.standard_error);
  ASSERT_GE(lines.size(), 4u);
  ExpectClosingLine(lines.back(), "0: 3 areas added, 0 showed ERROR!");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end() - 1),
            (std::vector<std::string>{"Stage 2 - Compres Master List",
                                      "  packing MASTER.LST into MASTER.ZIP",
                                      "  packing NEWFILES.LST into "
                                      "NEWFILES.ZIP"}));
}

// The run-time error report stays on standard output, apart from the log.
TEST(NoTerminalTest, ReportGoesToStandardOutputAndLogToStandardError) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "listmaker");

  ChildResult result = RunChild({scratch / "listmaker"}, scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.standard_output, "Runtime error 003 at 0001:0010.\r\n");
  std::vector<std::string> lines = Lines(result.standard_error);
  // The opening line, the banner and row 2 that its line end left, the
  // report in words, the closing line.
  ASSERT_EQ(lines.size(), 5u) << result.standard_error;
  ExpectOpeningLine(lines[0], (scratch / "listmaker"));
  EXPECT_NE(lines[1].find("OQLST"), std::string::npos);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "OQLST: changing to the home directory " +
                          (scratch / "listmaker") +
                          " failed: path not found (error 3); the program's "
                          "file name must start with OQLST and be at most 12 "
                          "characters");
  ExpectClosingLine(lines[4], "3: 0 areas added, 0 showed ERROR!");
}

}  // namespace
}  // namespace oqlst
