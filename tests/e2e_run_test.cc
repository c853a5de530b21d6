// The program run in a real 80x25 terminal: banner, home directory, exit
// statuses, the run-time error report and the terminal left usable.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// The driver itself: colours, standard output apart from the screen, and
// the exit status, on a command whose drawing is known.
TEST(TmuxSessionTest, ReadsColoursOutputAndStatusApart) {
  ScratchDirectory scratch;
  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start({"/bin/sh", "-c",
                          "printf '\\033[97;44mAB\\033[0;31mC\\n' > /dev/tty; "
                          "echo out; exit 7"},
                         scratch.path()));
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 7);
  EXPECT_EQ(tmux.standard_output(), "out\n");
  std::vector<std::vector<StyledCell>> rows = tmux.StyledRows();
  ASSERT_EQ(rows.size(), 25u);
  ASSERT_GE(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][0].glyph, "A");
  EXPECT_EQ(rows[0][1].foreground, 97);
  EXPECT_EQ(rows[0][1].background, 44);
  EXPECT_EQ(rows[0][2].glyph, "C");
  EXPECT_EQ(rows[0][2].foreground, 31);
  EXPECT_EQ(rows[0][2].background, -1);
  EXPECT_EQ(tmux.Rows()[0], "ABC");
}

// A session that goes takes along what still runs in it, even a program
// that ignores the hang-up.
TEST(TmuxSessionTest, EndsWhatStillRunsWhenItGoes) {
  ScratchDirectory scratch;
  int pid = 0;
  {
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(
        {"/bin/sh", "-c", "trap '' HUP; echo $$ > pid; exec sleep 600"},
        scratch.path()));
    for (int i = 0; i < 500 && pid == 0; ++i) {
      pid = atoi(ReadFile(scratch / "pid").c_str());
      if (pid == 0) usleep(10000);
    }
    ASSERT_GT(pid, 0);
  }
  std::string state;
  for (int i = 0; i < 500; ++i) {
    // Gone, or a zombie not yet reaped.
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    state = paren == std::string::npos ? "gone" : stat.substr(paren + 2, 1);
    if (state == "gone" || state == "Z") break;
    usleep(10000);
  }
  EXPECT_TRUE(state == "gone" || state == "Z") << "still " << state;
}

// Without MASTER.CFG the run shows the banner, the message and its cause,
// which names the home and its rule, makes nothing and ends with status 1;
// the screen stays and the next output follows the message.
TEST(RunTest, WithoutConfigurationShowsBannerAndMessage) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start({scratch / "OQLST"}, scratch.path(), "echo next"));
  ASSERT_TRUE(tmux.WaitForEnd());

  EXPECT_EQ(tmux.exit_status(), kHandledFailureStatus);
  EXPECT_EQ(tmux.standard_output(), "");
  std::vector<std::vector<StyledCell>> styled = tmux.StyledRows();
  EXPECT_TRUE(IsBannerRow(styled[0]));
  for (const StyledCell& cell : styled[1]) {
    EXPECT_EQ(cell.glyph, " ");
    EXPECT_TRUE(cell.background == -1 || cell.background == 40)
        << "row 2 drawn on SGR " << cell.background;
  }
  // The detail line fills as many rows as it takes (an empty one after a
  // line of exactly 80 columns), and the next output follows it.
  std::vector<std::string> rows = tmux.Rows();
  ASSERT_EQ(rows[1], "");
  ASSERT_EQ(rows[2], "ERROR: Cant find MASTER.CFG");
  std::string detail;
  size_t row = 3;
  for (; row < rows.size() && rows[row] != "next"; ++row) {
    if (rows[row].empty()) continue;
    detail += rows[row];
    detail.resize(detail.size() + 80 - rows[row].size(), ' ');
  }
  detail.erase(detail.find_last_not_of(' ') + 1);
  EXPECT_EQ(detail,
            "  no MASTER.CFG in the home " + scratch.path() +
                ", the directory of the program file: the program's file "
                "name must start with OQLST and be at most 12 characters");
  EXPECT_LT(row, rows.size()) << "no next output";
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(scratch.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"OQLST"});
}

// Where the program file lies and what it is called decide its home: the
// directory before the first home tag, less the 13 characters from the
// separator before it. A MASTER.CFG there that names no host lets the run
// go as far as the master list.
struct HomeCase {
  const char* name;
  const char* program;  // below the scratch directory
  const char* link;     // a symbolic link to it that is run instead, or ""
  const char* home;     // where master.lst is to appear
};

void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.program; }

class HomeDirectoryTest : public testing::TestWithParam<HomeCase> {};

TEST_P(HomeDirectoryTest, MasterListIsCreatedInTheHome) {
  const HomeCase& c = GetParam();
  ScratchDirectory scratch;
  InstallProgram(scratch / c.program);
  std::string run = scratch / c.program;
  if (*c.link != '\0') {
    run = scratch / c.link;
    std::filesystem::create_directories(
        std::filesystem::path(run).parent_path());
    std::filesystem::create_symlink(scratch / c.program, run);
  }
  std::filesystem::create_directories(scratch / "elsewhere");
  std::string home = *c.home == '\0' ? scratch.path() : scratch / c.home;
  WriteFile(home + "/MASTER.CFG", "");

  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start({run}, scratch / "elsewhere"));
  ASSERT_TRUE(tmux.WaitForEnd());

  EXPECT_EQ(tmux.exit_status(), kHandledFailureStatus);
  EXPECT_TRUE(IsBannerRow(tmux.StyledRows()[0]));
  EXPECT_EQ(tmux.Rows()[2], "ERROR: MASTER.CFG is incorect please correct!");
  EXPECT_TRUE(Exists(home + "/master.lst")) << "no master.lst in " << home;
  EXPECT_FALSE(Exists(scratch / "elsewhere/master.lst"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HomeDirectoryTest,
    testing::Values(HomeCase{"PlainName", "bbs/OQLST", "", "bbs"},
                    HomeCase{"LongestShortName", "bbs/OQLSTABC.EXE", "", "bbs"},
                    // "/x/OQLST/OQLST" loses "/OQLST/OQLST": the home is "/x".
                    HomeCase{"TagInDirectory", "x/OQLST/OQLST", "", "x"},
                    // The system gives the real file's path, not the link's.
                    HomeCase{"RunThroughLink", "bbs/OQLST", "bin/listmaker",
                             "bbs"}),
    [](const testing::TestParamInfo<HomeCase>& param_info) {
      return param_info.param.name;
    });

// A program file without the tag cannot find its home: the report goes to
// standard output and its words, which name the path tried and the rule,
// to standard error; the banner stays on the screen and no file is made.
TEST(RunTest, NameWithoutTagEndsWithErrorThree) {
  ScratchDirectory scratch;
  InstallProgram(scratch / "bbs/listmaker");
  TmuxSession tmux;
  ASSERT_TRUE(tmux.Start({scratch / "bbs/listmaker"}, scratch / "bbs"));
  ASSERT_TRUE(tmux.WaitForEnd());

  EXPECT_EQ(tmux.exit_status(), 3);
  EXPECT_EQ(tmux.standard_output(), "Runtime error 003 at 0001:0010.\r\n");
  EXPECT_TRUE(IsBannerRow(tmux.StyledRows()[0]));
  // The report in words on standard error, which is the terminal here.
  std::vector<std::string> rows = {""};
  for (const std::string& row : WrappedRows(
           "OQLST: changing to the home directory " +
           (scratch / "bbs/listmaker") +
           " failed: path not found (error 3); the program's "
           "file name must start with OQLST and be at most 12 characters")) {
    rows.push_back(row);
  }
  ExpectRows(tmux.Rows(), rows, 2);
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(scratch / "bbs")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"listmaker"});
}

// However the run ends, the terminal's margins and colours are reset:
// lines printed afterwards scroll the whole screen, banner included, and
// are drawn in the terminal's own colours.
struct EndingCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> lay_out;
  int exit_status;
  // Runs the program, e.g. under a file-size limit; none when empty.
  std::vector<std::string> prefix = {};
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class TerminalAfterRunTest : public testing::TestWithParam<EndingCase> {};

TEST_P(TerminalAfterRunTest, WholeScreenScrollsInDefaultColours) {
  const EndingCase& c = GetParam();
  ScratchDirectory scratch;
  InstallProgram(scratch / "OQLST");
  c.lay_out(scratch);

  TmuxSession tmux;
  std::vector<std::string> argv = c.prefix;
  argv.push_back(scratch / "OQLST");
  ASSERT_TRUE(tmux.Start(argv, scratch.path(),
                         "i=1; while [ $i -le 30 ]; do echo \"after $i\"; "
                         "i=$((i + 1)); done"));
  ASSERT_TRUE(tmux.WaitForEnd());

  EXPECT_EQ(tmux.exit_status(), c.exit_status);
  std::vector<std::string> expected;
  for (int i = 7; i <= 30; ++i)
    expected.push_back("after " + std::to_string(i));
  ExpectRows(tmux.Rows(), expected, 1);
  // The cells printed afterwards; the blanks beyond them may keep what the
  // program cleared them to.
  std::vector<std::vector<StyledCell>> styled = tmux.StyledRows();
  for (size_t row = 0; row < expected.size(); ++row) {
    ASSERT_GE(styled[row].size(), expected[row].size());
    for (size_t column = 0; column < expected[row].size(); ++column) {
      const StyledCell& cell = styled[row][column];
      EXPECT_EQ(cell.foreground, -1)
          << "row " << row + 1 << " in SGR " << cell.foreground;
      EXPECT_EQ(cell.background, -1)
          << "row " << row + 1 << " on SGR " << cell.background;
    }
  }
}

// Every ending below comes after the window below the banner was set.
void LayOutStageOne(const ScratchDirectory& scratch, const char* archiver,
                    bool with_selection) {
  HostFixture host;
  host.Config(archiver, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/GEN1.LST", "General");
  host.Listing("host/GEN1.LST", "FILE1.ZIP  Some file\r\n");
  if (with_selection) host.Selection({"1"});
  host.WriteTo(scratch.path());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalAfterRunTest,
    testing::Values(EndingCase{"NormalEnd",
                               [](const ScratchDirectory& s) {
                                 LayOutStageOne(s, "/bin/true", true);
                               },
                               0},
                    EndingCase{"MessageInWindow",
                               [](const ScratchDirectory& s) {
                                 LayOutStageOne(s, "/bin/true", false);
                               },
                               kHandledFailureStatus},
                    // A master list that may not grow: error 101.
                    EndingCase{
                        "RunTimeErrorInWindow",
                        [](const ScratchDirectory& s) {
                          LayOutStageOne(s, "/bin/true", true);
                        },
                        101,
                        {"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\""}}),
    [](const testing::TestParamInfo<EndingCase>& param_info) {
      return param_info.param.name;
    });

}  // namespace
}  // namespace oqlst
