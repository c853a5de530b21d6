// Stage 2 in a real 80x25 terminal: the archiver's start (argument words,
// working directory), the delete of master.lst after it, the messages with
// master.lst kept, and one whole run with tools/oqlst-zip and the real zip.

#include <gtest/gtest.h>
#include <stdio.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

constexpr char kHeading[] = "Stage 2 - Compres Master List";
constexpr char kListing[] = "NEWS.TXT   4211 11-02-94  Board news\r\n\x1a";

// A home with the program as <home>/OQLST and one conference of one area;
// `selection` is MASTER.DAT.
HostFixture OneArea(const std::string& archiver,
                    const std::vector<std::string>& selection) {
  HostFixture host;
  host.Config(archiver, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection(selection);
  host.Conference(0, "MAIN", "host/AREAS");
  host.Area("host/AREAS", "host/NEWS.LST", "News");
  host.Listing("host/NEWS.LST", kListing);
  return host;
}

// Runs the program in `home` to its end.
void RunProgramIn(const ScratchDirectory& home, TmuxSession& tmux) {
  ASSERT_TRUE(tmux.Start({home / "OQLST"}, home.path()));
  ASSERT_TRUE(tmux.WaitForEnd()) << "the run did not end";
}

// An archiver that writes its argument words and working directory to
// record.txt, keeps a copy of the master list as kept.lst and exits 0.
constexpr char kRecordingArchiver[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > record.txt\n"
    "pwd -P >> record.txt\n"
    "cp master.lst kept.lst\n";

TEST(ArchiveRunTest, ArchiverGetsTheWordsInTheHomeAndTheListIsDeleted) {
  struct Case {
    const char* what;
    std::vector<std::string> selection;
    std::string list;
  };
  const Case cases[] = {
      {"one area", {"1"}, kListing},
      {"nothing selected: the empty list is archived", {"0"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory home;
    InstallProgram(home / "OQLST");
    WriteFile(home / "record.sh", kRecordingArchiver, 0755);
    OneArea(home / "record.sh", c.selection).WriteTo(home.path());
    TmuxSession tmux;
    RunProgramIn(home, tmux);

    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.standard_output(), "");
    std::string real_home = std::filesystem::canonical(home.path()).string();
    EXPECT_EQ(ReadFile(home / "record.txt"),
              "MASTER.ZIP\nMASTER.LST\n-EX\n" + real_home + "\n");
    EXPECT_EQ(ReadFile(home / "kept.lst"), c.list);
    EXPECT_FALSE(Exists(home / "master.lst"));
    ExpectRows(tmux.Rows(), {kHeading}, 3);
  }
}

TEST(ArchiveRunTest, FailuresShowTheirMessageAndKeepTheList) {
  struct Case {
    const char* what;
    std::string line1;    // below the home; "" for an empty line 1
    std::string program;  // written as line 1's file, "" for none
    unsigned mode;
    std::string message;
    // The line that names the cause, after the home: "/pack exited ...".
    std::string detail;
  };
  const std::string failed = "ERROR: Archiver failed, MASTER.LST kept";
  const std::string incorrect = "ERROR: MASTER.CFG is incorect please correct!";
  const Case cases[] = {
      {.what = "a text file, executable",
       .line1 = "pack",
       .program = "not a program\n",
       .mode = 0755,
       .message = failed,
       .detail = "/pack could not be started: not a program"},
      {.what = "a script without execute permission",
       .line1 = "pack",
       .program = "#!/bin/sh\n",
       .mode = 0644,
       .message = failed,
       .detail = "/pack could not be started: permission denied"},
      {.what = "exit status 3",
       .line1 = "pack",
       .program = "#!/bin/sh\nexit 3\n",
       .mode = 0755,
       .message = failed,
       .detail = "/pack exited with status 3"},
      {.what = "ended by a signal",
       .line1 = "pack",
       .program = "#!/bin/sh\nkill -KILL $$\n",
       .mode = 0755,
       .message = failed,
       .detail = "/pack was ended by signal 9"},
      {.what = "missing archiver",
       .line1 = "pack",
       .program = "",
       .mode = 0,
       .message = incorrect,
       .detail = "/pack: no such file"},
      {.what = "empty line 1",
       .line1 = "",
       .program = "",
       .mode = 0,
       .message = incorrect,
       .detail = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory home;
    InstallProgram(home / "OQLST");
    if (!c.program.empty()) WriteFile(home / c.line1, c.program, c.mode);
    std::string line1 = c.line1.empty() ? "" : home / c.line1;
    OneArea(line1, {"1"}).WriteTo(home.path());
    TmuxSession tmux;
    RunProgramIn(home, tmux);

    EXPECT_EQ(tmux.exit_status(), kHandledFailureStatus);
    EXPECT_EQ(ReadFile(home / "master.lst"), kListing);
    EXPECT_FALSE(Exists(home / "MASTER.ZIP"));
    std::string detail;
    if (c.message == incorrect) {
      detail = c.line1.empty()
                   ? "  line 1 of MASTER.CFG is empty"
                   : "  line 1 of MASTER.CFG: " + home.path() + c.detail;
    } else {
      detail = "  " + home.path() + c.detail;
    }
    ExpectRows(tmux.Rows(), {kHeading, c.message, detail}, 3);
  }
}

TEST(ArchiveRunTest, WholeRunWithTheRealArchiverLeavesOnlyTheArchive) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  // A copy beside the program, so line 1 stays short whatever the checkout.
  WriteFile(home / "oqlst-zip",
            ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"), 0755);
  OneArea(home / "oqlst-zip", {"1"}).WriteTo(home.path());
  TmuxSession tmux;
  RunProgramIn(home, tmux);

  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_FALSE(Exists(home / "master.lst"));
  ASSERT_TRUE(Exists(home / "MASTER.ZIP"));
  const std::string archive = ShellQuoted(home / "MASTER.ZIP");
  EXPECT_EQ(CommandOutput("unzip -Z1 " + archive), "MASTER.LST\n");
  EXPECT_EQ(CommandOutput("unzip -p " + archive + " MASTER.LST"), kListing);
  ExpectRows(tmux.Rows(), {kHeading}, 3);
  // The archiver inherits the program's standard output.
  EXPECT_EQ(tmux.standard_output().rfind("  adding: MASTER.LST (", 0), 0u)
      << tmux.standard_output();
}

// With new-files on, the same archiver makes NEWFILES.ZIP after
// MASTER.ZIP, its words shown after the first's, and both lists go.
TEST(ArchiveRunTest, TheNewFilesListGetsAnArchiveOfItsOwn) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  WriteFile(home / "oqlst-zip",
            ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"), 0755);
  // Dated the day before, by the local clock: new whichever day the run
  // falls on, midnight passed or not.
  const time_t yesterday = time(nullptr) - 24 * 60 * 60;
  struct tm local;
  ASSERT_NE(localtime_r(&yesterday, &local), nullptr);
  char date[16];
  ASSERT_GT(strftime(date, sizeof(date), "%m-%d-%y", &local), 0u);
  const std::string new_line =
      std::string("FRESH.ZIP  1234 ") + date + "  Uploaded yesterday\r\n";
  HostFixture host = OneArea(home / "oqlst-zip", {"1"});
  host.Listing("host/NEWS.LST", new_line + kListing);
  host.File("MASTER.INI", "new-files = 3\n");
  host.WriteTo(home.path());
  TmuxSession tmux;
  RunProgramIn(home, tmux);

  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_FALSE(Exists(home / "master.lst"));
  EXPECT_FALSE(Exists(home / "newfiles.lst"));
  const std::string master = ShellQuoted(home / "MASTER.ZIP");
  const std::string new_files = ShellQuoted(home / "NEWFILES.ZIP");
  EXPECT_EQ(CommandOutput("unzip -Z1 " + master), "MASTER.LST\n");
  EXPECT_EQ(CommandOutput("unzip -p " + master + " MASTER.LST"),
            new_line + kListing);
  EXPECT_EQ(CommandOutput("unzip -Z1 " + new_files), "NEWFILES.LST\n");
  EXPECT_EQ(CommandOutput("unzip -p " + new_files + " NEWFILES.LST"), new_line);
  const std::string& shown = tmux.standard_output();
  const size_t first = shown.find("  adding: MASTER.LST (");
  const size_t second = shown.find("  adding: NEWFILES.LST (");
  EXPECT_NE(first, std::string::npos) << shown;
  EXPECT_NE(second, std::string::npos) << shown;
  EXPECT_LT(first, second) << shown;
}

}  // namespace
}  // namespace oqlst
