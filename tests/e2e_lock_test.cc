// Two runs in one home: the second, started while the first waits in its
// archiver, is refused and touches nothing; the first's archive is exact.
// And the command line of the real program.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run/arguments.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// Waits until `path` exists; false after about 20 seconds.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (Exists(path)) return true;
    usleep(10000);
  }
  return false;
}

TEST(LockTest, SecondRunWhileTheFirstArchivesIsRefusedAndTouchesNothing) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  WriteFile(home / "oqlst-zip",
            ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"), 0755);
  // The archiver the test holds: it notes each start and the files it
  // inherited, then waits for the test before it packs the list.
  WriteFile(home / "held-zip",
            "#!/bin/sh\n"
            "echo start >> starts\n"
            "ls -l /proc/$$/fd/ > inherited\n"
            "touch waiting\n"
            "while [ ! -e release ]; do sleep 0.05; done\n"
            "exec ./oqlst-zip \"$@\"\n",
            0755);
  HostFixture host = TwoConferenceHost(home / "held-zip");
  host.WriteTo(home.path());
  const std::string list = host.ExpectedMasterList();
  // A lock file that a run which died left behind.
  WriteFile(home / "MASTER.LCK", "999999 2000-01-01 00:00:00\n", 0644);

  TmuxSession first;
  ASSERT_TRUE(first.Start({home / "OQLST"}, home.path()));
  ASSERT_TRUE(WaitForFile(home / "waiting")) << Joined(first.Rows());

  ChildResult second = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(second.ended);
  EXPECT_EQ(second.exit_status, kHandledFailureStatus);
  EXPECT_EQ(second.standard_output, "");
  const std::string refusal =
      "ERROR: OQLST is already running in " + home.path() + " (process ";
  EXPECT_NE(second.standard_error.find(refusal), std::string::npos)
      << second.standard_error;
  EXPECT_NE(second.standard_error.find("  " + home / "MASTER.LCK" +
                                       ": locked by another run\n"),
            std::string::npos)
      << second.standard_error;
  // The first run's list, whole, and no archiver started for the second.
  EXPECT_EQ(ReadFile(home / "master.lst"), list);
  EXPECT_FALSE(Exists(home / "MASTER.ZIP"));
  EXPECT_EQ(ReadFile(home / "starts"), "start\n");

  WriteFile(home / "release", "", 0644);
  ASSERT_TRUE(first.WaitForEnd());
  EXPECT_EQ(first.exit_status(), 0);
  EXPECT_FALSE(Exists(home / "master.lst"));
  const std::string archive = ShellQuoted(home / "MASTER.ZIP");
  EXPECT_EQ(CommandOutput("unzip -p " + archive + " MASTER.LST"), list);
  // The lock's descriptor is not the archiver's.
  std::string inherited = ReadFile(home / "inherited");
  EXPECT_FALSE(inherited.empty());
  EXPECT_EQ(inherited.find("MASTER.LCK"), std::string::npos) << inherited;

  // With the first run over, the next one runs.
  ChildResult third = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(third.ended);
  EXPECT_EQ(third.exit_status, 0) << third.standard_error;
  EXPECT_EQ(ReadFile(home / "starts"), "start\nstart\n");
}

// A run killed while its archiver works: the next run, started at once, is
// refused and names the archiver, and leaves the record and the files as
// they were; once the archiver has ended, a run goes ahead.
TEST(LockTest, ARunKilledDuringItsArchiverKeepsTheNextOneOut) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  WriteFile(home / "oqlst-zip",
            ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"), 0755);
  WriteFile(home / "held-zip",
            "#!/bin/sh\n"
            "echo $$ > archiver\n"
            "while [ ! -e release ]; do sleep 0.05; done\n"
            "./oqlst-zip \"$@\"\n"
            "touch archived\n",
            0755);
  HostFixture host = TwoConferenceHost(home / "held-zip");
  host.WriteTo(home.path());
  const std::string list = host.ExpectedMasterList();

  BackgroundChild first =
      StartInBackground({home / "OQLST"}, home.path(), home / "log");
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(WaitForFile(home / "archiver")) << ReadFile(home / "log");
  usleep(100000);  // the record now names the archiver
  std::string archiver = ReadFile(home / "archiver");
  ASSERT_FALSE(archiver.empty());
  archiver.pop_back();
  const std::string record = ReadFile(home / "MASTER.LCK");
  EXPECT_NE(record.find("\n" + archiver + " "), std::string::npos) << record;
  EXPECT_TRUE(record.starts_with(std::to_string(first.pid) + " ")) << record;
  ASSERT_EQ(kill(first.pid, SIGKILL), 0);
  EXPECT_EQ(first.Wait(), 128 + SIGKILL);

  ChildResult second = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(second.ended);
  EXPECT_EQ(second.exit_status, kHandledFailureStatus);
  // The message is wrapped at 80 columns.
  for (const std::string& part : {"ERROR: OQLST is already running in " +
                                      home.path() + " (its archiver, process",
                                  archiver + ", since "}) {
    EXPECT_NE(second.standard_error.find(part), std::string::npos)
        << second.standard_error;
  }
  EXPECT_EQ(ReadFile(home / "MASTER.LCK"), record);
  EXPECT_EQ(ReadFile(home / "master.lst"), list);
  EXPECT_FALSE(Exists(home / "MASTER.ZIP"));

  WriteFile(home / "release", "", 0644);
  ASSERT_TRUE(WaitForFile(home / "archived"));
  const pid_t archiver_pid = std::stoi(archiver);
  for (int i = 0; i < 500 && kill(archiver_pid, 0) == 0; ++i) usleep(10000);
  ChildResult third = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(third.ended);
  EXPECT_EQ(third.exit_status, 0) << third.standard_error;
  EXPECT_FALSE(Exists(home / "master.lst"));
  EXPECT_EQ(CommandOutput("unzip -p " + ShellQuoted(home / "MASTER.ZIP") +
                          " MASTER.LST"),
            list);
}

// How many times the group of a run is killed in stage 2: a tenth as many
// in a sanitizer's build, whose runs are slower.
constexpr int kGroupKills = kSanitizedBuild ? 2 : 20;

// Lines of text that zip takes a moment to pack, the same in every run.
std::string SlowToPackListing() {
  std::string listing;
  uint32_t state = 29;
  while (listing.size() < 3 * 1024 * 1024) {
    char line[64];
    state = state * 1664525u + 1013904223u;
    uint32_t size = state >> 8;
    state = state * 1664525u + 1013904223u;
    std::snprintf(line, sizeof(line), "FILE%04X.ZIP %8u %08X Uploaded\r\n",
                  (state >> 16) & 0xFFFF, size, state);
    listing += line;
  }
  return listing;
}

// Waits until `path` holds `text`; false after about 20 seconds.
bool WaitForTextIn(const std::string& path, const std::string& text) {
  for (int i = 0; i < 20000; ++i) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    usleep(1000);
  }
  return false;
}

// A run in a session of its own (as setsid starts it) whose whole process
// group is killed with SIGKILL at a random moment of stage 2 (a service
// manager's last kill, the OOM killer): the archiver and zip go with it,
// leaving what they had made, a second name of master.lst in the adapter's
// directory among it. The next night, started at once, must succeed.
TEST(LockTest, AGroupKilledAnywhereInStageTwoBlocksNoLaterNight) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  WriteFile(home / "oqlst-zip",
            ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"), 0755);
  HostFixture host;
  host.Config(home / "oqlst-zip", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/BIG.LST", "Uploads");
  const std::string listing = SlowToPackListing();
  host.Listing("host/BIG.LST", listing);
  host.WriteTo(home.path());
  const std::string stage2 = "Stage 2 - Compres Master List";
  const std::string archive = ShellQuoted(home / "MASTER.ZIP");

  // How long stage 2 takes, on a night nobody kills.
  BackgroundChild night =
      StartInBackground({home / "OQLST"}, home.path(), home / "log");
  ASSERT_TRUE(WaitForTextIn(home / "log", stage2)) << ReadFile(home / "log");
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(night.Wait(), 0) << ReadFile(home / "log");
  const auto stage2_took =
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
  ASSERT_GT(stage2_took.count(), 0);

  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", stage 2 took " +
               std::to_string(stage2_took.count()) + " us");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> moment(0, stage2_took.count());
  int killed = 0;
  for (int kill_number = 1; kill_number <= kGroupKills; ++kill_number) {
    const int64_t delay = moment(random);
    SCOPED_TRACE("kill " + std::to_string(kill_number) + " after " +
                 std::to_string(delay) + " us");
    night = StartInBackground({home / "OQLST"}, home.path(), home / "log");
    ASSERT_GT(night.pid, 0);
    ASSERT_TRUE(WaitForTextIn(home / "log", stage2)) << ReadFile(home / "log");
    usleep(static_cast<useconds_t>(delay));
    // The run's group, and nothing else: it leads it.
    ASSERT_EQ(kill(-night.pid, SIGKILL), 0);
    const int status = night.Wait();
    killed += status == 128 + SIGKILL;
    EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status;

    ChildResult next = RunChild({home / "OQLST"}, home.path(), true);
    ASSERT_TRUE(next.ended);
    ASSERT_EQ(next.exit_status, 0)
        << next.standard_output << next.standard_error;
    EXPECT_FALSE(Exists(home / "master.lst"));
    EXPECT_EQ(CommandOutput("unzip -p " + archive + " MASTER.LST"), listing);
  }
  // Most kills landed in the stage, not after the run had ended.
  EXPECT_GE(killed, (kGroupKills + 1) / 2);
}

// As root: refused in a home of another user's before anything is made
// there, and let run in one of root's.
TEST(LockTest, RootRunsOnlyInAHomeOfRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t kOther = 65534;
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  TwoConferenceHost("/bin/true").WriteTo(home.path());
  ASSERT_EQ(chown(home.path().c_str(), kOther, kOther), 0);
  struct passwd* other = getpwuid(kOther);
  const std::string name =
      other != nullptr ? other->pw_name : "'#" + std::to_string(kOther) + "'";

  ChildResult refused = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(refused.ended);
  EXPECT_EQ(refused.exit_status, kHandledFailureStatus);
  EXPECT_NE(refused.standard_error.find(std::string(kRunsAsOwner) + "\n"),
            std::string::npos)
      << refused.standard_error;
  EXPECT_NE(refused.standard_error.find("sudo -u " + name + " " +
                                        (home / "OQLST") + "\n"),
            std::string::npos)
      << refused.standard_error;
  EXPECT_FALSE(Exists(home / "MASTER.LCK"));
  EXPECT_FALSE(Exists(home / "master.lst"));

  ASSERT_EQ(chown(home.path().c_str(), 0, 0), 0);
  ChildResult allowed = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(allowed.ended);
  EXPECT_EQ(allowed.exit_status, 0) << allowed.standard_error;
}

TEST(LockTest, ArgumentsAreAnsweredWithoutARun) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  struct Case {
    const char* argument;
    int status;
    const char* output;  // the start of standard output
  };
  for (const Case& c :
       {Case{"--version", 0, "OQLST 1.0\n"}, Case{"--help", 0, "usage: OQLST"},
        Case{"--run", kUsageStatus, ""}}) {
    ChildResult result = RunChild({home / "OQLST", c.argument}, home.path());
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_status, c.status) << c.argument;
    EXPECT_TRUE(result.standard_output.starts_with(c.output)) << c.argument;
    EXPECT_EQ(result.standard_error.empty(), c.status == 0) << c.argument;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"OQLST"}) << c.argument;
  }
}

}  // namespace
}  // namespace oqlst
