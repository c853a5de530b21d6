#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "config/drive_config.h"
#include "fileio/drive_table.h"
#include "runstate/fatal_exit.h"
#include "support/host_fixture.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// A drive table as "C=/dir D=/dir *C" (mapped drives, then the current).
std::string Describe(const DriveTable& table) {
  std::string text;
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    if (const std::string* root = table.Root(drive)) {
      text +=
          std::string(1, static_cast<char>('A' + drive)) + "=" + *root + " ";
    }
  }
  if (table.current() >= 0)
    text += "*" + std::string(1, static_cast<char>('A' + table.current()));
  return text;
}

TEST(DriveTableTest, ReadsBothFormsAndPassesOverComments) {
  struct Case {
    const char* what;
    std::string text;
    std::string table;
  };
  const Case cases[] = {
      {"letter form, CR LF", "C: /srv/bbs/c\r\nD: /srv/bbs/d\r\n",
       "C=/srv/bbs/c D=/srv/bbs/d "},
      {"DOSBox's mount lines",
       "mount c /srv/bbs/c\nMOUNT D \"/srv/my bbs/d\" -t dir\n"
       "@mount e -label FILES /srv/e/ -freesize 1024\n",
       "C=/srv/bbs/c D=/srv/my bbs/d E=/srv/e "},
      {"current drive, last one counting", "c: /c\nC:\nc:\n", "C=/c *C"},
      {"current drive alone", "E:\n", "*E"},
      {"CR alone ends a line too", "C: /c\rD: /d\r\rE:", "C=/c D=/d *E"},
      {"blank padding, tabs, a quoted directory with blanks",
       "  C:\t\"/srv/bbs c/\"  \r\n", "C=/srv/bbs c "},
      {"relative and ~ directories", "C: c\nD: ~/dosbox/d\nE: ~\nF: /\n",
       "C=/srv/util/c D=/users/sysop/dosbox/d E=/users/sysop F=/ "},
      {"comments and empty lines",
       "# drives\n; more\nrem mount d /x\nREM\n\n   \nc: /c\n", "C=/c "},
      {"Ctrl-Z ends the text", "c: /c\n\x1amount d /d\n", "C=/c "},
      {"no drives", "", ""},
  };
  for (const Case& c : cases) {
    DriveTable table;
    DriveTableProblem problem =
        ParseDriveTable(c.text, "/srv/util", "/users/sysop", &table);
    EXPECT_EQ(problem.kind, DriveTableProblem::kNone) << c.what;
    EXPECT_EQ(Describe(table), c.table) << c.what;
  }
}

TEST(DriveTableTest, TheInstalledExampleIsAGoodTable) {
  const std::string text =
      ReadFile(std::string(OQLST_SOURCE_DIR) + "/docs/examples/MASTER.DRV");
  ASSERT_FALSE(text.empty());
  DriveTable table;
  DriveTableProblem problem = ParseDriveTable(text, "/h", "/u", &table);
  EXPECT_EQ(problem.kind, DriveTableProblem::kNone) << "line " << problem.line;
  EXPECT_EQ(Describe(table),
            "C=/srv/bbs/c D=/srv/bbs/file areas E=/srv/bbs/e *C");
}

TEST(DriveTableTest, TellsTheFirstBadLine) {
  struct Case {
    std::string text;
    DriveTableProblem::Kind kind;
    int line;
  };
  const Case cases[] = {
      {"c: /c\n\ncd \\BBS\n", DriveTableProblem::kNotAMapping, 3},
      {"C:/srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"CC: /srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"1: /srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"mount c\n", DriveTableProblem::kNotAMapping, 1},
      {"mount /srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"mount c /a /b\n", DriveTableProblem::kNotAMapping, 1},
      {"mount c \"/srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"C: \"/srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"C: /srv/c\"\n", DriveTableProblem::kNotAMapping, 1},
      {"mount -u c\n", DriveTableProblem::kNotAMapping, 1},
      {"C: \"\"\n", DriveTableProblem::kNotAMapping, 1},
      {"remount c /c\n", DriveTableProblem::kNotAMapping, 1},
      {std::string("C: /srv\0/c\n", 11), DriveTableProblem::kNotAMapping, 1},
      {"C: /a\r\nmount c /b\r\n", DriveTableProblem::kMappedAgain, 2},
  };
  for (const Case& c : cases) {
    DriveTable table;
    DriveTableProblem problem = ParseDriveTable(c.text, "/h", "/u", &table);
    EXPECT_EQ(problem.kind, c.kind) << c.text;
    EXPECT_EQ(problem.line, c.line) << c.text;
  }
}

// What ReadDriveTable shows, and whether it ended the run.
struct TableRead {
  bool ended = false;
  int status = -1;
  std::vector<std::string> rows;
  std::vector<int> sleeps;
};

TableRead ReadTable(const std::function<void(FakeFileSystem&)>& arrange) {
  FakeRun fake;
  fake.run.home_directory = HomePath("/home");
  arrange(fake.file_system);
  TableRead read;
  try {
    ReadDriveTable(fake.run);
  } catch (const RunEnd& end) {
    read.ended = true;
    read.status = end.exit_status;
  }
  fake.console.Finish();
  read.rows = fake.LogRows();
  read.sleeps = fake.console_device.sleeps();
  EXPECT_EQ(fake.file_system.OpenHandleCount(), 0);
  return read;
}

TEST(DriveTableTest, ABadOrUnreadableTableEndsTheRunNamingWhy) {
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> arrange;
    std::string message;
    std::string detail;
  };
  const Case cases[] = {
      {"bad line",
       [](FakeFileSystem& fs) {
         fs.AddFile("/home/MASTER.DRV", "# drives\r\nC: /c\r\nBBS.EXE\r\n");
       },
       "ERROR: MASTER.DRV line 3 is not a drive mapping",
       "  /home/MASTER.DRV line 3: not \"C: DIR\", \"mount c DIR\" or \"C:\""},
      {"letter twice",
       [](FakeFileSystem& fs) {
         fs.AddFile("/home/MASTER.DRV", "mount c /c\nmount C /d\n");
       },
       "ERROR: MASTER.DRV line 2 maps drive C: again",
       "  /home/MASTER.DRV line 2: drive C: is mapped on an earlier line"},
      {"a directory",
       [](FakeFileSystem& fs) { fs.AddDirectory("/home/MASTER.DRV"); },
       "ERROR: MASTER.DRV cannot be read",
       "  /home/MASTER.DRV: permission denied"},
      {"not readable",
       [](FakeFileSystem& fs) {
         fs.AddFile("/home/MASTER.DRV", "C: /c\n");
         fs.FailCall(FileOp::kOpen, "/home/MASTER.DRV", 1, EACCES);
       },
       "ERROR: MASTER.DRV cannot be read",
       "  /home/MASTER.DRV: permission denied"},
      {"a read fault",
       [](FakeFileSystem& fs) {
         fs.AddFile("/home/MASTER.DRV", "C: /c\n");
         fs.FailCall(FileOp::kRead, "/home/MASTER.DRV", 1, EIO);
       },
       "ERROR: MASTER.DRV cannot be read", "  /home/MASTER.DRV: read fault"},
      {"a dangling link",
       [](FakeFileSystem& fs) {
         fs.AddSymbolicLink("/home/MASTER.DRV", "/srv/gone/MASTER.DRV");
       },
       "ERROR: MASTER.DRV cannot be read",
       "  /home/MASTER.DRV: path not found"},
      {"too big",
       [](FakeFileSystem& fs) {
         fs.AddFile("/home/MASTER.DRV", std::string((1 << 20) + 1, '#'));
       },
       "ERROR: MASTER.DRV is too big",
       "  /home/MASTER.DRV: more than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    TableRead read = ReadTable(c.arrange);
    EXPECT_TRUE(read.ended) << c.what;
    EXPECT_EQ(read.status, kHandledFailureStatus) << c.what;
    EXPECT_EQ(read.rows, (std::vector<std::string>{c.message, c.detail}))
        << c.what;
    EXPECT_EQ(read.sleeps, std::vector<int>{100}) << c.what;
  }
}

TEST(DriveTableTest, NoTableMeansNoDrivesAndTheRunGoesOn) {
  TableRead read = ReadTable([](FakeFileSystem&) {});
  EXPECT_FALSE(read.ended);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_TRUE(read.sleeps.empty());
}

}  // namespace
}  // namespace oqlst
