// What a run cut short leaves in the home, as a later look finds it: a
// live archiver in the lock's record, the archiver adapter's directory and
// a master list with a second name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fileio/file_layer.h"
#include "platform/error_numbers.h"
#include "runstate/leftovers.h"
#include "runstate/lock_record.h"
#include "runstate/master_list_name.h"

namespace oqlst {
namespace {

// A record's archiver line has a process id, a date, a time and the process's stamp of start time
// and boot. The id alone proves nothing, since the system may give it to another process, so the
// archiver counts as live only when the stamp matches too.
TEST(LeftoversTest, FindsALiveArchiverInTheRecord) {
  FakeProcess process;
  process.set_stamp(4712, {5550, "0f1e-boot"});
  struct Case {
    std::string record;
    bool live;
  };
  // After the two good records, each fails for one reason: another start time, another boot, an id
  // with no such process, no archiver line, a line without a stamp, an hour of one digit, an id
  // too large for 32 bits, and an empty record.
  const Case cases[] = {
      {"4711 2026-01-01 23:00:00\n4712 2026-01-02 03:01:10 5550 0f1e-boot\n",
       true},
      // The last line may lack its line end.
      {"4711 2026-01-01 23:00:00\n4712 2026-01-02 03:01:10 5550 0f1e-boot",
       true},
      {"4711 2026-01-01 23:00:00\n4712 2026-01-02 03:01:10 5551 0f1e-boot\n",
       false},
      {"4711 2026-01-01 23:00:00\n4712 2026-01-02 03:01:10 5550 0f1e\n", false},
      {"4711 2026-01-01 23:00:00\n4713 2026-01-02 03:01:10 5550 0f1e-boot\n",
       false},
      {"4711 2026-01-01 23:00:00\n", false},
      {"4711 2026-01-01 23:00:00\n4712 2026-01-02 03:01:10 5550\n", false},
      {"4711 2026-01-01 23:00:00\n4712 2026-01-02 3:01:10 5550 0f1e-boot\n",
       false},
      {"4711 2026-01-01 23:00:00\n99999999999 2026-01-02 03:01:10 5550 x\n",
       false},
      {"", false},
  };
  for (const Case& c : cases) {
    LockRecordArchiver found = FindLiveArchiver(c.record, process);
    EXPECT_EQ(found.named, c.live) << c.record;
    if (c.live) {
      EXPECT_EQ(found.pid, 4712) << c.record;
      EXPECT_EQ(found.id, "4712") << c.record;
      EXPECT_EQ(found.since, "2026-01-02 03:01:10") << c.record;
    }
  }
  // The record that matched above no longer does once its process is gone.
  process.forget_stamp(4712);
  EXPECT_FALSE(FindLiveArchiver(cases[0].record, process).named);
}

TEST(LeftoversTest, FindsTheAdapterDirectoryAndASecondNameOfTheList) {
  FakeFileSystem file_system;
  file_system.AddDirectory("/home");
  // The file layer is given names relative to the home, so the home must be the current directory.
  ASSERT_EQ(file_system.ChangeDirectory("/home"), 0);
  FileLayer files(&file_system);

  ShortText name;
  // Values that no call below should leave, so the checks show that links and error are set even
  // when the answer is false.
  uint64_t links = 99;
  int error = -1;
  EXPECT_FALSE(FindAdapterDirectory(files, &name, &error));
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(ListHasSecondName(files, kMasterListName, &links, &error));
  EXPECT_EQ(links, 0u);
  EXPECT_EQ(error, 0) << "a missing list is no fault";

  file_system.AddFile("/home/master.lst", "list");
  // A near miss: the name lacks the parts after ".oqlst-zip" and it is a file. The list now has
  // one link, its own name.
  file_system.AddFile("/home/.oqlst-zip", "not the directory");
  EXPECT_FALSE(FindAdapterDirectory(files, &name, &error));
  EXPECT_FALSE(ListHasSecondName(files, kMasterListName, &links, &error));
  EXPECT_EQ(links, 1u);

  // One step makes both leftovers: the adapter's directory appears, and the list inside it is a
  // second name of the home's, which raises the link count to 2.
  file_system.AddHardLink("/home/.oqlst-zip.812.Ab3xYz/master.lst",
                          "/home/master.lst");
  EXPECT_TRUE(FindAdapterDirectory(files, &name, &error));
  EXPECT_EQ(name.view(), ".oqlst-zip.812.Ab3xYz");
  EXPECT_TRUE(ListHasSecondName(files, kMasterListName, &links, &error));
  EXPECT_EQ(links, 2u);
  EXPECT_EQ(error, 0);

  // A home that cannot be read is told, not taken for a clean one.
  file_system.FailCall(FileOp::kListDirectory, "/home", 1, EACCES);
  // The answer is false here as for a clean home; only the error tells them apart, so a caller has
  // to look at it.
  EXPECT_FALSE(FindAdapterDirectory(files, &name, &error));
  EXPECT_EQ(error, kErrorAccessDenied);
}

}  // namespace
}  // namespace oqlst
