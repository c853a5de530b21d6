// Runs the real tools/oqlst-zip with the real zip in a temporary directory,
// laid out as the install has it: the script in bin/, the built
// oqlst-zip-stale in lib/oqlst/.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/arguments.h"
#include "support/test_system.h"

namespace {

namespace fs = std::filesystem;
using oqlst::BackgroundChild;
using oqlst::CommandResult;
using oqlst::ReadFile;
using oqlst::ScratchDirectory;
using oqlst::ShellCommand;
using oqlst::ShellQuoted;
using oqlst::StartInBackground;

const std::string kSourceArchiver =
    std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip";

// oqlst-zip as installed: a copy of the script in bin/ of a prefix whose
// lib/oqlst/ holds the built oqlst-zip-stale.
const std::string& Archiver() {
  static ScratchDirectory prefix("oqlst-zip-prefix");
  static const std::string path = [] {
    oqlst::WriteFile(prefix / "bin/oqlst-zip", ReadFile(kSourceArchiver), 0755);
    fs::create_directories(prefix / "lib/oqlst");
    fs::create_symlink(OQLST_ZIP_STALE, prefix / "lib/oqlst/oqlst-zip-stale");
    return prefix / "bin/oqlst-zip";
  }();
  return path;
}

class ArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  void WriteFile(const std::string& name, const std::string& bytes) {
    oqlst::WriteFile(dir_ / name, bytes);
  }

  // Runs `command` in the test directory; its standard output and standard
  // error together.
  CommandResult Shell(const std::string& command) {
    return ShellCommand("cd " + ShellQuoted(dir_.string()) + " && " + command +
                        " 2>&1");
  }

  CommandResult Archive(const std::vector<std::string>& words) {
    std::string command = ShellQuoted(Archiver());
    for (const std::string& word : words) command += " " + ShellQuoted(word);
    return Shell(command);
  }

  // The entry names of the archive, one per line, in archive order.
  std::string Entries(const std::string& archive) {
    return Shell("unzip -Z1 " + ShellQuoted(archive)).output;
  }

  std::string Extract(const std::string& archive, const std::string& entry) {
    return Shell("unzip -p " + ShellQuoted(archive) + " " + ShellQuoted(entry))
        .output;
  }

  ScratchDirectory scratch_{"oqlst-zip-test"};
  fs::path dir_ = scratch_.path();
};

// Every byte value, line ends of both kinds, a Ctrl-Z in the middle.
std::string AwkwardListing() {
  std::string bytes = "FILE1.ZIP  12345 01-02-95 A file\r\n\x1a more\n";
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST_F(ArchiverTest, FindsTheListInAnyCaseAndStoresItByteExact) {
  const std::string listing = AwkwardListing();
  WriteFile("master.lst", listing);

  CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});

  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("adding: MASTER.LST"), std::string::npos)
      << "zip's own messages are shown: " << run.output;
  EXPECT_EQ(Shell("unzip -t MASTER.ZIP").status, 0);
  EXPECT_EQ(Entries("MASTER.ZIP"), "MASTER.LST\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "MASTER.LST"), listing);
  EXPECT_TRUE(fs::exists(dir_ / "master.lst")) << "the list is left in place";
}

TEST_F(ArchiverTest, ReplacesTheOldEntryAndKeepsTheOthers) {
  WriteFile("MASTER.LST", "old list\r\n");
  WriteFile("OTHER.TXT", "kept\r\n");
  ASSERT_EQ(Shell("zip -q MASTER.ZIP MASTER.LST OTHER.TXT").status, 0);
  fs::remove(dir_ / "MASTER.LST");
  WriteFile("master.lst", "new list\r\n");

  // The archive is also found without regard to case.
  CommandResult run = Archive({"master.zip", "MASTER.LST", "-ex"});

  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "master.zip")) << "no second archive";
  EXPECT_EQ(Shell("unzip -t MASTER.ZIP").status, 0);
  EXPECT_EQ(Entries("MASTER.ZIP"), "MASTER.LST\nOTHER.TXT\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "MASTER.LST"), "new list\r\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "OTHER.TXT"), "kept\r\n");
}

TEST_F(ArchiverTest, FailuresExitNonZeroAndMakeNoArchive) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> words;
    int status;
  };
  const Case cases[] = {
      {.what = "no file",
       .files = {},
       .words = {"MASTER.ZIP", "MASTER.LST", "-EX"},
       .status = 1},
      {.what = "a directory",
       .files = {},
       .words = {"MASTER.ZIP", ".", "-EX"},
       .status = 1},
      {.what = "two files in different case",
       .files = {"master.lst", "Master.Lst"},
       .words = {"MASTER.ZIP", "MASTER.LST"},
       .status = 1},
      // An older MASTER.LST beside the new master.lst: neither is taken.
      {.what = "the exact name and another case",
       .files = {"master.lst", "MASTER.LST"},
       .words = {"MASTER.ZIP", "MASTER.LST"},
       .status = 1},
      {.what = "no arguments",
       .files = {"MASTER.LST"},
       .words = {},
       .status = 2},
      {.what = "archive only",
       .files = {"MASTER.LST"},
       .words = {"MASTER.ZIP"},
       .status = 2},
      {.what = "three names",
       .files = {"MASTER.LST"},
       .words = {"MASTER.ZIP", "MASTER.LST", "X"},
       .status = 2},
      {.what = "unknown option",
       .files = {"MASTER.LST"},
       .words = {"MASTER.ZIP", "MASTER.LST", "-X"},
       .status = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      fs::remove_all(entry.path());
    }
    for (const std::string& name : c.files) WriteFile(name, "list\r\n");

    CommandResult run = Archive(c.words);

    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "MASTER.ZIP"));
    if (c.status == 2) {
      EXPECT_NE(run.output.find("usage: oqlst-zip ARCHIVE FILE [-EX]"),
                std::string::npos)
          << run.output;
    }
  }
}

TEST_F(ArchiverTest, AmbiguousNamesAreNamedBoth) {
  WriteFile("master.lst", "new\r\n");
  WriteFile("MASTER.LST", "old\r\n");
  CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("MASTER.LST and master.lst both match"),
            std::string::npos)
      << run.output;

  fs::remove(dir_ / "MASTER.LST");
  WriteFile("MASTER.ZIP", "");
  WriteFile("master.zip", "");
  run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("MASTER.ZIP and master.zip both match"),
            std::string::npos)
      << run.output;
}

// zip would write through a link: an archive name that is a link, or not a
// regular file, is refused and nothing is written anywhere.
TEST_F(ArchiverTest, ArchiveThatIsALinkOrNoFileIsRefused) {
  WriteFile("master.lst", "list\r\n");
  fs::create_directory(dir_ / "elsewhere");
  ASSERT_EQ(Shell("zip -q elsewhere/OTHER.ZIP master.lst").status, 0);
  const std::string other = Shell("cat elsewhere/OTHER.ZIP").output;
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a link to a zip elsewhere",
       [&] {
         fs::create_symlink(dir_ / "elsewhere/OTHER.ZIP", dir_ / "MASTER.ZIP");
       }},
      {"a link in another case",
       [&] {
         fs::create_symlink(dir_ / "elsewhere/OTHER.ZIP", dir_ / "master.zip");
       }},
      {"a dangling link",
       [&] {
         fs::create_symlink(dir_ / "elsewhere/NEW.ZIP", dir_ / "MASTER.ZIP");
       }},
      {"a directory", [&] { fs::create_directory(dir_ / "MASTER.ZIP"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("oqlst-zip: "), std::string::npos) << run.output;
    EXPECT_EQ(Shell("cat elsewhere/OTHER.ZIP").output, other);
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere/NEW.ZIP"));
    fs::remove_all(dir_ / "MASTER.ZIP");
    fs::remove_all(dir_ / "master.zip");
  }
}

// Every temporary file lives beside the archive (never in TMPDIR) and is
// gone afterwards, also when zip fails.
TEST_F(ArchiverTest, LeavesNoTemporaryFileAndNeedsNoTmpdir) {
  WriteFile("master.lst", "list\r\n");
  CommandResult run = Shell("TMPDIR=/nonexistent " + ShellQuoted(Archiver()) +
                            " MASTER.ZIP MASTER.LST -EX");
  EXPECT_EQ(run.status, 0) << run.output;
  WriteFile("BROKEN.ZIP", "this is not a zip archive");
  EXPECT_EQ(Archive({"BROKEN.ZIP", "MASTER.LST"}).status, 1);
  // zip's output to a closed pipe does not end it half-way.
  EXPECT_EQ(
      Shell(ShellQuoted(Archiver()) + " PIPED.ZIP MASTER.LST | true").status,
      0);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BROKEN.ZIP", "MASTER.ZIP",
                                             "PIPED.ZIP", "master.lst"}));
  EXPECT_EQ(Extract("PIPED.ZIP", "MASTER.LST"), "list\r\n");
}

// The process of `name` whose parent is `parent`; -1 when there is none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ReadFile(entry.path() / "stat");
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (text.substr(open + 1, close - open - 1) != name) continue;
    std::istringstream fields(text.substr(close + 2));
    char state;
    pid_t ppid;
    if (fields >> state >> ppid && ppid == parent) {
      return std::stoi(entry.path().filename());
    }
  }
  return -1;
}

// zip killed while it writes, and oqlst-zip itself stopped while zip runs:
// the previous archive stays whole and no temporary file is left.
TEST_F(ArchiverTest, KilledMidWayLeavesThePreviousArchiveWhole) {
  WriteFile("master.lst", "old list\r\n");
  ASSERT_EQ(Archive({"MASTER.ZIP", "MASTER.LST", "-EX"}).status, 0);
  const std::string previous = Shell("cat MASTER.ZIP").output;
  // A list big enough that zip -9 is still at work when it is killed.
  {
    std::ofstream out(dir_ / "master.lst", std::ios::binary);
    uint64_t x = 88172645463325252ull;
    std::string block(1 << 20, '\0');
    for (int mib = 0; mib < 256; ++mib) {
      for (char& c : block) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
      }
      out << block;
    }
  }
  for (int kill_zip_itself : {1, 0}) {
    SCOPED_TRACE(kill_zip_itself ? "zip killed" : "oqlst-zip terminated");
    BackgroundChild child = StartInBackground(
        {Archiver(), "MASTER.ZIP", "MASTER.LST", "-EX"}, dir_, "/dev/null");
    const pid_t script = child.pid;
    ASSERT_GT(script, 0);
    pid_t zip = -1;
    for (int i = 0; i < 500 && zip < 0; ++i) {
      zip = ChildNamed(script, "zip");
      if (zip < 0) usleep(10000);
    }
    ASSERT_GT(zip, 0) << "zip did not start";
    usleep(200000);  // zip is writing its temporary archive
    kill(kill_zip_itself ? zip : script, kill_zip_itself ? SIGKILL : SIGTERM);
    EXPECT_EQ(child.Wait(), 1);

    EXPECT_EQ(Shell("cat MASTER.ZIP").output, previous);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"MASTER.ZIP", "master.lst"}));
    EXPECT_EQ(ChildNamed(script, "zip"), -1);
  }
}

TEST_F(ArchiverTest, ABrokenArchiveIsAFailure) {
  WriteFile("MASTER.LST", "list\r\n");
  WriteFile("MASTER.ZIP", "this is not a zip archive");

  CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});

  EXPECT_EQ(run.status, 1) << run.output;
}

// --help and --version alone are answered on standard output with status
// 0, the version that of the program the archiver comes with; with another
// word they are wrong arguments.
TEST_F(ArchiverTest, HelpAndVersionAreAnswered) {
  struct Case {
    std::string words;
    int status;
    std::string output;  // what standard output begins with
  };
  const std::string version(oqlst::kVersionLine.substr(sizeof("OQLST")));
  const Case cases[] = {
      {"--help", 0, "usage: oqlst-zip ARCHIVE FILE [-EX]\n"},
      {"--version", 0, "oqlst-zip " + version},
      {"--version MASTER.LST", 2, ""},
      {"--help --version", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    CommandResult run =
        ShellCommand(ShellQuoted(Archiver()) + " " + c.words + " 2>/dev/null");
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    EXPECT_EQ(run.output.empty(), c.output.empty()) << run.output;
  }
  EXPECT_EQ(ShellCommand(ShellQuoted(Archiver()) + " --version").output,
            "oqlst-zip " + version);
}

// On a terminal a list over 64 MiB is packed with zip's dots of progress;
// one of 64 MiB, or any list in a log, shows zip's line as it always is.
TEST_F(ArchiverTest, ABigListShowsProgressOnATerminalOnly) {
  struct Case {
    const char* what;
    uint64_t size;
    bool terminal;
    bool dots;
  };
  const Case cases[] = {
      {.what = "over 64 MiB on a terminal",
       .size = (64u << 20) + 1,
       .terminal = true,
       .dots = true},
      {.what = "64 MiB on a terminal",
       .size = 64u << 20,
       .terminal = true,
       .dots = false},
      {.what = "over 64 MiB in a log",
       .size = (64u << 20) + 1,
       .terminal = false,
       .dots = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "MASTER.ZIP");
    WriteFile("master.lst", "");
    fs::resize_file(dir_ / "master.lst", c.size);
    std::string command =
        ShellQuoted(Archiver()) + " MASTER.ZIP MASTER.LST -EX";
    // script(1) gives the archiver a terminal of its own.
    if (c.terminal)
      command = "script -qec " + ShellQuoted(command) + " /dev/null";

    CommandResult run = Shell(command);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("adding: MASTER.LST .") != std::string::npos,
              c.dots)
        << run.output;
    EXPECT_NE(run.output.find("(deflated"), std::string::npos) << run.output;
    EXPECT_EQ(Entries("MASTER.ZIP"), "MASTER.LST\n");
  }
}

// The hidden directories oqlst-zip has beside the archive.
std::vector<std::string> WorkDirectories(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
    if (name.starts_with(".oqlst-zip.")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A closed terminal sends its hang-up more than once: a second signal while
// the first one's clean-up waits for zip still leaves nothing behind. The
// zip here writes its temporary file and, when told to end, takes a while.
TEST_F(ArchiverTest, ASecondSignalDuringTheCleanUpLeavesNothing) {
  WriteFile("master.lst", "list\r\n");
  oqlst::WriteFile(dir_ / "bin/zip",
                   "#!/bin/sh\n"
                   "trap 'sleep 0.4; exit 1' TERM\n"
                   "while [ \"$1\" != -b ]; do shift; done\n"
                   "echo part > \"$2/zi123456\"\n"
                   "touch \"$2/../zip-started\"\n"
                   "while :; do sleep 0.02; done\n",
                   0755);
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    BackgroundChild child = StartInBackground(
        {"/usr/bin/env", "PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin",
         Archiver(), "MASTER.ZIP", "MASTER.LST"},
        dir_, "/dev/null");
    ASSERT_GT(child.pid, 0);
    for (int i = 0; i < 1000 && !fs::exists(dir_ / "zip-started"); ++i) {
      usleep(10000);
    }
    ASSERT_TRUE(fs::exists(dir_ / "zip-started"));
    // env has become the script: its directory carries its process id.
    std::vector<std::string> during = WorkDirectories(dir_);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(
        during[0].starts_with(".oqlst-zip." + std::to_string(child.pid) + "."))
        << during[0];
    kill(child.pid, signal_number);
    usleep(100000);  // the clean-up now waits for zip
    kill(child.pid, signal_number);
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_EQ(WorkDirectories(dir_), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir_ / "MASTER.ZIP"));
    fs::remove(dir_ / "zip-started");
  }
}

// A directory left by a killed earlier run is removed at the next start
// only when its process is gone and it holds nothing but that run's files;
// nothing is followed through a link.
TEST_F(ArchiverTest, RemovesWhatAKilledRunLeftOnlyWhenItIsAllItsOwn) {
  WriteFile("master.lst", "list\r\n");
  WriteFile("elsewhere", "keep me\n");
  const std::string gone = ".oqlst-zip.99999999.";
  const std::string alive = ".oqlst-zip." + std::to_string(getppid()) + ".";
  struct Case {
    std::string name;
    std::string setup;  // shell commands run inside the directory
    bool removed;
  };
  const std::vector<Case> cases = {
      {gone + "aaaaaa", "ln ../master.lst master.lst; echo x > zi000001", true},
      {gone + "bbbbbb", "echo x > MASTER.LST; echo x > zi1; echo y > zi2",
       true},
      {gone + "cccccc", "", true},
      {alive + "dddddd", "ln ../master.lst master.lst", false},
      {gone + "eeeeee", "ln -s ../elsewhere zi000001", false},
      {gone + "ffffff", "echo x > MASTER.LST; echo y > OTHER.LST", false},
      {gone + "gggggg", "mkdir zi9", false},
      {gone + "hhhhhh", "echo x > .hidden", false},
      {".oqlst-zip.iiiiii", "ln ../master.lst master.lst", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fs::create_directory(dir_ / c.name)) << c.name;
    if (!c.setup.empty()) {
      ASSERT_EQ(Shell("cd " + ShellQuoted(c.name) + " && " + c.setup).status, 0)
          << c.name;
    }
  }
  // A link in a directory's place is no directory of its own.
  fs::create_directory(dir_ / "target");
  WriteFile("target/zi1", "x");
  fs::create_directory_symlink("target", dir_ / (gone + "jjjjjj"));

  // The script alone, where no oqlst-zip-stale is beside it, removes none
  // and goes on.
  CommandResult run =
      Shell(ShellQuoted(kSourceArchiver) + " MASTER.ZIP MASTER.LST");
  EXPECT_EQ(run.status, 0) << run.output;
  for (const Case& c : cases) EXPECT_TRUE(fs::exists(dir_ / c.name)) << c.name;
  EXPECT_EQ(fs::hard_link_count(dir_ / "master.lst"), 4u);

  run = Archive({"MASTER.ZIP", "MASTER.LST"});
  EXPECT_EQ(run.status, 0) << run.output;

  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / (gone + "jjjjjj")));
  EXPECT_EQ(ReadFile(dir_ / "target/zi1"), "x");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere"), "keep me\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "MASTER.LST"), "list\r\n");
  // The live run's link and the one in the directory of no known run.
  EXPECT_EQ(fs::hard_link_count(dir_ / "master.lst"), 3u);
}

// Whoever else may write the home swaps a dead run's directory with a link
// to a directory elsewhere, over and over (RENAME_EXCHANGE), while the
// clean-up runs: however the swaps fall, nothing elsewhere is removed.
TEST_F(ArchiverTest, ASwapDuringTheCleanUpRemovesNothingElsewhere) {
  // Fewer where a sanitizer slows every start of the helper.
  constexpr int kSwapTries = oqlst::kSanitizedBuild ? 30 : 300;
  WriteFile("master.lst", "list\r\n");
  ScratchDirectory other("oqlst-zip-elsewhere");
  const fs::path elsewhere = other.path();
  const fs::path stale = dir_ / ".oqlst-zip.99999999.aaaaaa";
  const fs::path link = dir_ / "swapped";
  // What a dead run's directory holds, elsewhere too, so that a check that
  // looks there by mistake passes.
  const std::vector<std::string> names = {"MASTER.LST", "zi000001"};
  int lost = 0;
  int cleaned = 0;
  for (int attempt = 0; attempt < kSwapTries; ++attempt) {
    fs::remove_all(stale);
    fs::remove_all(link);
    ASSERT_TRUE(fs::create_directory(stale));
    fs::create_hard_link(dir_ / "master.lst", stale / "MASTER.LST");
    oqlst::WriteFile(stale / "zi000001", "part");
    for (const std::string& name : names) {
      if (!fs::exists(elsewhere / name))
        oqlst::WriteFile(elsewhere / name, "keep");
    }
    fs::create_directory_symlink(elsewhere, link);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        renameat2(AT_FDCWD, stale.c_str(), AT_FDCWD, link.c_str(),
                  RENAME_EXCHANGE);
      }
    });
    CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST"});
    stop = true;
    swapper.join();

    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& name : names) {
      if (!fs::exists(elsewhere / name)) ++lost;
    }
    // The directory, under whichever name the swaps left it, emptied or
    // gone.
    bool full = false;
    for (const fs::path& name : {stale, link}) {
      full = full || (!fs::is_symlink(name) && fs::is_directory(name) &&
                      !fs::is_empty(name));
    }
    if (!full) ++cleaned;
  }
  EXPECT_EQ(lost, 0) << "files removed elsewhere in " << kSwapTries << " tries";
  EXPECT_GT(cleaned, 0) << "the dead run's directory was never cleaned up";
}

}  // namespace
