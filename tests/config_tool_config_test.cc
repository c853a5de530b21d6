#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "config/config_places.h"
#include "config/tool_config.h"
#include "fileio/run_time_error.h"
#include "runstate/fatal_exit.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

// The readers as the run calls them on its record.
ShortText HostConfigPath(RunState& run) {
  // Together with ArchiverPath this gives both readers one signature, so that the table of
  // failures can hold either as a plain function pointer.
  return ReadHostConfigPath(run.text, *run.console, run.home_directory);
}
ShortText ArchiverPath(RunState& run) { return ReadArchiverPath(run.text); }

std::vector<bool> Selections(const std::string& master_dat) {
  FakeRun fake;
  fake.file_system.AddFile("/home/MASTER.DAT", master_dat);
  OpenSelection(fake.run.text, fake.console, fake.run.home_directory);
  std::vector<bool> selected;
  bool at_end = false;
  // The limit of 1000 keeps a reader that never reports the end from hanging the test; the check
  // after the loop then fails instead.
  for (uint64_t line = 1; line <= 1000; ++line) {
    const SelectionRead read = ReadSelectionLine(fake.run.text, line);
    EXPECT_TRUE(read.status.ok()) << line;
    EXPECT_EQ(read.line, line);
    at_end = read.at_end;
    if (at_end) break;
    selected.push_back(read.selects);
  }
  EXPECT_TRUE(at_end);
  CloseSelection(fake.run.text);
  return selected;
}

TEST(SelectionTest, OnlyALineOfExactlyOneSelects) {
  struct Case {
    const char* what;
    std::string master_dat;
    std::vector<bool> selected;
  };
  // 300 ones in a row: the line begins with the selecting character but is longer than it, so it
  // must not select.
  const std::string long_line = "1" + std::string(299, '1');
  // Of the nine lines of look-alikes only the first and the last are exactly "1"; a zero in front
  // or a blank on either side is enough to fail, and the empty line counts as a line that does not
  // select. The Ctrl-Z literal is split because a 1 directly after \x1a would be read as part of
  // the escape.
  const Case cases[] = {
      {"one, zero, one", "1\r\n0\r\n1\r\n", {true, false, true}},
      {"look-alikes",
       "1\r\n0\r\n01\r\n1 \r\n 1\r\nY\r\n\r\n" + long_line + "\r\n1\r\n",
       {true, false, false, false, false, false, false, false, true}},
      {"last line without its end", "0\r\n1", {false, true}},
      {"bare LF line ends", "1\n0\n1\n", {true, false, true}},
      {"Ctrl-Z ends the file",
       "1\r\n\x1a"
       "1\r\n1\r\n",
       {true}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Selections(c.master_dat), c.selected) << c.what;
  }
}

TEST(SelectionTest, MissingSelectionFileEndsTheRunWithItsMessage) {
  FakeRun fake;
  fake.run.home_directory = HomePath("/home");
  try {
    OpenSelection(fake.run.text, fake.console, fake.run.home_directory);
    // Reached only if OpenSelection returns; FAIL leaves the test at once, so the log is not
    // examined after a run that went on.
    FAIL() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_status, kHandledFailureStatus);
  }
  fake.console.Finish();
  // The first row is the general message and the second, indented, gives the full path and the
  // reason.
  EXPECT_EQ(fake.LogRows(),
            (std::vector<std::string>{"ERROR: Cant find MASTER.DAT",
                                      "  /home/MASTER.DAT: no such file"}));
  EXPECT_EQ(fake.console_device.sleeps(), std::vector<int>{100});
}

TEST(ToolConfigTest, HostConfigPathIsLineThree) {
  struct Case {
    const char* what;
    std::string master_cfg;
    std::string line3;
  };
  const Case cases[] = {
      {"CR LF", "/usr/bin/zip\r\nanything\r\nHOST.CFG\r\nmore\r\n", "HOST.CFG"},
      {"bare LF, no end on line 3", "a\nb\n/bbs/HOST.CFG", "/bbs/HOST.CFG"},
      {"blanks kept", "a\r\n\r\n HOST.CFG \r\n", " HOST.CFG "},
      {"long line cut at 255", "a\r\nb\r\n" + std::string(300, 'h') + "\r\n",
       std::string(255, 'h')},
      {"two lines only", "a\r\nb\r\n", ""},
      {"Ctrl-Z before line 3", "a\r\nb\r\n\x1aHOST.CFG\r\n", ""},
  };
  for (const Case& c : cases) {
    FakeRun fake;
    fake.file_system.AddFile("/home/MASTER.CFG", c.master_cfg);
    EXPECT_EQ(
        ReadHostConfigPath(fake.run.text, fake.console, fake.run.home_directory)
            .view(),
        c.line3)
        << c.what;
    EXPECT_EQ(fake.file_system.OpenHandleCount(), 0) << c.what;
  }
}

TEST(ToolConfigTest, MissingToolConfigEndsTheRunWithItsMessage) {
  struct Case {
    const char* what;
    bool exists;  // then unreadable
    const char* detail;
  };
  // Both causes share the row "Cant find MASTER.CFG"; only the detail row tells a missing file
  // from one that may not be read.
  const Case cases[] = {
      {"missing", false, "  /home/MASTER.CFG: no such file"},
      {"unreadable", true, "  /home/MASTER.CFG: permission denied"},
  };
  for (const Case& c : cases) {
    FakeRun fake;
    fake.run.home_directory = HomePath("/home");
    if (c.exists) {
      fake.file_system.AddFile("/home/MASTER.CFG", "a\r\nb\r\nc\r\n");
      // The file exists, but its first open fails with EACCES, which is what the detail turns into
      // "permission denied".
      fake.file_system.FailCall(FileOp::kOpen, "/home/MASTER.CFG", 1, EACCES);
    }
    try {
      ReadHostConfigPath(fake.run.text, fake.console, fake.run.home_directory);
      ADD_FAILURE() << c.what << ": the run went on";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.exit_status, kHandledFailureStatus) << c.what;
    }
    fake.console.Finish();
    EXPECT_EQ(fake.LogRows(), (std::vector<std::string>{
                                  "ERROR: Cant find MASTER.CFG", c.detail}))
        << c.what;
    EXPECT_EQ(fake.console_device.sleeps(), std::vector<int>{100}) << c.what;
  }
}

TEST(ToolConfigTest, ArchiverPathIsLineOneReadAfresh) {
  FakeRun fake;
  fake.file_system.AddFile("/home/MASTER.CFG",
                           "/usr/local/bin/pack\r\nx\r\nHOST.CFG\r\n");
  ReadHostConfigPath(fake.run.text, fake.console, fake.run.home_directory);
  EXPECT_EQ(ReadArchiverPath(fake.run.text).view(), "/usr/local/bin/pack");
  EXPECT_EQ(fake.file_system.OpenHandleCount(), 0);
}

// A failed open is treated differently by the two readers: the host path's ends the run, as tested
// above, while the archiver path's is reported as a RunTimeError like a failed read or close.
TEST(ToolConfigTest, FailuresInsideTheFilesAreReported) {
  struct Case {
    const char* what;
    ShortText (*operation)(RunState&);
    FileOp op;
    int nth;
    int error;
    int number;
    Place place;
  };
  // EIO gives number 161 from a read and 162 from a close, so the number depends on the operation
  // as well as on the error. Both readers share these numbers, and only the place tells which
  // stage failed. A failing close is reported even though the line has been read by then.
  const Case cases[] = {
      {.what = "stage 2 open",
       .operation = ArchiverPath,
       .op = FileOp::kOpen,
       .nth = 1,
       .error = ENOENT,
       .number = 2,
       .place = kPlaceOpenConfigStage2},
      {.what = "stage 2 read",
       .operation = ArchiverPath,
       .op = FileOp::kRead,
       .nth = 1,
       .error = EIO,
       .number = 161,
       .place = kPlaceReadArchiverLine},
      {.what = "stage 2 close",
       .operation = ArchiverPath,
       .op = FileOp::kClose,
       .nth = 1,
       .error = EIO,
       .number = 162,
       .place = kPlaceCloseConfigStage2},
      {.what = "stage 1 read",
       .operation = HostConfigPath,
       .op = FileOp::kRead,
       .nth = 1,
       .error = EIO,
       .number = 161,
       .place = kPlaceReadHostConfigLine},
      {.what = "stage 1 close",
       .operation = HostConfigPath,
       .op = FileOp::kClose,
       .nth = 1,
       .error = EIO,
       .number = 162,
       .place = kPlaceCloseConfigStage1},
  };
  for (const Case& c : cases) {
    FakeRun fake;
    fake.file_system.AddFile("/home/MASTER.CFG", "a\r\nb\r\nc\r\n");
    // The failure is set for the nth call of one operation on this path, here the first each time,
    // so the calls before it succeed as usual.
    fake.file_system.FailCall(c.op, "/home/MASTER.CFG", c.nth, c.error);
    try {
      c.operation(fake.run);
      ADD_FAILURE() << c.what << ": no report";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, c.number) << c.what;
      EXPECT_EQ(error.place.segment, c.place.segment) << c.what;
      EXPECT_EQ(error.place.offset, c.place.offset) << c.what;
    }
  }
}

}  // namespace
}  // namespace oqlst
