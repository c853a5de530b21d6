// Hostile bytes on a real terminal and hostile archiver lines on the real
// system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// A conference name that would set the window title, and an area name
// that would turn the background red, make text blink and set the title,
// if their bytes reached the terminal as they are.
const std::string kTitleName("\x1b]2;PWNED\x07\0\0\0", 13);
const std::string kColourName("\x1b[41m\x1b[5m\x1b]0;OWNED\x1b\\\0\0\0\0\0",
                              25);

TEST(HostileTerminalTest, NamesCannotSetTheTitleOrTheColours) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  HostFixture host;
  host.Config("/bin/true", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  // The second conference's area file is missing: the run ends with the
  // rows of the first still on the screen.
  host.Selection({"1", "1"});
  host.Conference(0, kTitleName, "host/AREAS0");
  host.Conference(1, "SECOND", "host/MISSING");
  host.Area("host/AREAS0", "host/LIST1.LST", kColourName);
  host.Listing("host/LIST1.LST", "LIST1\r\n");
  host.WriteTo(scratch.path());

  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start(
      {scratch / "OQLST"}, scratch.path(),
      "tmux display-message -p '#{pane_title}' > '" + scratch / "title" + "'"));
  ASSERT_TRUE(tmux.WaitForEnd());
  // The second conference's area file is missing.
  ASSERT_EQ(tmux.exit_status(), kHandledFailureStatus);

  const std::string title = ReadFile(scratch / "title");
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(title.find("PWNED"), std::string::npos) << title;
  EXPECT_EQ(title.find("OWNED"), std::string::npos) << title;
  // The escape bytes show as the glyph ← (the bell in the title name rings
  // and takes no cell).
  std::vector<std::string> rows = tmux.Rows();
  EXPECT_EQ(rows[4], " Prosessing conference, \u2190]2;PWNED") << Joined(rows);
  EXPECT_EQ(rows[5],
            "   Adding: host/LIST1.LST                 - "
            "\u2190[41m\u2190[5m\u2190]0;OWNED\u2190\\      done.")
      << Joined(rows);
  // Below the banner every cell is light grey on black, none blinks red.
  std::vector<std::vector<StyledCell>> styled = tmux.StyledRows();
  for (size_t row = 1; row < 7; ++row) {
    for (const StyledCell& cell : styled[row]) {
      EXPECT_EQ(cell.foreground, 37) << "row " << row + 1;
      EXPECT_EQ(cell.background, 40) << "row " << row + 1;
    }
  }
}

// Line 1 of MASTER.CFG names one program file, blanks and all; it is never
// handed to a shell.
TEST(HostileArchiverTest, ArchiverLineIsNeverACommand) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  const std::string line = "/bin/sh -c 'touch " + scratch / "HACKED" + "'";
  HostFixture host;
  host.Config(line, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/LIST1.LST", "Uploads");
  host.Listing("host/LIST1.LST", "LIST1\r\n");
  host.WriteTo(scratch.path());

  ChildResult result = RunChild({scratch / "OQLST"}, scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, kHandledFailureStatus);
  EXPECT_EQ(result.standard_output, "");
  // The whole line is the name of the file that is missing.
  EXPECT_NE(result.standard_error.find(
                "Stage 2 - Compres Master List\n"
                "ERROR: MASTER.CFG is incorect please correct!\n"
                "  line 1 of MASTER.CFG: /bin/sh -c 'touch "),
            std::string::npos)
      << result.standard_error;
  EXPECT_FALSE(Exists(scratch / "HACKED"));
  EXPECT_EQ(ReadFile(scratch / "master.lst"), "LIST1\r\n");

  // A program whose file name holds those blanks is started by that name.
  const std::string program = "pack -c touch HACKED";
  WriteFile(scratch / program, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > ARGS\n",
            0755);
  host.Config(scratch / program, "host/HOST.CFG");
  host.WriteTo(scratch.path());
  result = RunChild({scratch / "OQLST"}, scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(ReadFile(scratch / "ARGS"),
            scratch / program + "|MASTER.ZIP|MASTER.LST|-EX|");
  EXPECT_FALSE(Exists(scratch / "HACKED"));
}

}  // namespace
}  // namespace oqlst
