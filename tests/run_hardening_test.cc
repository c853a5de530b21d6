// The whole run on the fakes against what a hostile or careless home can
// hold: links and special files where the run writes, reads or deletes, an
// older MASTER.LST beside the list, no own path or a very long one, and a
// long archiver name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "run/lost_listings.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

constexpr char kNotRun[] = "(not run)";

// One conference of two areas; `home` is the program's directory.
HostFixture Host(const std::string& archiver = "PACK") {
  HostFixture host;
  host.Config(archiver, "HOST.CFG");
  host.File("PACK", "");
  host.HostConfig("HOST.CFG", "CONF");
  host.Selection({"1"});
  host.Conference(0, "SYSOPS", "AREAS0.DAT");
  host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
  host.Area("AREAS0.DAT", "LIST2.TXT", "New files");
  host.Listing("LIST1.TXT", "one\r\n");
  host.Listing("LIST2.TXT", "two\r\n");
  return host;
}

struct HardenedRun {
  FakeFileSystem files;
  FakeConsoleDevice console;
  FakeProcess process{&files};
  std::string archived = kNotRun;
  std::string started;
  std::string terminal_at_open;  // what the terminal held at a noted open
  int status = -1;

  // Lays `host` out in `home`, lets `arm` change things, then runs the
  // program as <home>/OQLST; the archiver notes what it was given and then
  // does `archiver_work`.
  void Go(const HostFixture& host, const std::string& home,
          const std::function<void(HardenedRun&)>& arm,
          const std::function<void(FakeFileSystem&)>& archiver_work) {
    console.set_has_terminal(false);  // the screen as rows in the log
    host.WriteTo(files, home);
    process.set_own_path(home + "/OQLST");
    if (arm) arm(*this);
    process.set_program([this, home, archiver_work](const FakeProgramRun& r) {
      started = r.path;
      archived = files.Contents(home + "/master.lst");
      if (archiver_work) archiver_work(files);
    });
    status = RunProgram({&files, &console, &process});
  }
  // The rows of the run's own screen, up to the last that holds text (the
  // log's closing line aside).
  std::vector<std::string> ScreenRows() const {
    std::vector<std::string> rows = SplitLog(console.log());
    if (!rows.empty() && rows.back().starts_with("OQLST 1.0 ended")) {
      rows.pop_back();
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  // Whether the screen ends with `row`, or, after a message, with `row`
  // and the message's detail line (two blanks, then the cause, wrapped
  // over as many rows as it takes).
  bool EndsWith(const std::string& row) const {
    std::vector<std::string> rows = ScreenRows();
    if (!rows.empty() && rows.back() == row) return true;
    if (status != kHandledFailureStatus) return false;
    size_t detail = rows.size();
    while (detail > 0 && rows[detail - 1] != row) --detail;
    if (detail == 0 || detail == rows.size()) return false;
    if (!rows[detail].starts_with("  ")) return false;
    // Every row of the detail but its last is a full row that wrapped.
    for (size_t i = detail; i + 1 < rows.size(); ++i) {
      if (rows[i].size() != 80) return false;
    }
    return true;
  }
};

struct Case {
  const char* what;
  std::function<void(HardenedRun&)> arm;
  std::function<void(FakeFileSystem&)> archiver_work;
  std::string report;  // on standard output; empty for none
  int status;
  std::string last_row;  // of the screen, as the log shows it
  std::string archived;  // what the archiver was given, or kNotRun
  // A file that must hold exactly `kept_bytes` at the end.
  std::string kept_path;
  std::string kept_bytes;
};

const std::string kAreaRow1 = AreaRow("LIST1.TXT", "Uploads", " done.");
const std::string kStage2 = "Stage 2 - Compres Master List";

TEST(RunHardeningTest, LinksSpecialFilesAndStrayNamesEndAsTheyShould) {
  const auto link_to = [](const char* target) {
    return [=](HardenedRun& r) {
      r.files.AddSymbolicLink("/home/master.lst", target);
    };
  };
  const auto special = [](const char* path, FakeFileKind kind) {
    return [=](HardenedRun& r) { r.files.AddSpecialFile(path, kind); };
  };
  const std::string kRefusedList = "Runtime error 005 at 0001:0020.\r\n";
  const Case cases[] = {
      // Where the run writes: master.lst is never followed or shared.
      {.what = "master.lst a link to a file elsewhere",
       .arm =
           [](HardenedRun& r) {
             r.files.AddFile("/srv/precious", "keep me");
             r.files.AddSymbolicLink("/home/master.lst", "/srv/precious");
           },
       .archiver_work = {},
       .report = kRefusedList,
       .status = 5,
       .last_row = "",
       .archived = kNotRun,
       .kept_path = "/srv/precious",
       .kept_bytes = "keep me"},
      {.what = "master.lst a dangling link",
       .arm = link_to("/srv/new-file"),
       .archiver_work = {},
       .report = kRefusedList,
       .status = 5,
       .last_row = "",
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      // The name goes to a new file; the other keeps the old one.
      {.what = "master.lst a second name of a file elsewhere",
       .arm =
           [](HardenedRun& r) {
             r.files.AddFile("/srv/precious", "keep me");
             r.files.AddHardLink("/home/master.lst", "/srv/precious");
           },
       .archiver_work = {},
       .report = "",
       .status = 0,
       .last_row = "",
       .archived = "one\r\ntwo\r\n",
       .kept_path = "/srv/precious",
       .kept_bytes = "keep me"},
      {.what = "master.lst a FIFO",
       .arm = special("/home/master.lst", FakeFileKind::kFifo),
       .archiver_work = {},
       .report = kRefusedList,
       .status = 5,
       .last_row = "",
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "master.lst a socket",
       .arm = special("/home/master.lst", FakeFileKind::kSocket),
       .archiver_work = {},
       .report = kRefusedList,
       .status = 5,
       .last_row = "",
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      // Where it deletes: only the file it made.
      {.what = "the archiver puts another file in master.lst's place",
       .arm = {},
       .archiver_work =
           [](FakeFileSystem& files) {
             files.AddFile("/home/master.lst", "someone else's");
           },
       .report = "Runtime error 002 at 0005:0020.\r\n",
       .status = 2,
       .last_row = kStage2,
       .archived = "one\r\ntwo\r\n",
       .kept_path = "/home/master.lst",
       .kept_bytes = "someone else's"},
      // Where it reads: regular files only, the outcome of each place.
      {.what = "a listing that is a FIFO",
       .arm = special("/home/LIST1.TXT", FakeFileKind::kFifo),
       .archiver_work = {},
       .report = "",
       .status = kLostListingsStatus,
       .last_row =
           "  conference SYSOPS, area Uploads: LIST1.TXT: permission denied",
       .archived = "two\r\n",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "a listing that is a device",
       .arm = special("/home/LIST2.TXT", FakeFileKind::kDevice),
       .archiver_work = {},
       .report = "",
       .status = kLostListingsStatus,
       .last_row =
           "  conference SYSOPS, area New files: LIST2.TXT: permission denied",
       .archived = "one\r\n",
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "an area file that is a device",
       .arm = special("/home/AREAS0.DAT", FakeFileKind::kDevice),
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kAreaFileNotFound),
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "MASTER.DAT a FIFO",
       .arm = special("/home/MASTER.DAT", FakeFileKind::kFifo),
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kCantFindSelection),
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "MASTER.CFG a FIFO",
       .arm = special("/home/MASTER.CFG", FakeFileKind::kFifo),
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kCantFindConfig),
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "the host configuration a device",
       .arm = special("/home/HOST.CFG", FakeFileKind::kDevice),
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kConfigIncorrect),
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "the conference file a FIFO",
       .arm = special("/home/CONF.@@@", FakeFileKind::kFifo),
       .archiver_work = {},
       .report = "Runtime error 005 at 0003:0030.\r\n",
       .status = 5,
       .last_row = "Stage 1 - Reading CONF.@@@",
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "the archiver a FIFO",
       .arm = special("/home/PACK", FakeFileKind::kFifo),
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kConfigIncorrect),
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "a listing that is a link to a regular file",
       .arm =
           [](HardenedRun& r) {
             r.files.AddFile("/srv/real.lst", "linked\r\n");
             r.files.AddSymbolicLink("/home/LIST1.TXT", "/srv/real.lst");
           },
       .archiver_work = {},
       .report = "",
       .status = 0,
       .last_row = kStage2,
       .archived = "linked\r\ntwo\r\n",
       .kept_path = "",
       .kept_bytes = ""},
      // An older list in another case would be archived instead.
      {.what = "a stray MASTER.LST in the home",
       .arm =
           [](HardenedRun& r) {
             r.files.AddFile("/home/MASTER.LST", "old list");
           },
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kOtherMasterList) + "MASTER.LST",
       .archived = kNotRun,
       .kept_path = "/home/MASTER.LST",
       .kept_bytes = "old list"},
      {.what = "a stray Master.Lst beside an old master.lst",
       .arm =
           [](HardenedRun& r) {
             r.files.AddFile("/home/master.lst", "older run");
             r.files.AddFile("/home/Master.Lst", "old list");
           },
       .archiver_work = {},
       .report = "",
       .status = kHandledFailureStatus,
       .last_row = std::string(kOtherMasterList) + "Master.Lst",
       .archived = kNotRun,
       .kept_path = "/home/master.lst",
       .kept_bytes = "older run"},
      // The home: never the current directory by default.
      {.what = "no own path (no /proc)",
       .arm = [](HardenedRun& r) { r.process.clear_own_path(); },
       .archiver_work = {},
       .report = "Runtime error 003 at 0001:0010.\r\n",
       .status = 3,
       .last_row = "",
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
      {.what = "an own path longer than the system allows",
       .arm =
           [](HardenedRun& r) {
             r.process.set_own_path("/" + std::string(4100, 'd') + "/OQLST");
           },
       .archiver_work = {},
       .report = "Runtime error 003 at 0001:0010.\r\n",
       .status = 3,
       .last_row = "",
       .archived = kNotRun,
       .kept_path = "",
       .kept_bytes = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HardenedRun run;
    run.Go(Host(), "/home", c.arm, c.archiver_work);
    EXPECT_EQ(run.process.standard_output(), c.report);
    EXPECT_EQ(run.status, c.status);
    if (!c.last_row.empty()) {
      EXPECT_TRUE(run.EndsWith(c.last_row)) << c.last_row << "\n"
                                            << run.console.log();
    }
    EXPECT_EQ(run.archived, c.archived);
    if (!c.kept_path.empty()) {
      EXPECT_EQ(run.files.Contents(c.kept_path), c.kept_bytes);
    }
    if (c.status == 5 && c.report == kRefusedList) {
      EXPECT_FALSE(run.files.Exists("/srv/new-file"));
    }
    if (c.status == 3 || std::string(c.what).starts_with("a stray")) {
      // Refused before anything was created.
      EXPECT_EQ(run.files.Exists("/home/master.lst"),
                c.kept_path == "/home/master.lst");
    }
  }
}

// A home deeper than 255 characters is the home; an archiver named by more
// than 79 characters is tested and started by its whole name.
TEST(RunHardeningTest, LongHomeAndLongArchiverNameAreTakenWhole) {
  const std::string home = "/" + std::string(300, 'h');
  const std::string archiver = "/opt/" + std::string(90, 'a') + "/zip";
  HardenedRun run;
  run.Go(Host(archiver), home,
         [&](HardenedRun& r) { r.files.AddFile(archiver, ""); }, {});
  EXPECT_EQ(run.status, 0) << run.console.log();
  EXPECT_EQ(run.started, archiver);
  EXPECT_EQ(run.archived, "one\r\ntwo\r\n");
  EXPECT_FALSE(run.files.Exists(home + "/master.lst"));

  // Only the first 79 characters name a file: the test fails, as the start
  // would.
  HardenedRun cut;
  cut.Go(Host(archiver), "/home",
         [&](HardenedRun& r) { r.files.AddFile(archiver.substr(0, 79), ""); },
         {});
  EXPECT_EQ(cut.status, kHandledFailureStatus);
  EXPECT_TRUE(cut.EndsWith(std::string(kConfigIncorrect))) << cut.console.log();
  EXPECT_EQ(cut.archived, kNotRun);
}

// The area's line is on the terminal before its listing's open is made,
// so a listing whose open waits shows which area the run waits for.
TEST(RunHardeningTest, AreaLineIsOnTheTerminalBeforeItsListingIsOpened) {
  HardenedRun run;
  run.Go(Host(), "/home",
         [](HardenedRun& r) {
           r.console.set_has_terminal(true);
           r.files.SetCallObserver([&r](const FakeFileCall& call) {
             if (call.op == FileOp::kOpen && call.path == "/home/LIST2.TXT") {
               r.terminal_at_open = r.console.terminal();
             }
           });
         },
         {});
  EXPECT_EQ(run.status, 0);
  const std::string& held = run.terminal_at_open;
  const size_t name = held.find("New files");
  ASSERT_NE(name, std::string::npos) << held;
  EXPECT_EQ(held.find("done.", name), std::string::npos) << held;
  EXPECT_NE(held.find("done."), std::string::npos) << "the first area";
}

}  // namespace
}  // namespace oqlst
