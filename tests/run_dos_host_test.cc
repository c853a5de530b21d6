/*
 * Runs the whole program on hosts whose files name each other by DOS paths, such as
 * C:\BBS\HOST.CFG, and checks how MASTER.DRV turns those into directories. DosWrittenHost supplies
 * the host together with the rows and the master list expected of it. Changes to its `host` have
 * to be made before a WholeRun is constructed from it, because that carries out the run;
 * afterwards the tests only read its status, log rows, files and pauses. Both plain drive lines
 * and whole dosbox.conf files are tried, in runs that reach the archive and in runs that stop
 * early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "run/lost_listings.h"
#include "runstate/fatal_exit.h"
#include "support/dos_host.h"
#include "support/host_fixture.h"
#include "support/test_system.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

using Rows = std::vector<std::string>;

constexpr char kBannerRow[] =
    "  OQLST 1.0  -  Master List builder for the file areas of your BBS";

// The log of a run that gets through its first stage begins with the banner, an empty row and the
// host's own rows. Callers cut the log to this length before comparing, as later rows follow.
Rows Stage1(const DosWrittenHost& dos) {
  Rows rows = {kBannerRow, ""};
  rows.insert(rows.end(), dos.stage1_rows.begin(), dos.stage1_rows.end());
  return rows;
}

// Both tables lead C: to the same directory: one names /home/drive/c in full and in quotes, the
// other gives drive/c relative to the home. The letter case of the files on disk differs between
// the cases, yet the same master list must come out.
TEST(RunDosHostTest, AHostWrittenTheDosWayGivesTheWholeMasterList) {
  struct Case {
    const char* what;
    DiskCase disk_case;
    const char* drive_table;
  };
  const Case cases[] = {
      {"DOSBox's files and mount lines", DiskCase::kUpper,
       "# from dosbox.conf\r\nmount c \"/home/drive/c\" -t dir\r\nC:\r\n"},
      {"dosemu2's files, a relative directory", DiskCase::kLower,
       "C: drive/c\nc:\n"},
  };
  for (const Case& c : cases) {
    DosWrittenHost dos(c.disk_case, c.drive_table, "PACK");
    // The archiver named for MASTER.CFG has to exist for a run that is to reach the archive. Tests
    // whose run stops earlier leave this file out.
    dos.host.File("PACK", "");
    WholeRun run(dos.host);
    // Two of its listings cannot be found: the archive is made all the
    // same, and the run ends on why those two were lost.
    EXPECT_EQ(run.status, kLostListingsStatus) << c.what;
    EXPECT_TRUE(run.archived) << c.what;
    EXPECT_EQ(run.archived_list, dos.master_list) << c.what;
    Rows rows = run.LogRows();
    Rows expected = Stage1(dos);
    // Stops the test before end() - 3 could point in front of the first row. It also makes sure
    // that the resize below only shortens: on a short log it would add empty rows.
    ASSERT_GE(rows.size(), expected.size() + 3) << c.what;
    EXPECT_EQ(Rows(rows.end() - 3, rows.end()),
              (Rows{"4 areas added, 2 showed ERROR!:",
                    "  conference GAMES, area Missing: "
                    "C:\\FILES\\GAMES\\GONE.LST: no such file",
                    "  conference GAMES, area On drive D:: D:\\GAMES.LST: "
                    "invalid drive, D: is not mapped in MASTER.DRV"}))
        << c.what;
    // Drops everything after the first stage, the three rows already checked included.
    rows.resize(expected.size());
    EXPECT_EQ(rows, expected) << c.what;
  }
}

// The detail names the drive and what MASTER.DRV says of it.
TEST(RunDosHostTest, WithoutDriveCNothingOnItIsFound) {
  struct Case {
    const char* what;
    const char* drive_table;  // null: no MASTER.DRV
    const char* detail;
  };
  const Case cases[] = {
      {"no MASTER.DRV", nullptr,
       "  line 3 of MASTER.CFG: C:\\BBS\\HOST.CFG: invalid drive, C: is not "
       "mapped: there is no MASTER.DRV"},
      {"MASTER.DRV maps D: alone", "D: drive/c\n",
       "  line 3 of MASTER.CFG: C:\\BBS\\HOST.CFG: invalid drive, C: is not "
       "mapped in MASTER.DRV"},
  };
  for (const Case& c : cases) {
    // A std::string must not be made from a null pointer, so the case without a table passes ""
    // here and the hook below deletes the file before the run. Having no MASTER.DRV is a case of
    // its own with its own wording in the detail.
    DosWrittenHost dos(DiskCase::kLower,
                       c.drive_table == nullptr ? "" : c.drive_table, "PACK");
    WholeRun run(dos.host, [&](FakeFileSystem& fs) {
      if (c.drive_table == nullptr) fs.Delete("/home/MASTER.DRV");
    });
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    EXPECT_EQ(run.LogRows(),
              (Rows{kBannerRow, "",
                    "ERROR: MASTER.CFG is incorect please correct!", c.detail}))
        << c.what;
    EXPECT_EQ(run.List(), "") << c.what;
  }
}

// The second line, a cd command, has none of the three accepted forms. The valid mapping of C:
// before it does not save the run.
TEST(RunDosHostTest, ABadDriveTableEndsTheRunBeforeMasterCfgIsRead) {
  DosWrittenHost dos(DiskCase::kLower, "C: drive/c\ncd \\BBS\n", "PACK");
  WholeRun run(dos.host);
  EXPECT_EQ(run.status, kHandledFailureStatus);
  EXPECT_EQ(
      run.LogRows(),
      (Rows{kBannerRow, "", "ERROR: MASTER.DRV line 2 is not a drive mapping",
            "  /home/MASTER.DRV line 2: not \"C: DIR\", \"mount c DIR\" or "
            "\"C:\""}));
  // Together these two lines say that master.lst had already been created when the drive table was
  // refused, and that nothing was written to it.
  EXPECT_TRUE(run.ListExists());
  EXPECT_EQ(run.List(), "");
  EXPECT_EQ(run.console_device.sleeps(), std::vector<int>{100});
  // No recorded call of any kind may name MASTER.CFG, so the drive table has to be settled before
  // that file is even looked for.
  for (const FakeFileCall& call : run.file_system.calls()) {
    EXPECT_NE(call.path, "/home/MASTER.CFG");
  }
}

TEST(RunDosHostTest, TheBoardsOwnDosboxConfigurationIsTheDriveTable) {
  // Every section DOSBox Staging writes; its [autoexec] mounts C: and D:
  // (relative directories, one with a blank), a disk image as E:, and F:
  // taken out again.
  const std::string configuration = ReadFile(std::string(OQLST_SOURCE_DIR) +
                                             "/tests/data/dosbox-staging.conf");
  // Stops here if the data file could not be read or lost this section, since the mounts expected
  // below come from it.
  ASSERT_NE(configuration.find("[autoexec]"), std::string::npos);
  DosWrittenHost dos(DiskCase::kUpper, configuration, "PACK");
  dos.host.File("PACK", "");
  // The listing on drive D:, which the line form's host leaves unmapped.
  dos.host.Listing("drive/file areas/GAMES.LST", "GAMES 5 files\r\n");
  WholeRun run(dos.host);
  // The fixture's area whose listing is gone still shows ERROR!.
  EXPECT_EQ(run.status, kLostListingsStatus);
  // The area on drive D: is the last one of the host, so its listing is expected at the very end
  // of the master list.
  EXPECT_EQ(run.archived_list, dos.master_list + "GAMES 5 files\r\n");
  Rows expected = Stage1(dos);
  // A reference, so the edit changes `expected` itself. The last row belongs to the area on D:,
  // which is found this time: the six characters of "ERROR!" give way to the six of " done.", and
  // the row keeps its length.
  std::string& drive_d_row = expected.back();
  ASSERT_TRUE(drive_d_row.ends_with("ERROR!"));
  drive_d_row.replace(drive_d_row.size() - 6, 6, " done.");
  Rows rows = run.LogRows();
  ASSERT_GE(rows.size(), expected.size());
  rows.resize(expected.size());
  EXPECT_EQ(rows, expected);
}

TEST(RunDosHostTest, ADiskImageOrAConfigurationWithoutDrivesIsTold) {
  struct Case {
    const char* what;
    std::string drive_table;
    // Where the second conference's area file is, "" as the host has it.
    std::string games_area_file;
    std::string message;
    // The detail line; a long one wraps onto the next row.
    std::string detail;
    // Whether the run pauses before it ends. Of these failures only the missing area file comes
    // without a pause.
    bool pause;
  };
  // The failures come at different depths. In the first case D: is mounted, so the table is
  // accepted and only MASTER.CFG's path on C: fails. In the last three no mounted directory is
  // left: an image gives none, "mount -u c" undoes the mount before it, and mount lines in other
  // sections do not count. Those runs end on the table itself.
  const Case cases[] = {
      {.what = "MASTER.CFG's line 3 on a disk image",
       .drive_table =
           "[sdl]\r\noutput = opengl\r\n[autoexec]\r\nimgmount c bbs.img -t "
           "hdd\r\nmount d drive/c\r\n",
       .games_area_file = "",
       .message = "ERROR: MASTER.CFG is incorect please correct!",
       .detail =
           "  line 3 of MASTER.CFG: C:\\BBS\\HOST.CFG: invalid drive, C: is a "
           "disk image",
       .pause = true},
      {.what = "an area file on a disk image",
       .drive_table = "[autoexec]\nmount c drive/c\n@imgmount D games.iso\n",
       .games_area_file = "D:\\GAMES\\AREAS.DAT",
       .message = "Error File Area file not found",
       .detail =
           "  conference record 1 (line 2 of MASTER.DAT, GAMES): area file "
           "D:\\GAMES\\AREAS.DAT: invalid drive, D: is a disk image",
       .pause = false},
      {.what = "only a disk image",
       .drive_table = "# dosbox.conf\n[autoexec]\nimgmount c bbs.img\nc:\n",
       .games_area_file = "",
       .message = "ERROR: MASTER.DRV maps no drive",
       .detail =
           "  /home/MASTER.DRV: its [autoexec] section mounts no directory",
       .pause = true},
      {.what = "a mount taken out again",
       .drive_table = "[autoexec]\nmount c drive/c\nmount -u c\n",
       .games_area_file = "",
       .message = "ERROR: MASTER.DRV maps no drive",
       .detail =
           "  /home/MASTER.DRV: its [autoexec] section mounts no directory",
       .pause = true},
      {.what = "mounts outside [autoexec]",
       .drive_table =
           "[sdl]\nmount c drive/c\n[autoexec]\n@echo off\nBBS.EXE\n[dos]\n"
           "mount d drive/c\n",
       .games_area_file = "",
       .message = "ERROR: MASTER.DRV maps no drive",
       .detail =
           "  /home/MASTER.DRV: its [autoexec] section mounts no directory",
       .pause = true},
  };
  for (const Case& c : cases) {
    DosWrittenHost dos(DiskCase::kUpper, c.drive_table, "PACK");
    if (!c.games_area_file.empty()) {
      dos.host.Conference(1, "GAMES", c.games_area_file);
    }
    WholeRun run(dos.host);
    EXPECT_EQ(run.status, kHandledFailureStatus) << c.what;
    Rows rows = run.LogRows();
    auto message = std::find(rows.begin(), rows.end(), c.message);
    ASSERT_NE(message, rows.end()) << c.what;
    std::string detail;
    // Joins all rows after the message without a separator, so a wrapped detail line must give
    // back its exact text. Any further row after the detail would make the comparison fail.
    for (auto row = message + 1; row != rows.end(); ++row) detail += *row;
    EXPECT_EQ(detail, c.detail) << c.what;
    EXPECT_EQ(run.console_device.sleeps(),
              c.pause ? std::vector<int>{100} : std::vector<int>{})
        << c.what;
  }
}

}  // namespace
}  // namespace oqlst
