// The real program against a home and a host that hold links and special
// files where it writes, reads or deletes, an older MASTER.LST, a deep home
// and a long archiver name; run without a terminal, as from cron, so that a
// hang shows as a run that does not end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/lost_listings.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

namespace fs = std::filesystem;

// One conference of two areas whose listings are `first` and `second`; the
// archiver copies the master list to ARCHIVED.
HostFixture Host(const std::string& home, const std::string& first,
                 const std::string& second = "host/LIST2.LST",
                 const std::string& area_file = "host/AREAS0") {
  // The fixture holds the layout until WriteTo puts it on disk, so a caller can still change it
  // first, as the long-name test does with the archiver.
  HostFixture host;
  host.Config(home + "/copy-archiver", "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", area_file);
  // Both areas go to host/AREAS0 whatever `area_file` says. With another `area_file` the
  // conference names a file that these rows are not in, and the case must provide that file
  // itself.
  host.Area("host/AREAS0", first, "First");
  host.Area("host/AREAS0", second, "Second");
  // These two listings are laid out under fixed names even when `first` or `second` points
  // elsewhere, so a case that names host/PIPE.LST has to create it.
  host.Listing("host/LIST1.LST", "one\r\n");
  host.Listing("host/LIST2.LST", "two\r\n");
  return host;
}

// Puts the program and the default archiver in an existing directory. It must run before a case's
// `lay_out`, which may overwrite copy-archiver with a script of its own.
void InstallHome(const std::string& home) {
  InstallProgram(home + "/OQLST");
  // The script uses relative names, so ARCHIVED appears in the home only if the archiver is
  // started with the home as its current directory. Its presence also proves that the archiver
  // ran.
  WriteFile(home + "/copy-archiver", "#!/bin/sh\ncat master.lst > ARCHIVED\n",
            0755);
}

// One layout and what a run in it must leave behind. The designated initializers below have to
// keep the order of these fields. An empty `log_text` or `kept_path` turns that check off, while
// an empty `report` demands empty output.
struct Case {
  const char* what;
  // Lays out the home (program and archiver are there already).
  std::function<void(const ScratchDirectory&)> lay_out;
  std::string report;  // standard output
  int status;
  std::string log_text;   // a line of the log that must be there
  // The "-" is needed because "" would mean an ARCHIVED that exists and is empty.
  std::string archived;   // ARCHIVED, "-" when the archiver must not run
  std::string kept_path;  // relative to the home; "" for none
  std::string kept_bytes;
};

// True if `line` is a whole line of `log`, not just part of one.
bool HasLine(const std::string& log, const std::string& line) {
  // The newline put in front lets the first line match too: "b" is found in "b\n" and "a\nb\n" but
  // not in "ab\n". A last line without its newline does not match.
  return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
}

TEST(HardeningTest, LinksAndSpecialFilesEndAsTheyShouldAndNeverHang) {
  // The number in such a report is also the exit status: 005 goes with 5 here, and 002 with 2 in
  // the last case.
  const std::string kRefused = "Runtime error 005 at 0001:0020.\r\n";
  const auto standard = [](const ScratchDirectory& s) {
    Host(s.path(), "host/LIST1.LST").WriteTo(s.path());
  };
  const Case cases[] = {
      {.what = "master.lst a link to a file elsewhere",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             WriteFile(s / "elsewhere", "keep me");
             // Opening the name for writing would follow the link and truncate the other file, so
             // its bytes are compared after the run.
             fs::create_symlink(s / "elsewhere", s / "master.lst");
           },
       .report = kRefused,
       .status = 5,
       .log_text = "",
       .archived = "-",
       .kept_path = "elsewhere",
       .kept_bytes = "keep me"},
      {.what = "master.lst a dangling link",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             // The target does not exist, and an open that creates files would make it through the
             // link. The check that ends the loop looks for exactly this name.
             fs::create_symlink(s / "created-by-root", s / "master.lst");
           },
       .report = kRefused,
       .status = 5,
       .log_text = "",
       .archived = "-",
       .kept_path = "",
       .kept_bytes = ""},
      // The name goes to a new file; the other keeps the old one.
      {.what = "master.lst a hard link to a file elsewhere",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             WriteFile(s / "elsewhere", "keep me");
             // Both names share one inode, so writing the list in place would change `elsewhere`
             // as well.
             fs::create_hard_link(s / "elsewhere", s / "master.lst");
           },
       .report = "",
       .status = 0,
       .log_text = "master.lst had 2 names: this name removed from the file "
                   "and given to a new one, the other name left as it is",
       .archived = "one\r\ntwo\r\n",
       .kept_path = "elsewhere",
       .kept_bytes = "keep me"},
      {.what = "master.lst a FIFO",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             // A failed ASSERT_EQ returns from this lambda only, and the loop still goes on to run
             // the case.
             ASSERT_EQ(mkfifo((s / "master.lst").c_str(), 0644), 0);
           },
       .report = kRefused,
       .status = 5,
       .log_text = "",
       .archived = "-",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "a listing that is a FIFO with no writer",
       .lay_out =
           [](const ScratchDirectory& s) {
             Host(s.path(), "host/PIPE.LST").WriteTo(s.path());
             // A plain open of a FIFO for reading blocks until a writer comes, and none does here.
             // It is made after WriteTo because mkfifo creates no directories.
             ASSERT_EQ(mkfifo((s / "host/PIPE.LST").c_str(), 0644), 0);
           },
       .report = "",
       .status = kLostListingsStatus,
       .log_text = AreaRow("host/PIPE.LST", "First", "ERROR!"),
       .archived = "two\r\n",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "a listing /dev/zero",
       .lay_out =
           [](const ScratchDirectory& s) {
             // Reading to the end of this device would never finish. The second listing must still
             // reach the archive.
             Host(s.path(), "/dev/zero").WriteTo(s.path());
           },
       .report = "",
       .status = kLostListingsStatus,
       .log_text = AreaRow("/dev/zero", "First", "ERROR!"),
       .archived = "two\r\n",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "a listing of /proc, size 0 but not empty",
       .lay_out =
           [](const ScratchDirectory& s) {
             // A copy that trusted the reported size would add nothing, so the expected archive
             // holds the bytes that reading the file gives.
             Host(s.path(), "host/LIST1.LST", "/proc/version")
                 .WriteTo(s.path());
           },
       .report = "",
       .status = 0,
       .log_text = AreaRow("/proc/version", "Second", " done."),
       .archived = "one\r\n" + ReadFile("/proc/version"),
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "an area file /dev/zero",
       .lay_out =
           [](const ScratchDirectory& s) {
             Host(s.path(), "host/LIST1.LST", "host/LIST2.LST", "/dev/zero")
                 .WriteTo(s.path());
           },
       .report = "",
       .status = kHandledFailureStatus,
       .log_text = std::string(kAreaFileNotFound),
       .archived = "-",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "an area file that is a FIFO",
       .lay_out =
           [](const ScratchDirectory& s) {
             Host(s.path(), "host/LIST1.LST", "host/LIST2.LST",
                  "host/AREAS.FIFO")
                 .WriteTo(s.path());
             ASSERT_EQ(mkfifo((s / "host/AREAS.FIFO").c_str(), 0644), 0);
           },
       .report = "",
       .status = kHandledFailureStatus,
       .log_text = std::string(kAreaFileNotFound),
       .archived = "-",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "MASTER.DAT a link to /dev/zero",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             // create_symlink throws if the name is taken, so the regular file has to go first.
             fs::remove(s / "MASTER.DAT");
             fs::create_symlink("/dev/zero", s / "MASTER.DAT");
           },
       .report = "",
       .status = kHandledFailureStatus,
       .log_text = std::string(kCantFindSelection),
       .archived = "-",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "a stray MASTER.LST in the home",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             // This is a different file from master.lst where names are case-sensitive. It must
             // survive with its bytes unchanged.
             WriteFile(s / "MASTER.LST", "last week's list");
           },
       .report = "",
       .status = kHandledFailureStatus,
       .log_text = std::string(kOtherMasterList) + "MASTER.LST",
       .archived = "-",
       .kept_path = "MASTER.LST",
       .kept_bytes = "last week's list"},
      {.what = "an archiver that leaves another file as master.lst",
       .lay_out =
           [&](const ScratchDirectory& s) {
             standard(s);
             // The list is copied before it is replaced, so ARCHIVED is complete although the run
             // fails. The replacement must still be there afterwards: the run may not delete a
             // file it did not write.
             WriteFile(s / "copy-archiver",
                       "#!/bin/sh\ncat master.lst > ARCHIVED\nrm master.lst\n"
                       "echo other > master.lst\n",
                       0755);
           },
       .report = "Runtime error 002 at 0005:0020.\r\n",
       .status = 2,
       .log_text = "",
       .archived = "one\r\ntwo\r\n",
       .kept_path = "master.lst",
       .kept_bytes = "other\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh directory, so no file of an earlier case can satisfy or upset a
    // check.
    ScratchDirectory scratch;
    InstallHome(scratch.path());
    c.lay_out(scratch);

    ChildResult result = RunChild({scratch / "OQLST"}, scratch.path(), true);
    // A hang ends the whole test here, while the EXPECT checks below let the remaining cases run.
    ASSERT_TRUE(result.ended) << "the run hangs";
    EXPECT_EQ(result.exit_status, c.status) << result.standard_error;
    EXPECT_EQ(result.standard_output, c.report);
    if (!c.log_text.empty()) {
      EXPECT_TRUE(HasLine(result.standard_error, c.log_text))
          << result.standard_error;
    }
    if (c.archived == "-") {
      EXPECT_FALSE(Exists(scratch / "ARCHIVED"));
    } else {
      EXPECT_EQ(ReadFile(scratch / "ARCHIVED"), c.archived);
    }
    if (!c.kept_path.empty()) {
      EXPECT_EQ(ReadFile(scratch / c.kept_path), c.kept_bytes);
    }
    EXPECT_FALSE(Exists(scratch / "created-by-root"));
  }
}

// A home deeper than 255 characters is the home, and an archiver named by
// more than 79 characters is tested and started by the same whole name.
TEST(HardeningTest, LongHomeAndLongArchiverNameWork) {
  ScratchDirectory scratch;
  // The two parts make 301 characters with the slash, before the scratch path is counted. Each
  // part stays at 150 because Linux file systems commonly limit one name to 255 bytes.
  const std::string home =
      scratch / (std::string(150, 'h') + "/" + std::string(150, 'o'));
  ASSERT_GT(home.size(), 255u);
  fs::create_directories(home);
  InstallHome(home);
  // 90 characters and "/pack" make 95, past 79 even without the scratch path.
  const std::string archiver = scratch / (std::string(90, 'a') + "/pack");
  fs::create_directories(fs::path(archiver).parent_path());
  // The copy keeps the executable mode of the script, which it needs to be started.
  fs::copy_file(home + "/copy-archiver", archiver);
  HostFixture host = Host(home, "host/LIST1.LST");
  // Replaces the archiver that Host() named, so the copy-archiver still in the home is not the one
  // configured.
  host.Config(archiver, "host/HOST.CFG");
  host.WriteTo(home);

  // The run is given scratch and not the home, so files put in the wrong one of the two show up
  // below.
  ChildResult result = RunChild({home + "/OQLST"}, scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(ReadFile(home + "/ARCHIVED"), "one\r\ntwo\r\n");
  EXPECT_FALSE(Exists(home + "/master.lst"));
  EXPECT_FALSE(Exists(scratch / "master.lst"));
}

// Without /proc the program cannot tell its own path: it ends before it
// creates any file, never taking the current directory for its home.
TEST(HardeningTest, NoProcEndsWithError3BeforeAnyFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime in the program needs /proc itself";
#endif
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) {
    GTEST_SKIP() << "needs root and unshare to hide /proc";
  }
  ScratchDirectory scratch;
  InstallHome(scratch.path());
  Host(scratch.path(), "host/LIST1.LST").WriteTo(scratch.path());
  // Tries the unmount alone first, so that a system which forbids it skips the test instead of
  // failing it. The mount namespace is private to the child, and the system's own /proc stays
  // mounted.
  ChildResult probe = RunChild(
      {"/usr/bin/unshare", "--mount", "/bin/sh", "-c", "umount -l /proc"},
      scratch.path(), true);
  if (!probe.ended || probe.exit_status != 0) {
    GTEST_SKIP() << "cannot unmount /proc in a mount namespace: "
                 << probe.standard_error;
  }

  // The word after the script becomes $0, which keeps the program's path whole without quoting it
  // into the script. `&&` stops the program from running with /proc still there, and exec makes
  // its exit status the child's.
  ChildResult result =
      RunChild({"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                "umount -l /proc && exec \"$0\"", scratch / "OQLST"},
               scratch.path(), true);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.standard_output, "Runtime error 003 at 0001:0010.\r\n");
  // The home was laid out completely, so a run that had taken the current directory for it could
  // have started the list here.
  EXPECT_FALSE(Exists(scratch / "master.lst"));
}

}  // namespace
}  // namespace oqlst
