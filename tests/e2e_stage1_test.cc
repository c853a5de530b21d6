// Stage 1 in a real 80x25 terminal: the rows of the conference walk, its
// messages, records cut short, hostile name bytes, scrolling, a full disk
// and a read-only listing.
//
// Stage 2 clears the window below the banner, so the walk's rows are read
// while the program waits: the read that would find the end of MASTER.DAT
// is held (fanotify) until the test lets it go, once the program has shown
// everything up to the walk's end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/file_hold.h"
#include "support/host_fixture.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

// Starts a run held at the walk's end, or skips the test where the hold
// cannot be made.
#define START_HELD(run, ...)                                         \
  do {                                                               \
    if (!(run).StartLaidOut(__VA_ARGS__)) {                          \
      if (!(run).why_not().empty()) GTEST_SKIP() << (run).why_not(); \
      FAIL() << "the run did not start";                             \
    }                                                                \
  } while (0)

// A run in its own scratch home: the program as <home>/OQLST, the host's
// files below <home>/host, and an archiver that keeps a copy of the master
// list as kept.lst; in a terminal of 80 columns and `rows` rows.
class StageOneRun {
 public:
  // With `tmpfs_bytes`, the home is a tmpfs of that size (where the system
  // allows it: on_tmpfs()).
  explicit StageOneRun(int rows = 25, size_t tmpfs_bytes = 0)
      : tmux_(80, rows) {
    if (tmpfs_bytes > 0) {
      tmpfs_ = std::make_unique<SmallTmpfs>(scratch_.path(), tmpfs_bytes);
      if (!tmpfs_->mounted()) why_not_ = tmpfs_->why_not();
    }
    InstallProgram(scratch_ / "OQLST");
    WriteFile(scratch_ / "keep.sh", "#!/bin/sh\ncp master.lst kept.lst\n",
              0755);
  }

  std::string archiver() const { return scratch_ / "keep.sh"; }
  const ScratchDirectory& home() const { return scratch_; }

  // Lays out `host` and starts the program (after `prefix`, a command
  // that runs it); with `hold`, MASTER.DAT is a pipe and the run stops at
  // the walk's end.
  bool Start(const HostFixture& host, bool hold,
             const std::vector<std::string>& prefix = {}) {
    LayOut(host);
    return StartLaidOut(host, hold, prefix);
  }
  void LayOut(const HostFixture& host) { host.WriteTo(scratch_.path()); }
  bool StartLaidOut(const HostFixture& host, bool hold,
                    const std::vector<std::string>& prefix = {}) {
    if (hold) {
      held_ = HoldSelectionEnd(scratch_ / "MASTER.DAT",
                               host.files().at("MASTER.DAT"));
      if (!held_->armed()) {
        why_not_ = held_->why_not();
        return false;
      }
    }
    std::vector<std::string> argv = prefix;
    argv.push_back(scratch_ / "OQLST");
    return tmux_.Start(argv, scratch_.path());
  }
  // Lets a held run go on past the walk.
  void Release() {
    if (held_) held_->Release();
  }

  TmuxSession& tmux() { return tmux_; }
  bool on_tmpfs() const { return tmpfs_ && tmpfs_->mounted(); }
  // Fills the home's tmpfs: the next byte written finds the disk full.
  bool FillDisk() { return tmpfs_ && tmpfs_->Fill("FILLER"); }
  // Why a held run or the tmpfs could not be made; empty when it could.
  const std::string& why_not() const { return why_not_; }

 private:
  ScratchDirectory scratch_;
  std::unique_ptr<SmallTmpfs> tmpfs_;
  std::unique_ptr<FileHold> held_;
  std::string why_not_;
  TmuxSession tmux_;
};

TEST(StageOneTest, TwoConferencesShowTheirRowsAndFillTheMasterList) {
  StageOneRun run;
  HostFixture host = TwoConferenceHost(run.archiver());
  run.LayOut(host);
  START_HELD(run, host, true);
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForText("C and C++")) << Joined(tmux.Rows());

  EXPECT_TRUE(IsBannerRow(tmux.StyledRows()[0]));
  ExpectRows(tmux.Rows(),
             {
                 "",
                 "Stage 1 - Reading host/CONF.@@@",
                 "",
                 " Prosessing conference, SYSOPS old123",
                 "   Adding: host/UPLOADS.LST               - New uploads "
                 "              done.",
                 "   Adding: host/SYSOP.LST                 - Sysop files "
                 "              done.",
                 "",
                 " Prosessing conference, PROGRAMMING",
                 "   Adding: host/CPP.LST                   - C and C++   "
                 "              done.",
             },
             2);

  run.Release();
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(tmux.standard_output(), "");
  ExpectRows(tmux.Rows(), {"", "Stage 2 - Compres Master List"}, 2);
  EXPECT_EQ(ReadFile(run.home() / "kept.lst"), host.ExpectedMasterList());
  EXPECT_EQ(host.ExpectedMasterList().find("must not"), std::string::npos);
  EXPECT_FALSE(Exists(run.home() / "master.lst"));
}

// Each way stage 1 can end early, with the rows from row 3 on ("{home}"
// stands for the home directory). Every one leaves master.lst behind.
struct EarlyEndCase {
  const char* name;
  std::function<void(HostFixture&, const std::string& archiver)> lay_out;
  std::vector<std::string> rows;  // from row 3
  int exit_status;
  const char* standard_output;
};

void PrintTo(const EarlyEndCase& c, std::ostream* out) { *out << c.name; }

class StageOneEndTest : public testing::TestWithParam<EarlyEndCase> {};

TEST_P(StageOneEndTest, MessageLandsOnItsRow) {
  const EarlyEndCase& c = GetParam();
  StageOneRun run;
  HostFixture host;
  c.lay_out(host, run.archiver());
  ASSERT_TRUE(run.Start(host, false));
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForEnd());

  EXPECT_EQ(tmux.exit_status(), c.exit_status);
  EXPECT_EQ(tmux.standard_output(), c.standard_output);
  EXPECT_TRUE(IsBannerRow(tmux.StyledRows()[0]));
  EXPECT_EQ(tmux.Rows()[1], "");
  // A row naming the home is as long as its path: the terminal wraps it.
  std::vector<std::string> rows;
  for (std::string row : c.rows) {
    size_t at = row.find("{home}");
    if (at != std::string::npos) row.replace(at, 6, run.home().path());
    for (const std::string& part : WrappedRows(row)) rows.push_back(part);
    if (row.empty()) rows.push_back(row);
  }
  ExpectRows(tmux.Rows(), rows, 3);
  EXPECT_TRUE(Exists(run.home() / "master.lst"));
}

// The host configuration and the conference file of the cases below.
void HostBase(HostFixture& host, const std::string& archiver) {
  host.Config(archiver, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StageOneEndTest,
    testing::Values(
        EarlyEndCase{"HostConfigurationMissing",
                     [](HostFixture& host, const std::string& archiver) {
                       host.Config(archiver, "host/HOST.CFG");
                     },
                     {"ERROR: MASTER.CFG is incorect please correct!",
                      "  line 3 of MASTER.CFG: host/HOST.CFG: path not found"},
                     kHandledFailureStatus,
                     ""},
        EarlyEndCase{"EmptyLineThree",
                     [](HostFixture& host, const std::string& archiver) {
                       host.Config(archiver, "");
                     },
                     {"ERROR: MASTER.CFG is incorect please correct!",
                      "  line 3 of MASTER.CFG is empty"},
                     kHandledFailureStatus,
                     ""},
        EarlyEndCase{
            "SelectionMissing",
            [](HostFixture& host, const std::string& archiver) {
              HostBase(host, archiver);
              host.Conference(0, "SYSOPS", "host/AREAS0");
            },
            {"Stage 1 - Reading host/CONF.@@@", "ERROR: Cant find MASTER.DAT",
             "  {home}/MASTER.DAT: no such file"},
            kHandledFailureStatus,
            ""},
        EarlyEndCase{
            "AreaFileMissing",
            [](HostFixture& host, const std::string& archiver) {
              HostBase(host, archiver);
              host.Selection({"1"});
              host.Conference(0, "SYSOPS", "host/NOWHERE");
            },
            {"Stage 1 - Reading host/CONF.@@@", "",
             " Prosessing conference, SYSOPS", "Error File Area file not found",
             "  conference record 0 (line 1 of MASTER.DAT, SYSOPS): "
             "area file host/NOWHERE: no",
             " such file"},
            kHandledFailureStatus,
            ""},
        EarlyEndCase{
            "ConferenceBeyondTheFile",
            [](HostFixture& host, const std::string& archiver) {
              HostBase(host, archiver);
              host.Selection({"0", "1"});
              host.Conference(0, "SYSOPS", "host/AREAS0");
              host.Area("host/AREAS0", "host/GEN.LST", "General");
            },
            // The report's words on standard error, the terminal here, on
            // a line of their own.
            {"Stage 1 - Reading host/CONF.@@@", "", " Prosessing conference,",
             "OQLST: reading the name of conference record 1 (line 2 of "
             "MASTER.DAT selects it; the conference file "
             "{home}/host/CONF.@@@ holds 1 record) failed: read past the end "
             "of the file (error 100)"},
            100,
            "Runtime error 100 at 0003:0050.\r\n"},
        EarlyEndCase{"ConferenceFileMissing",
                     [](HostFixture& host, const std::string& archiver) {
                       HostBase(host, archiver);
                       host.Selection({"1"});
                     },
                     {"Stage 1 - Reading host/CONF.@@@",
                      "OQLST: opening the conference file host/CONF.@@@ (line "
                      "31 of host/HOST.CFG plus .@@@, tried as "
                      "{home}/host/CONF.@@@) failed: no such file (error 2)"},
                     2,
                     "Runtime error 002 at 0003:0030.\r\n"},
        EarlyEndCase{"HostConfigurationTooShort",
                     [](HostFixture& host, const std::string& archiver) {
                       host.Config(archiver, "host/HOST.CFG");
                       host.File("host/HOST.CFG", "one\r\ntwo\r\n");
                       host.Selection({"1"});
                     },
                     {"Stage 1 - Reading .@@@",
                      "OQLST: opening the conference file .@@@ (line 31 of "
                      "host/HOST.CFG plus .@@@, tried as {home}/.@@@) failed: "
                      "no such file (error 2)"},
                     2,
                     "Runtime error 002 at 0003:0030.\r\n"}),
    [](const testing::TestParamInfo<EarlyEndCase>& param_info) {
      return param_info.param.name;
    });

// An area file of one whole record and `extra` bytes of a second, then a
// second conference: the cut record shows as far as its fields are whole.
struct CutCase {
  size_t extra;
  std::vector<std::string> rows;  // from row 4
  bool second_appended;
};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.extra << " bytes past the last whole record";
}

class CutRecordTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutRecordTest, RecordShowsAsFarAsItsFieldsAreWhole) {
  const CutCase& c = GetParam();
  StageOneRun run;
  HostFixture host;
  HostBase(host, run.archiver());
  host.Selection({"1", "1"});
  host.Conference(0, "FIRST", "host/AREAS0");
  host.Conference(1, "SECOND", "host/AREAS1");
  host.Area("host/AREAS0", "host/ONE.LST", "Area one");
  std::string cut_record = Field("host/TWO.LST", 30) + std::string(30, '~') +
                           Field("Area two", 25) + std::string(11, '~');
  host.Raw("host/AREAS0", cut_record.substr(0, c.extra));
  host.Area("host/AREAS1", "host/THREE.LST", "Area three");
  host.Listing("host/ONE.LST", "one\r\n");
  host.Listing("host/TWO.LST", "two\r\n");
  host.Listing("host/THREE.LST", "three\r\n");

  run.LayOut(host);
  START_HELD(run, host, true);
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForText("Area three")) << Joined(tmux.Rows());
  ExpectRows(tmux.Rows(), c.rows, 4);

  run.Release();
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(ReadFile(run.home() / "kept.lst"),
            c.second_appended ? "one\r\ntwo\r\nthree\r\n" : "one\r\nthree\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutRecordTest,
    testing::Values(
        // The path field is not whole: nothing of the record shows.
        CutCase{20,
                {"", " Prosessing conference, FIRST",
                 AreaRow("host/ONE.LST", "Area one", " done."), "",
                 " Prosessing conference, SECOND",
                 AreaRow("host/THREE.LST", "Area three", " done.")},
                false},
        // The path is whole, the name is not: the line stays open and the
        // next conference's line ends it, with no empty line between.
        CutCase{
            40,
            {"", " Prosessing conference, FIRST",
             AreaRow("host/ONE.LST", "Area one", " done."),
             AreaRow("host/TWO.LST", "", ""), " Prosessing conference, SECOND",
             AreaRow("host/THREE.LST", "Area three", " done.")},
            false},
        // Both fields are whole: the record counts like any other.
        CutCase{85,
                {"", " Prosessing conference, FIRST",
                 AreaRow("host/ONE.LST", "Area one", " done."),
                 AreaRow("host/TWO.LST", "Area two", " done."), "",
                 " Prosessing conference, SECOND",
                 AreaRow("host/THREE.LST", "Area three", " done.")},
                true}),
    [](const testing::TestParamInfo<CutCase>& param_info) {
      return "Extra" + std::to_string(param_info.param.extra);
    });

// Name bytes go to the screen one by one: NUL a blank, CR back to the
// left column, BS one column left, BEL no column at all, and every other
// byte its code page 437 glyph, ESC included.
TEST(StageOneTest, NameBytesAreDrawnAsTheConsoleDrawsThem) {
  StageOneRun run;
  HostFixture host;
  HostBase(host, run.archiver());
  host.Selection({"1", "1"});
  host.Conference(0, std::string("ABC\0DEFGHIJKL", 13), "host/AREAS0");
  host.Conference(1, std::string("LONGNAME\rXY\0\0", 13), "host/AREAS1");
  host.Area("host/AREAS0", "host/A.LST", "AB\bC");
  host.Area("host/AREAS0", "host/B.LST",
            "\xC9\xCD\xBB \x82\x9C\xE1 \x1B\x01\x7F");
  host.Area("host/AREAS1", "host/C.LST", "RI\aNG");
  host.Listing("host/A.LST", "a");
  host.Listing("host/B.LST", "b");
  host.Listing("host/C.LST", "c");

  run.LayOut(host);
  START_HELD(run, host, true);
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForText("RING")) << Joined(tmux.Rows());
  ExpectRows(tmux.Rows(),
             {"", " Prosessing conference, ABC DEFGHIJKL",
              // BS: C overwrites B, and the row is one cell shorter.
              "   Adding: " + Padded("host/A.LST", 30) + " - " +
                  Padded("AC", 23) + " done.",
              "   Adding: " + Padded("host/B.LST", 30) + " - " +
                  "\u2554\u2550\u2557 \u00e9\u00a3\u00df \u2190\u263a\u2302" +
                  std::string(14, ' ') + " done.",
              "",
              // CR: X, Y and the two NULs are drawn from column 1 over the row.
              "XY  sessing conference, LONGNAME",
              "   Adding: " + Padded("host/C.LST", 30) + " - " +
                  Padded("RING", 24) + " done."},
             4);

  run.Release();
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(ReadFile(run.home() / "kept.lst"), "abc");
}

// Thirty areas overflow the window: rows 2 to 25 scroll, the banner stays.
// On a terminal of 24 rows, the Linux console's default, the window ends
// at row 24 and the banner stays all the same.
class ScrollTest : public testing::TestWithParam<int> {};

TEST_P(ScrollTest, OutputBeyondTheLastRowScrollsTheWindowOnly) {
  const int rows = GetParam();
  StageOneRun run(rows);
  HostFixture host;
  HostBase(host, run.archiver());
  host.Selection({"1"});
  host.Conference(0, "MANY", "host/AREAS0");
  std::vector<std::string> area_rows;
  for (int i = 1; i <= 30; ++i) {
    std::string path = "host/L" + std::to_string(i) + ".LST";
    std::string name = "Area " + std::to_string(i);
    host.Area("host/AREAS0", path, name);
    host.Listing(path, name + "\r\n");
    area_rows.push_back(AreaRow(path, name, " done."));
  }

  run.LayOut(host);
  START_HELD(run, host, true);
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForText(area_rows.back())) << Joined(tmux.Rows());
  EXPECT_TRUE(IsBannerRow(tmux.StyledRows()[0]));
  // The window's 35 lines (row 2, the heading, an empty line, the
  // conference, 30 areas and the empty row under the cursor), the last
  // rows - 1 kept.
  ASSERT_EQ(tmux.Rows().size(), static_cast<size_t>(rows));
  ExpectRows(tmux.Rows(),
             std::vector<std::string>(area_rows.begin() + (32 - rows),
                                      area_rows.end()),
             2);
  run.Release();
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_TRUE(IsBannerRow(tmux.StyledRows()[0]));
  EXPECT_EQ(tmux.Rows()[2], "Stage 2 - Compres Master List");
}

INSTANTIATE_TEST_SUITE_P(TerminalRows, ScrollTest, testing::Values(25, 24),
                         [](const testing::TestParamInfo<int>& param_info) {
                           return "Rows" + std::to_string(param_info.param);
                         });

// A master list that cannot grow: the copy fails, " done." is not shown,
// the listing's close reports error 101, and the partial master.lst is
// deleted, so that the disk is not left full.
void ExpectFullDiskEnding(StageOneRun& run,
                          const std::vector<std::string>& prefix,
                          const std::function<bool()>& fill) {
  const std::string listing(1000, 'L');
  HostFixture host;
  HostBase(host, run.archiver());
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/GEN.LST", "General");
  host.Listing("host/GEN.LST", listing);
  run.LayOut(host);
  ASSERT_TRUE(fill());

  ASSERT_TRUE(run.StartLaidOut(host, false, prefix));
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 101);
  EXPECT_EQ(tmux.standard_output(), "Runtime error 101 at 0004:0010.\r\n");
  ExpectRows(
      tmux.Rows(),
      {"Stage 1 - Reading host/CONF.@@@", "", " Prosessing conference, SYSOPS",
       AreaRow("host/GEN.LST", "General", ""),
       // The report's words, on standard error, the terminal here.
       "OQLST: copying the listing of area record 0 into master.lst (conferen"
       "ce SYSOPS,",
       "area General) failed: disk full (error 101); the partial master.lst "
       "is deleted"},
      3);
  EXPECT_FALSE(Exists(run.home() / "master.lst"));
  EXPECT_FALSE(Exists(run.home() / "kept.lst"));
}

TEST(StageOneTest, FullDiskEndsWithErrorHundredAndOne) {
  // The home on a tmpfs just big enough for the program (larger in a
  // sanitized build) and the host, filled up before the run.
  const size_t room = std::filesystem::file_size(OQLST_BINARY) + (1 << 20);
  StageOneRun run(/*rows=*/25, /*tmpfs_bytes=*/room);
  if (!run.on_tmpfs()) GTEST_SKIP() << run.why_not();
  ExpectFullDiskEnding(run, {}, [&run] { return run.FillDisk(); });
}

// A file-size limit below the master list's size is a full disk too, and
// SIGXFSZ does not end the run before its report.
TEST(StageOneTest, FileSizeLimitEndsWithErrorHundredAndOne) {
  StageOneRun run;
  // One block of 512 bytes (the unit of sh's ulimit -f).
  ExpectFullDiskEnding(run, {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\""},
                       [] { return true; });
}

// A listing nobody may write to is still read and copied. Root may write
// to any file, so as root the program runs as the unprivileged user 65534.
TEST(StageOneTest, ReadOnlyListingIsCopied) {
  std::vector<std::string> as_other_user;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "root, and no setpriv to run as another user";
    }
    as_other_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                     "--clear-groups"};
  }
  StageOneRun run;
  HostFixture host;
  HostBase(host, run.archiver());
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "host/AREAS0");
  host.Area("host/AREAS0", "host/LOCKED.LST", "Locked");
  host.Listing("host/LOCKED.LST", "LOCKED.ZIP  Read-only\r\n");
  run.LayOut(host);
  ASSERT_EQ(chmod((run.home() / "host/LOCKED.LST").c_str(), 0444), 0);
  // The home takes master.lst and kept.lst; the host's directory stays
  // the test's own.
  ASSERT_EQ(chmod(run.home().path().c_str(), 0777), 0);

  START_HELD(run, host, true, as_other_user);
  TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.WaitForText("Locked")) << Joined(tmux.Rows());
  EXPECT_EQ(tmux.Rows()[5], AreaRow("host/LOCKED.LST", "Locked", " done."));
  run.Release();
  ASSERT_TRUE(tmux.WaitForEnd());
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(tmux.standard_output(), "");
  EXPECT_EQ(ReadFile(run.home() / "kept.lst"), "LOCKED.ZIP  Read-only\r\n");
  EXPECT_FALSE(Exists(run.home() / "master.lst"));
}

}  // namespace
}  // namespace oqlst
