// The detail lines' words: an invalid drive named with what MASTER.DRV
// says of it, and blanks at either end of a name made visible.

#include <gtest/gtest.h>

#include <string>

#include "fileio/dos_name_resolver.h"
#include "fileio/file_layer.h"
#include "platform/fake_file_system.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

TEST(DetailTest, AnInvalidDriveIsNamedWithWhatMasterDrvSaysOfIt) {
  struct Case {
    const char* what;
    const char* table;  // MASTER.DRV; null for none
    int current;        // the current drive's index, -1 for none
    const char* name;
    int error;
    std::string words;
  };
  const Case cases[] = {
      {"no MASTER.DRV", nullptr, -1, "D:\\CD\\FILES.LST", 15,
       ": invalid drive, D: is not mapped: there is no MASTER.DRV"},
      {"MASTER.DRV maps C: alone", "C: /c\n", 2, "d:\\FILES.LST", 15,
       ": invalid drive, D: is not mapped in MASTER.DRV"},
      {"a current drive nothing maps", "C: /c\nE:\n", 4, "\\FILES.LST", 15,
       ": invalid drive, E: is not mapped in MASTER.DRV"},
      {"no drive in the name, none current", "C: /c\n", -1, "\\FILES.LST", 15,
       ": invalid drive, the name has no drive and MASTER.DRV names no "
       "current drive"},
      {"no drive in the name, no MASTER.DRV", nullptr, -1, "\\FILES.LST", 15,
       ": invalid drive, the name has no drive and there is no MASTER.DRV"},
      {"another error keeps its words", "C: /c\n", -1, "C:\\GONE.LST", 2,
       ": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem file_system;
    file_system.AddDirectory("/home");
    if (c.table != nullptr) file_system.AddFile("/home/MASTER.DRV", c.table);
    DosNameResolver names(&file_system);
    DriveTable drives;
    drives.Map('C', "/c");
    if (c.current >= 0) drives.SetCurrent(static_cast<char>('A' + c.current));
    names.SetDrives(drives);
    FileLayer files(&file_system, nullptr, &names);
    EXPECT_EQ(Detail().HostReason(files, c.name, c.error).view(), c.words);
  }
}

TEST(DetailTest, ABlankAtEitherEndOfANameIsShownInQuotes) {
  struct Case {
    Detail detail;
    std::string text;
  };
  Case cases[] = {
      {Detail().Shown("LIST.TXT"), "LIST.TXT"},
      {Detail().Shown("LIST.TXT "), "\"LIST.TXT \""},
      {Detail().Shown(" LIST.TXT"), "\" LIST.TXT\""},
      // A record's padding is no part of its name; a blank before it is.
      {Detail().Name(std::string("LIST.TXT    \0XY", 15)), "LIST.TXT"},
      {Detail().Name(" LIST.TXT   "), "\" LIST.TXT\""},
      {Detail().NameOnLine("MASTER.CFG", 1, "/usr/bin/oqlst-zip ", 2),
       "line 1 of MASTER.CFG: \"/usr/bin/oqlst-zip \": no such file"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.detail.view(), c.text);
}

}  // namespace
}  // namespace oqlst
