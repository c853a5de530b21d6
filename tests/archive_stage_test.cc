/*
 * Runs RunArchiveStage on fakes of the file system, console and process, and checks what it leaves
 * behind: programs started, lists, lock record, screen rows, pauses and open handles. A test calls
 * SetUpHome, directly or through NewFilesHome, changes what its case needs, then calls RunStage,
 * which folds the ways the stage can end into one Ending. What holds only while an archiver runs
 * is caught by a callback given to set_program, since the stage deletes a list once its archiver
 * has succeeded. The last test builds its own fakes and calls the stage itself.
 */
#include "archive/archive_stage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_places.h"
#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fileio/run_time_error.h"
#include "runstate/fatal_exit.h"
#include "runstate/list_names.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

constexpr char kHome[] = "/bbs/util";
constexpr char kList[] = "/bbs/util/master.lst";
constexpr char kArchiver[] = "/usr/bin/oqlst-zip";
// Compared whole after a failure, so a list that was kept but cut short or rewritten fails the
// test as a deleted one does.
constexpr char kListBytes[] = "FILE1.ZIP 1024 01-02-95 A file\r\n";
constexpr char kHeading[] = "Stage 2 - Compres Master List";

// How RunArchiveStage ended.
struct Ending {
  bool run_end = false;  // returned, or RunEnd, with exit_status
  // Stays -1 unless the run ended by a return or RunEnd, so a report cannot pass for status 0.
  int exit_status = -1;
  // Excludes run_end: RunStage sets one or the other. An exception of another type passes through
  // RunStage and fails the test.
  bool report = false;  // RunTimeError, with number and place
  int number = 0;
  Place place{0, 0};
};

// A home at /bbs/util with master.lst and MASTER.CFG naming `line1`, the
// console in the scrolling window below the stage 2 heading, as the run
// leaves it before stage 2.
void SetUpHome(FakeRun& fake, const std::string& line1) {
  fake.file_system.AddDirectory(kHome);
  // A failed ASSERT leaves this helper but not the test that called it, so the first failure
  // printed is the one to read.
  ASSERT_TRUE(fake.files.ChangeDirectory(kHome).ok());
  fake.file_system.AddFile(std::string(kHome) + "/MASTER.CFG",
                           line1 + "\r\nnote\r\nHOST.CFG\r\n");
  fake.file_system.AddFile(kList, kListBytes);
  fake.file_system.AddFile(kArchiver, "#!/bin/sh\n");
  // The window covers rows 2 to 25 and the cursor starts on row 2. The first line end moves it to
  // row 3, where the heading goes, and the second to row 4. So the tests look for a message on row
  // 4 and its detail on row 5.
  fake.console.SetWindow(1, 2, 80, 25);
  fake.console.EndLine();
  fake.console.WriteText(kHeading);
  fake.console.EndLine();
}

// Turns the two exceptions into values, so that a test can go on and look at the fakes. With
// new_files null the stage has just the master list to archive.
Ending RunStage(FakeRun& fake, const ListNames* new_files = nullptr) {
  Ending ending;
  try {
    RunArchiveStage(fake.run.text, fake.files, fake.console, fake.process,
                    fake.run.lock_record.view(), new_files);
    // The stage returned: the normal end of the run.
    ending.run_end = true;
    ending.exit_status = 0;
  } catch (const RunEnd& end) {
    ending.run_end = true;
    ending.exit_status = end.exit_status;
  } catch (const RunTimeError& error) {
    ending.report = true;
    ending.number = error.number;
    ending.place = error.place;
  }
  return ending;
}

// The text of screen row `row`, trailing blanks dropped.
std::string Row(const FakeRun& fake, int row) {
  const ScreenModel& screen = fake.console.screen();
  std::string text;
  for (int column = 1; column <= screen.columns(); ++column) {
    uint8_t code = screen.At(column, row).code;
    // A cell of code 0 counts as a blank, so that it is trimmed like one and a row compares equal
    // to plain text.
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // empty. With the last character at index 4 it is substr(0, 5).
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ArchiveStageTest, RunsTheArchiverInTheHomeAndDeletesTheListAfterIt) {
  struct Case {
    const char* what;
    std::string line1;  // also the file that must exist
  };
  const Case cases[] = {
      {"absolute path", kArchiver},
      {"path with blanks, taken whole", "/opt/bbs tools/pack it"},
      {"relative to the home", "tools/pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun fake;
    SetUpHome(fake, c.line1);
    // Resolve puts "tools/pack" under the home that SetUpHome changed to, which is where the stage
    // has to find it.
    fake.file_system.AddFile(fake.file_system.Resolve(c.line1), "program");
    bool list_there_at_start = false;
    fake.process.set_program([&](const FakeProgramRun&) {
      // Runs while the archiver is under way. Afterwards the list is gone, and a look then could
      // not tell whether it was deleted before or after the archiver ran.
      list_there_at_start = fake.file_system.Contents(kList) == kListBytes;
    });

    Ending ending = RunStage(fake);

    EXPECT_TRUE(ending.run_end);
    EXPECT_EQ(ending.exit_status, 0);
    // ASSERT, because runs()[0] must not be read from an empty vector.
    ASSERT_EQ(fake.process.runs().size(), 1u);
    const FakeProgramRun& run = fake.process.runs()[0];
    EXPECT_EQ(run.path, c.line1);
    EXPECT_EQ(run.argv, (std::vector<std::string>{c.line1, "MASTER.ZIP",
                                                  "MASTER.LST", "-EX"}));
    EXPECT_EQ(run.directory, kHome);
    EXPECT_TRUE(list_there_at_start);
    EXPECT_FALSE(fake.file_system.Exists(kList));
    EXPECT_EQ(Row(fake, 4), "") << "no message after a good archiver";
    EXPECT_EQ(fake.file_system.OpenHandleCount(), 0);
  }
}

TEST(ArchiveStageTest, AFailedArchiverIsReportedAndTheListKept) {
  struct Case {
    const char* what;
    ProgramOutcome outcome;
    const char* detail;
  };
  // An outcome lists started, ended by exit, exit status, signal and start error. {true, false, 0,
  // 2} was started and ended by signal 2; {false, false, 0, 0, 5} was not started. The start error
  // is a number as in the reports, not errno: 5 is permission denied, just as EACCES becomes 5 in
  // the failed checks below.
  const Case cases[] = {
      {"not started",
       {false, false, 0, 0, 5},
       "  /usr/bin/oqlst-zip could not be started: permission denied"},
      {"not a program",
       {false, false, 0, 0, 11},
       "  /usr/bin/oqlst-zip could not be started: not a program"},
      {"ended by a signal",
       {true, false, 0, 2},
       "  /usr/bin/oqlst-zip was ended by signal 2"},
      {"exit status 1",
       {true, true, 1, 0},
       "  /usr/bin/oqlst-zip exited with status 1"},
      {"exit status 255",
       {true, true, 255, 0},
       "  /usr/bin/oqlst-zip exited with status 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun fake;
    SetUpHome(fake, kArchiver);
    fake.process.set_outcome(c.outcome);

    Ending ending = RunStage(fake);

    EXPECT_TRUE(ending.run_end);
    EXPECT_EQ(ending.exit_status, kHandledFailureStatus);
    // An attempt that could not be started counts as a run too, so a size of 1 shows in each case
    // that the stage does not try again.
    EXPECT_EQ(fake.process.runs().size(), 1u);
    EXPECT_EQ(fake.file_system.Contents(kList), kListBytes);
    EXPECT_EQ(Row(fake, 3), kHeading);
    EXPECT_EQ(Row(fake, 4), kArchiverFailed);
    EXPECT_EQ(Row(fake, 5), c.detail);
    // Message and detail each end their line, which takes the cursor from row 4 to row 6.
    EXPECT_EQ(fake.console.screen().cursor_row(), 6);
    EXPECT_EQ(fake.console_device.sleeps(), std::vector<int>{100});
  }
}

TEST(ArchiveStageTest, AnArchiverThatCannotBeOpenedIsAConfigurationError) {
  struct Case {
    const char* what;
    std::string master_cfg;
    const char* detail;
  };
  const Case cases[] = {
      {"missing file", "/usr/bin/nothing\r\nnote\r\nHOST.CFG\r\n",
       "  line 1 of MASTER.CFG: /usr/bin/nothing: no such file"},
      {"a directory", "/usr/bin\r\nnote\r\nHOST.CFG\r\n",
       "  line 1 of MASTER.CFG: /usr/bin: permission denied"},
      {"missing directory", "/usr/nothing/zip\r\nnote\r\nHOST.CFG\r\n",
       "  line 1 of MASTER.CFG: /usr/nothing/zip: path not found"},
      {"empty line 1", "\r\nnote\r\nHOST.CFG\r\n",
       "  line 1 of MASTER.CFG is empty"},
      {"empty MASTER.CFG", "", "  line 1 of MASTER.CFG is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun fake;
    SetUpHome(fake, kArchiver);
    fake.file_system.AddFile(std::string(kHome) + "/MASTER.CFG", c.master_cfg);

    Ending ending = RunStage(fake);

    EXPECT_TRUE(ending.run_end);
    EXPECT_EQ(ending.exit_status, kHandledFailureStatus);
    // The archiver is opened as a check before it is started, so nothing has run here, unlike the
    // failed starts above, which leave one run.
    EXPECT_TRUE(fake.process.runs().empty());
    EXPECT_EQ(fake.file_system.Contents(kList), kListBytes);
    EXPECT_EQ(Row(fake, 4), kConfigIncorrect);
    EXPECT_EQ(Row(fake, 5), c.detail);
    EXPECT_EQ(fake.console_device.sleeps(), std::vector<int>{100});
  }
}

TEST(ArchiveStageTest, FailedChecksEndTheRunWithTheReport) {
  struct Case {
    const char* what;
    FileOp op;
    const char* path;
    int error;  // the system's; 0 when the archiver takes the list away
    int number;
    Place place;
  };
  // The system's error becomes the report's number: EIO on the close gives 162, EACCES gives 5 and
  // a file that is gone gives 2. Both refused deletes give 5, so it takes the place to tell them
  // apart.
  const Case cases[] = {
      {.what = "archiver test close",
       .op = FileOp::kClose,
       .path = kArchiver,
       .error = EIO,
       .number = 162,
       .place = kPlaceCloseArchiverTest},
      {.what = "delete refused",
       .op = FileOp::kDelete,
       .path = kList,
       .error = EACCES,
       .number = 5,
       .place = kPlaceDeleteMasterList},
      {.what = "list moved away by the archiver",
       .op = FileOp::kDelete,
       .path = kList,
       .error = 0,
       .number = 2,
       .place = kPlaceDeleteMasterList},
      {.what = "delete of the new-files list refused",
       .op = FileOp::kDelete,
       .path = "/bbs/util/newfiles.lst",
       .error = EACCES,
       .number = 5,
       .place = kPlaceDeleteNewFilesList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun fake;
    SetUpHome(fake, kArchiver);
    fake.file_system.AddFile("/bbs/util/newfiles.lst", "list");
    if (c.error != 0) {
      fake.file_system.FailCall(c.op, c.path, 1, c.error);
    } else {
      // The archiver succeeds but takes the list with it, so the stage's own delete finds no file.
      fake.process.set_program(
          [&](const FakeProgramRun&) { fake.file_system.Delete(kList); });
    }

    // Passed by address, so it must outlive the call. The last case needs it to reach the second
    // delete; the other three end before a second archiver would start.
    const ListNames new_files = ListNamesOf("NEWFILES");
    Ending ending = RunStage(fake, &new_files);

    EXPECT_TRUE(ending.report);
    EXPECT_EQ(ending.number, c.number);
    EXPECT_EQ(ending.place.segment, c.place.segment);
    EXPECT_EQ(ending.place.offset, c.place.offset);
  }
}

constexpr char kNewFiles[] = "/bbs/util/newfiles.lst";
constexpr char kNewFilesBytes[] = "NEW.ZIP 2048 01-02-26 A new file\r\n";

// The home of SetUpHome with newfiles.lst beside master.lst, the run's
// lock taken and its record written, and an archiver that makes the
// archive it is given; each archiver started gets the next process id,
// from 4343, and a stamp.
struct NewFilesHome {
  explicit NewFilesHome(FakeRun& fake, const std::string& file = kNewFiles) {
    SetUpHome(fake, kArchiver);
    fake.file_system.AddFile(file, kNewFilesBytes);
    char holder[64];
    // The lock has to be taken before its record is written. EXPECT is used because ASSERT returns
    // from its function in a way a constructor does not allow.
    EXPECT_EQ(fake.file_system.LockFile("/bbs/util/MASTER.LCK", holder,
                                        sizeof(holder)),
              0);
    // The same text goes into the lock file and, through RunStage, to the stage, so the file can
    // be expected to hold just this again at the end.
    fake.run.lock_record.Assign("4242 2026-01-02 03:04:05\n");
    EXPECT_TRUE(fake.files.WriteLockRecord(fake.run.lock_record.view()).ok());
    fake.process.set_stamp(4343, {777, "9c-boot"});
    fake.process.set_stamp(4344, {778, "9c-boot"});
    // The file name is copied because the callback outlives the constructor's argument. The fake
    // and this are held by address, so the home must stay where it is, and both must last until
    // the stage has run.
    fake.process.set_program([&fake, file, this](const FakeProgramRun& run) {
      lists_at_start.push_back(
          {fake.file_system.Exists(kList), fake.file_system.Exists(file)});
      locks_at_start.push_back(
          fake.file_system.Contents("/bbs/util/MASTER.LCK"));
      fake.file_system.AddFile(std::string(kHome) + "/" + run.argv[1], "zip");
      // The next archiver gets one more, 4344 after 4343, for which a stamp is set above.
      fake.process.set_program_id(fake.process.program_id() + 1);
    });
  }

  // Whether master.lst and newfiles.lst were there as each archiver
  // started, and the lock's record then.
  std::vector<std::pair<bool, bool>> lists_at_start;
  std::vector<std::string> locks_at_start;
};

// The second list goes to the same archiver, in the same form, once
// MASTER.ZIP is made and master.lst deleted; the lock's second line names
// whichever archiver runs.
TEST(ArchiveStageTest, TheNewFilesListIsArchivedAfterTheMasterList) {
  struct Case {
    const char* base;
    const char* file;
    const char* listed;
    const char* archive;
  };
  // The file on disk keeps the case of its base, while argv has it in upper case: new_7-a.lst is
  // passed as NEW_7-A.LST.
  const Case cases[] = {
      {"NEWFILES", "newfiles.lst", "NEWFILES.LST", "NEWFILES.ZIP"},
      {"new_7-a", "new_7-a.lst", "NEW_7-A.LST", "NEW_7-A.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const std::string file = std::string(kHome) + "/" + c.file;
    FakeRun fake;
    NewFilesHome home(fake, file);
    const ListNames names = ListNamesOf(c.base);

    Ending ending = RunStage(fake, &names);

    EXPECT_TRUE(ending.run_end);
    EXPECT_EQ(ending.exit_status, 0);
    ASSERT_EQ(fake.process.runs().size(), 2u);
    EXPECT_EQ(fake.process.runs()[0].argv,
              (std::vector<std::string>{kArchiver, "MASTER.ZIP", "MASTER.LST",
                                        "-EX"}));
    EXPECT_EQ(
        fake.process.runs()[1].argv,
        (std::vector<std::string>{kArchiver, c.archive, c.listed, "-EX"}));
    EXPECT_EQ(fake.process.runs()[1].directory, kHome);
    EXPECT_EQ(home.lists_at_start,
              (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}))
        << "master.lst is deleted before the second archiver starts";
    // An archiver's line holds its process id, a time and its stamp, so id 4343 with {777,
    // "9c-boot"} ends in "777 9c-boot". The second archiver's line takes the place of the first
    // one's instead of following it.
    EXPECT_EQ(
        home.locks_at_start,
        (std::vector<std::string>{"4242 2026-01-02 03:04:05\n"
                                  "4343 2026-01-02 03:04:05 777 9c-boot\n",
                                  "4242 2026-01-02 03:04:05\n"
                                  "4344 2026-01-02 03:04:05 778 9c-boot\n"}));
    EXPECT_EQ(fake.file_system.Contents("/bbs/util/MASTER.LCK"),
              "4242 2026-01-02 03:04:05\n");
    EXPECT_FALSE(fake.file_system.Exists(kList));
    EXPECT_FALSE(fake.file_system.Exists(file));
    EXPECT_EQ(Row(fake, 4), "");
    EXPECT_EQ(fake.file_system.OpenHandleCount(), 0);
  }
}

// A second archiver that fails keeps its list and leaves MASTER.ZIP as the
// first made it; a first that fails starts no second, and both lists stay.
TEST(ArchiveStageTest, AFailedArchiverKeepsTheListsNotArchived) {
  struct Case {
    const char* what;
    bool first_fails;
    ProgramOutcome outcome;
    const char* message;
    const char* detail;
  };
  const Case cases[] = {
      {"second exits 12",
       false,
       {true, true, 12, 0},
       "ERROR: Archiver failed, NEWFILES.LST kept",
       "  /usr/bin/oqlst-zip exited with status 12"},
      {"second ended by a signal",
       false,
       {true, false, 0, 2},
       "ERROR: Archiver failed, NEWFILES.LST kept",
       "  /usr/bin/oqlst-zip was ended by signal 2"},
      {"first exits 1",
       true,
       {true, true, 1, 0},
       "ERROR: Archiver failed, MASTER.LST kept",
       "  /usr/bin/oqlst-zip exited with status 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun fake;
    NewFilesHome home(fake);
    const size_t failing = c.first_fails ? 1 : 2;
    // An archiver that makes its archive, but fails as the case says.
    fake.process.set_program([&](const FakeProgramRun& run) {
      // The run under way is already in runs(), so the size is 1 inside the first archiver and 2
      // inside the second. An outcome set here still counts for this run.
      if (fake.process.runs().size() == failing) {
        fake.process.set_outcome(c.outcome);
      } else {
        fake.file_system.AddFile(std::string(kHome) + "/" + run.argv[1], "zip");
      }
    });

    const ListNames names = ListNamesOf("NEWFILES");
    Ending ending = RunStage(fake, &names);

    EXPECT_TRUE(ending.run_end);
    EXPECT_EQ(ending.exit_status, kHandledFailureStatus);
    // The failing archiver is the last one started: one run when the first fails, two when the
    // second does.
    EXPECT_EQ(fake.process.runs().size(), failing);
    EXPECT_EQ(Row(fake, 4), c.message);
    EXPECT_EQ(Row(fake, 5), c.detail);
    EXPECT_EQ(fake.file_system.Contents(kNewFiles), kNewFilesBytes);
    if (c.first_fails) {
      EXPECT_EQ(fake.file_system.Contents(kList), kListBytes);
      EXPECT_FALSE(fake.file_system.Exists("/bbs/util/MASTER.ZIP"));
    } else {
      EXPECT_FALSE(fake.file_system.Exists(kList));
      EXPECT_EQ(fake.file_system.Contents("/bbs/util/MASTER.ZIP"), "zip");
    }
    // The archiver's line is taken out of the record after a failure as well.
    EXPECT_EQ(fake.file_system.Contents("/bbs/util/MASTER.LCK"),
              "4242 2026-01-02 03:04:05\n");
    EXPECT_EQ(fake.console_device.sleeps(), std::vector<int>{100});
  }
}

TEST(ArchiveStageTest, TheScreenIsUpToDateWhenTheArchiverStarts) {
  // The later objects hold pointers to the earlier ones, so they must be declared in this order,
  // which also destroys the users before what they use.
  FakeFileSystem file_system;
  FakeConsoleDevice device;  // a terminal
  FakeProcess process(&file_system);
  FileLayer files(&file_system);
  Console console(&device);
  RunState run(&files, &console, &process);
  file_system.AddFile("/home/MASTER.CFG", std::string(kArchiver) + "\r\n");
  file_system.AddFile("/home/master.lst", kListBytes);
  file_system.AddFile(kArchiver, "program");
  console.WriteText(kHeading);
  console.EndLine();
  std::string terminal_at_start;
  // Takes what has reached the terminal by the time the archiver starts. A look after the stage
  // would also pass if the heading had been written out too late.
  process.set_program(
      [&](const FakeProgramRun&) { terminal_at_start = device.terminal(); });

  EXPECT_NO_THROW(RunArchiveStage(run.text, files, console, process,
                                  run.lock_record.view()));

  EXPECT_NE(terminal_at_start.find(kHeading), std::string::npos);
}

}  // namespace
}  // namespace oqlst
