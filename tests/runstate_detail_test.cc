// The grouped form of a count; the detail lines' words: an invalid drive
// named with what MASTER.DRV says of it, and blanks at either end of a name
// made visible.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "fakes/fake_file_system.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/file_layer.h"
#include "fileio/grouped_number.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// The groups are counted from the right, so the first may have one to three digits: 1000 gives
// "1,000" and 294064 gives "294,064". The largest uint64_t has 20 digits and six commas, the
// longest text a count can need.
TEST(GroupedNumberTest, DigitsInThreesByCommas) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {294064, "294,064"},
      {1234567, "1,234,567"},
      {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& [number, text] : cases) {
    EXPECT_EQ(GroupedNumber(number), text);
  }
}

// The reason after an invalid drive depends on three things: whether the name has a drive letter,
// whether there is a current drive to stand in for it, and whether MASTER.DRV exists. The cases go
// through these combinations.
TEST(DetailTest, AnInvalidDriveIsNamedWithWhatMasterDrvSaysOfIt) {
  struct Case {
    const char* what;
    const char* table;  // MASTER.DRV; null for none
    int current;        // the current drive's index, -1 for none
    const char* name;
    int error;
    std::string words;
  };
  // Error 15 is the invalid drive and gets the added words; error 2 shows that another error does
  // not. The letter is told in upper case even when the name has "d:".
  const Case cases[] = {
      {.what = "no MASTER.DRV",
       .table = nullptr,
       .current = -1,
       .name = "D:\\CD\\FILES.LST",
       .error = 15,
       .words = ": invalid drive, D: is not mapped: there is no MASTER.DRV"},
      {.what = "MASTER.DRV maps C: alone",
       .table = "C: /c\n",
       .current = 2,
       .name = "d:\\FILES.LST",
       .error = 15,
       .words = ": invalid drive, D: is not mapped in MASTER.DRV"},
      {.what = "a current drive nothing maps",
       .table = "C: /c\nE:\n",
       .current = 4,
       .name = "\\FILES.LST",
       .error = 15,
       .words = ": invalid drive, E: is not mapped in MASTER.DRV"},
      {.what = "no drive in the name, none current",
       .table = "C: /c\n",
       .current = -1,
       .name = "\\FILES.LST",
       .error = 15,
       .words =
           ": invalid drive, the name has no drive and MASTER.DRV names no "
           "current drive"},
      {.what = "no drive in the name, no MASTER.DRV",
       .table = nullptr,
       .current = -1,
       .name = "\\FILES.LST",
       .error = 15,
       .words =
           ": invalid drive, the name has no drive and there is no MASTER.DRV"},
      {.what = "another error keeps its words",
       .table = "C: /c\n",
       .current = -1,
       .name = "C:\\GONE.LST",
       .error = 2,
       .words = ": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem file_system;
    file_system.AddDirectory("/home");
    // A null table leaves the home without the file, which is what the words "there is no
    // MASTER.DRV" depend on.
    if (c.table != nullptr) file_system.AddFile("/home/MASTER.DRV", c.table);
    DosNameResolver names(&file_system);
    DriveTable drives;
    // The resolver's drives are set here by hand, C: in every case, and are not read from the
    // file's text.
    drives.Map('C', "/c");
    // The index counts from A: 4 gives 'A' + 4 = 'E'. With -1 no drive is current, and a name
    // without a letter has none to fall back on.
    if (c.current >= 0) drives.SetCurrent(static_cast<char>('A' + c.current));
    names.SetDrives(drives);
    FileLayer files(&file_system, nullptr, &names);
    // The view is compared within the same expression, while the temporary Detail that holds its
    // text still lives.
    EXPECT_EQ(Detail().HostReason(files, c.name, c.error).view(), c.words);
  }
}

// Shown takes a name as it stands, so a blank at its end counts. Name takes a record's field,
// which ends at a NUL and loses the blanks that pad it, so only a leading blank can bring the
// quotes. The field with the NUL is given its length, 8 + 4 + 1 + 2 = 15, or the string would stop
// at the NUL.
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
