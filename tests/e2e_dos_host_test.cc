// A host tree written the DOS way, laid out on the disk as DOSBox leaves it
// (upper-case files) and as dosemu2 does (lower-case files), run in a real
// 80x25 terminal with the drive table in its forms (lines, or a symbolic
// link to the board's dosbox.conf) and the real archiver.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "run/lost_listings.h"
#include "support/dos_host.h"
#include "support/e2e_support.h"
#include "support/test_system.h"
#include "support/tmux_session.h"

namespace oqlst {
namespace {

TEST(DosHostTest, DosboxAndDosemu2TreesGiveTheMasterListAndTheArchive) {
  struct Case {
    const char* what;
    DiskCase disk_case;
    // The drive table; %s is the home directory. Null: MASTER.DRV is a
    // symbolic link to DOSBox Staging's configuration, which mounts C: as
    // "drive/c".
    const char* drive_table;
  };
  const Case cases[] = {
      {"DOSBox", DiskCase::kUpper,
       "# [autoexec] of dosbox.conf\r\n"
       "mount c \"%s/drive/c\" -t dir\r\n"
       "C:\r\n"},
      {"dosemu2", DiskCase::kLower, "C: drive/c\nC:\n"},
      {"DOSBox, MASTER.DRV a link to dosbox.conf", DiskCase::kUpper, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory home;
    InstallProgram(home / "OQLST");
    WriteFile(home / "oqlst-zip",
              ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"),
              0755);
    char table[512] = "";
    if (c.drive_table != nullptr) {
      snprintf(table, sizeof(table), c.drive_table, home.path().c_str());
    }
    DosWrittenHost dos(c.disk_case, table, home / "oqlst-zip");
    dos.host.WriteTo(home.path());
    if (c.drive_table == nullptr) {
      WriteFile(home / "dosbox.conf",
                ReadFile(std::string(OQLST_SOURCE_DIR) +
                         "/tests/data/dosbox-staging.conf"),
                0644);
      ASSERT_EQ(unlink((home / "MASTER.DRV").c_str()), 0);
      ASSERT_EQ(symlink((home / "dosbox.conf").c_str(),
                        (home / "MASTER.DRV").c_str()),
                0);
    }
    std::unique_ptr<FileHold> selection = HoldSelectionEnd(
        home / "MASTER.DAT", dos.host.files().at("MASTER.DAT"));
    if (!selection->armed()) GTEST_SKIP() << selection->why_not();

    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start({home / "OQLST"}, home.path()));
    ASSERT_TRUE(tmux.WaitForText("On drive D:")) << Joined(tmux.Rows());
    // The area lines show the names as the records hold them.
    std::vector<std::string> expected = {""};
    for (const std::string& row : dos.stage1_rows) {
      expected.push_back(TrimmedRow(row));
    }
    ExpectRows(tmux.Rows(), expected, 2);

    selection->Release();
    ASSERT_TRUE(tmux.WaitForEnd());
    // Two listings cannot be found: archived all the same, status 23.
    EXPECT_EQ(tmux.exit_status(), kLostListingsStatus);
    EXPECT_FALSE(Exists(home / "master.lst"));
    const std::string archive = ShellQuoted(home / "MASTER.ZIP");
    EXPECT_EQ(CommandOutput("unzip -Z1 " + archive), "MASTER.LST\n");
    EXPECT_EQ(CommandOutput("unzip -p " + archive + " MASTER.LST"),
              dos.master_list);
  }
}

// A board under DOSBox Staging with C: overlaid: the listing the host
// wrote since is in the overlay, under its DOS name, and a stale copy in
// C:'s own directory; the other listings are C:'s own.
TEST(DosHostTest, AnOverlaidDriveOpensTheOverlaysListingFirst) {
  ScratchDirectory home;
  InstallProgram(home / "OQLST");
  WriteFile(home / "oqlst-zip",
            ReadFile(std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip"), 0755);
  const std::string table =
      "[sdl]\r\noutput=opengl\r\n[autoexec]\r\n"
      "mount c drive/c\r\n"
      "mount c \"" +
      home.path() +
      "/overlay\" -t overlay\r\n"
      "c:\r\n";
  DosWrittenHost dos(DiskCase::kUpper, table, home / "oqlst-zip");
  dos.host.WriteTo(home.path());
  const std::string stale = "NEWUP 1 file\r\n";
  const std::string written_since = "NEWUP 2 files, one new\r\n";
  ASSERT_EQ(ReadFile(home / "drive/c/FILES/MAIN/NEWUP.LST"), stale);
  WriteFile(home / "overlay/FILES/MAIN/NEWUP.LST", written_since);
  std::string expected = dos.master_list;
  ASSERT_TRUE(expected.starts_with(stale));
  expected.replace(0, stale.size(), written_since);

  ChildResult result = RunChild({home / "OQLST"}, home.path(), true);
  ASSERT_TRUE(result.ended);
  // The fixture's two listings that are nowhere: status 23.
  EXPECT_EQ(result.exit_status, kLostListingsStatus) << result.standard_error;
  const std::string archive = ShellQuoted(home / "MASTER.ZIP");
  EXPECT_EQ(CommandOutput("unzip -p " + archive + " MASTER.LST"), expected);
}

}  // namespace
}  // namespace oqlst
