#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/dosemu2_short_name.h"
#include "fileio/drive_table.h"
#include "fileio/file_layer.h"
#include "fileio/short_name_rule.h"
#include "support/dosbox_name_table.h"
#include "support/test_system.h"

namespace oqlst {
namespace {

// A host's drive C: as an emulator leaves it on the Linux disk, partly in
// upper case (DOSBox) and partly in lower case (dosemu2), with the program's
// home inside it.
class DosNamesTest : public ::testing::Test {
 protected:
  DosNamesTest() : resolver_(&fs_) {
    fs_.AddFile("/srv/bbs/c/BBS/CONFS.@@@", "conferences");
    fs_.AddFile("/srv/bbs/c/files/main/newup.lst", "new");
    fs_.AddFile("/srv/bbs/c/files/main/newuploa.lis", "cut by DOS");
    fs_.AddFile("/srv/bbs/c/dup/Read.me", "1");
    fs_.AddFile("/srv/bbs/c/dup/READ.ME", "2");
    fs_.AddFile("/srv/bbs/c/dup/read.ME", "3");
    fs_.AddFile("/srv/bbs/c/dup/other.txt", "4");
    fs_.AddFile("/srv/bbs/c/dup/OTHER.TXT", "5");
    fs_.AddFile("/srv/bbs/c/Two/x", "6");
    fs_.AddFile("/srv/bbs/c/TWO/x", "7");
    fs_.AddFile("/srv/bbs/c/menü.txt", "glyph in UTF-8");
    fs_.AddFile("/srv/bbs/c/raw\x81.txt", "raw byte");
    fs_.AddFile("/srv/bbs/c/util/local.txt", "in the home");
    fs_.AddFile("/srv/bbs/c/util/dir1/list.txt", "dosemu2 case");
    fs_.AddFile("/srv/other/name.txt", "drive E:");
    fs_.ChangeDirectory("/srv/bbs/c/util");
  }

  void Drives(const char* lines) {
    DriveTable table;
    for (const char* p = lines; *p != '\0'; ++p) {
      switch (*p) {
        case 'C':
          table.Map('C', "/srv/bbs/c");
          break;
        case 'D':
          table.Map('D', "/srv/bbs");
          break;
        case 'E':
          table.Map('E', "/srv/other");
          break;
        case 'F':
          table.Map('F', "/srv/missing");
          break;
        case 'o':
          table.SetOverlay('C', "/srv/overlay");
          break;
        case 'c':
          table.SetCurrent('C');
          break;
        case 'e':
          table.SetCurrent('E');
          break;
        case 'g':
          table.SetCurrent('G');
          break;
      }
    }
    resolver_.SetDrives(table);
  }

  FakeFileSystem fs_;
  DosNameResolver resolver_;
};

TEST_F(DosNamesTest, ResolvesEachRuleAndFailsAsDosFails) {
  struct Case {
    const char* what;
    const char* drives;  // letters of Drives()
    std::string name;
    std::string path;  // the path found, or empty
    int error;         // 0 when found
    bool last_resort = false;
  };
  const Case cases[] = {
      // Drive letters and both separators, case never mattering.
      {.what = "upper-case file",
       .drives = "C",
       .name = "C:\\BBS\\CONFS.@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0},
      {.what = "lower-case files",
       .drives = "C",
       .name = "C:\\FILES\\MAIN\\NEWUP.LST",
       .path = "/srv/bbs/c/files/main/newup.lst",
       .error = 0},
      {.what = "lower-case letter, / as separator",
       .drives = "C",
       .name = "c:/Files/Main/NewUp.Lst",
       .path = "/srv/bbs/c/files/main/newup.lst",
       .error = 0},
      {.what = "blanks ending components and name parts",
       .drives = "C",
       .name = "C:\\BBS  \\CONFS   .@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0},
      {.what = "an empty extension",
       .drives = "C",
       .name = "C:\\FILES .\\MAIN\\NEWUP.LST",
       .path = "/srv/bbs/c/files/main/newup.lst",
       .error = 0},
      {.what = "doubled separators",
       .drives = "C",
       .name = "C:\\\\BBS\\\\CONFS.@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0},
      // 8.3: the name DOS itself created for a long one.
      {.what = "cut to 8.3",
       .drives = "C",
       .name = "C:\\FILES\\MAIN\\NEWUPLOADS.LIST",
       .path = "/srv/bbs/c/files/main/newuploa.lis",
       .error = 0},
      // Case twins: the one listed first has the plain DOS name.
      {.what = "exact among three",
       .drives = "C",
       .name = "C:\\DUP\\READ.ME",
       .path = "/srv/bbs/c/dup/READ.ME",
       .error = 0},
      {.what = "two others and no exact",
       .drives = "C",
       .name = "C:\\DUP\\Other.Txt",
       .path = "/srv/bbs/c/dup/OTHER.TXT",
       .error = 0},
      {.what = "the other twin",
       .drives = "C",
       .name = "C:\\DUP\\OTHER~1.TXT",
       .path = "/srv/bbs/c/dup/other.txt",
       .error = 0},
      {.what = "twin directories",
       .drives = "C",
       .name = "C:\\two\\X",
       .path = "/srv/bbs/c/TWO/x",
       .error = 0},
      // Name bytes 128-255: the raw byte and its glyph in UTF-8.
      {.what = "glyph in UTF-8",
       .drives = "C",
       .name = "C:\\MEN\x81.TXT",
       .path = "/srv/bbs/c/menü.txt",
       .error = 0},
      {.what = "raw byte",
       .drives = "C",
       .name = "C:\\RAW\x81.TXT",
       .path = "/srv/bbs/c/raw\x81.txt",
       .error = 0},
      // . and .. as in DOS; .. cannot leave the drive.
      {.what = "dot dot",
       .drives = "C",
       .name = "C:\\FILES\\MAIN\\..\\.\\..\\BBS\\CONFS.@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0},
      {.what = "dot dot at the root",
       .drives = "C",
       .name = "C:\\..\\BBS\\CONFS.@@@",
       .path = "",
       .error = 3},
      {.what = "dot dot from the home on its drive",
       .drives = "C",
       .name = "..\\..\\secret.txt",
       .path = "",
       .error = 3},
      {.what = "dot dot from the drive's own directory",
       .drives = "C",
       .name = "C:..\\..\\secret.txt",
       .path = "",
       .error = 3},
      {.what = "dot dot up to the drive's root",
       .drives = "C",
       .name = "C:..\\BBS\\CONFS.@@@",
       .path = "../BBS/CONFS.@@@",
       .error = 0},
      {.what = "dot dot from a home on no drive",
       .drives = "E",
       .name = "..\\BBS\\CONFS.@@@",
       .path = "../BBS/CONFS.@@@",
       .error = 0},
      // Drives that are not there.
      {.what = "unmapped drive",
       .drives = "C",
       .name = "D:\\BBS\\CONFS.@@@",
       .path = "",
       .error = 15},
      {.what = "no drives at all",
       .drives = "",
       .name = "C:\\BBS\\CONFS.@@@",
       .path = "",
       .error = 15},
      {.what = "mapped directory missing",
       .drives = "CF",
       .name = "F:\\X.TXT",
       .path = "",
       .error = 3},
      // A leading \ is the current drive's root.
      {.what = "current drive named",
       .drives = "Ee",
       .name = "\\NAME.TXT",
       .path = "/srv/other/name.txt",
       .error = 0},
      {.what = "current drive holds the home",
       .drives = "CE",
       .name = "\\BBS\\CONFS.@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0},
      {.what = "the deepest root holding the home",
       .drives = "DC",
       .name = "\\BBS\\CONFS.@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0},
      {.what = "no current drive",
       .drives = "E",
       .name = "\\NAME.TXT",
       .path = "",
       .error = 15},
      {.what = "current drive not mapped",
       .drives = "Cg",
       .name = "\\BBS\\CONFS.@@@",
       .path = "",
       .error = 15},
      // X:NAME is relative to X's current directory.
      {.what = "drive holding the home",
       .drives = "C",
       .name = "C:LOCAL.TXT",
       .path = "local.txt",
       .error = 0},
      {.what = "drive elsewhere",
       .drives = "CE",
       .name = "E:NAME.TXT",
       .path = "/srv/other/name.txt",
       .error = 0},
      // Names without a drive: relative to the home; Linux-form ones keep
      // "/" as their only separator.
      {.what = "DOS-form, relative",
       .drives = "",
       .name = "DIR1\\LIST.TXT",
       .path = "dir1/list.txt",
       .error = 0},
      {.what = "bare name, dosemu2's case",
       .drives = "",
       .name = "DIR1/LIST.TXT",
       .path = "dir1/list.txt",
       .error = 0,
       .last_resort = true},
      {.what = "Linux absolute",
       .drives = "",
       .name = "/SRV/BBS/C/BBS/confs.@@@",
       .path = "/srv/bbs/c/BBS/CONFS.@@@",
       .error = 0,
       .last_resort = true},
      {.what = "Linux dot dot",
       .drives = "",
       .name = "../BBS/CONFS.@@@",
       .path = "../BBS/CONFS.@@@",
       .error = 0},
      // What is not there.
      {.what = "missing file",
       .drives = "C",
       .name = "C:\\BBS\\NONE.DAT",
       .path = "",
       .error = 2},
      {.what = "missing directory",
       .drives = "C",
       .name = "C:\\NODIR\\CONFS.@@@",
       .path = "",
       .error = 3},
      {.what = "a file as a directory",
       .drives = "C",
       .name = "C:\\BBS\\CONFS.@@@\\X",
       .path = "",
       .error = 3},
  };
  for (const Case& c : cases) {
    Drives(c.drives);
    Resolution found;
    int error = resolver_.Resolve(c.name, &found);
    EXPECT_EQ(error, c.error) << c.what;
    if (c.error == 0) {
      EXPECT_EQ(found.path, c.path) << c.what;
      EXPECT_EQ(found.last_resort, c.last_resort) << c.what;
    }
  }
}

// C: with an overlay, as DOSBox Staging and DOSBox-X leave it: what the
// host wrote since in the overlay, under its DOS names (or, DOSBox-X, the
// Linux names of the drive's own files).
TEST_F(DosNamesTest, AnOverlayIsLookedInFirstAsTheEmulatorOpensAFile) {
  fs_.AddFile("/srv/overlay/FILES/MAIN/NEWUP.LST", "written since");
  fs_.AddFile("/srv/overlay/files/main/newuploa.lis", "DOSBox-X's copy");
  fs_.AddFile("/srv/overlay/NEW/ONLY.LST", "only in the overlay");
  fs_.AddFile("/srv/overlay/DUP/DBOVERLAY_DEL_OTHER.TXT", "empty");
  fs_.AddFile("/srv/overlay/UTIL/DIR1/LIST.TXT", "below the home");
  fs_.AddFile("/srv/overlay/MEN\xc3\xbc.TXT", "glyph in UTF-8");
  // Lower case is no DOS name: the overlay does not find it.
  fs_.AddFile("/srv/overlay/bbs/confs.@@@", "not seen");
  Drives("Co");
  struct Case {
    const char* what;
    std::string name;
    std::string path;  // the path found, or empty
    int error;
  };
  const Case cases[] = {
      {"a file the host wrote since", "C:\\FILES\\MAIN\\NEWUP.LST",
       "/srv/overlay/FILES/MAIN/NEWUP.LST", 0},
      {"the name as DOS makes it", "c:/files/main/NEWUP  .LST",
       "/srv/overlay/FILES/MAIN/NEWUP.LST", 0},
      {"the current drive's root, and ..", "\\FILES\\X\\..\\MAIN\\NEWUP.LST",
       "/srv/overlay/FILES/MAIN/NEWUP.LST", 0},
      {"a directory only the overlay has", "C:\\NEW\\ONLY.LST",
       "/srv/overlay/NEW/ONLY.LST", 0},
      {"else the drive's own file", "C:\\BBS\\CONFS.@@@",
       "/srv/bbs/c/BBS/CONFS.@@@", 0},
      {"the Linux names of the drive's file in the overlay",
       "C:\\FILES\\MAIN\\NEWUPLOADS.LIST",
       "/srv/overlay/files/main/newuploa.lis", 0},
      {"a file the overlay marks deleted", "C:\\DUP\\OTHER.TXT", "", 2},
      {"relative to the home, which is C:\\UTIL", "DIR1\\LIST.TXT",
       "/srv/overlay/UTIL/DIR1/LIST.TXT", 0},
      {"C:NAME from the home", "C:DIR1\\LIST.TXT",
       "/srv/overlay/UTIL/DIR1/LIST.TXT", 0},
      {"from the home, above it", "..\\BBS\\CONFS.@@@", "../BBS/CONFS.@@@", 0},
      {"a byte above 127 as its glyph", "C:\\MEN\x81.TXT",
       "/srv/overlay/MEN\xc3\xbc.TXT", 0},
      {"not found in either", "C:\\FILES\\MAIN\\GONE.LST", "", 2},
  };
  for (const Case& c : cases) {
    Resolution found;
    EXPECT_EQ(resolver_.Resolve(c.name, &found), c.error) << c.what;
    if (c.error == 0) {
      EXPECT_EQ(found.path, c.path) << c.what;
      EXPECT_FALSE(found.last_resort) << c.what;
    }
  }
  // The overlay is C:'s alone; D: holds C:'s directory without it.
  Drives("CDo");
  Resolution found;
  EXPECT_EQ(resolver_.Resolve("D:\\C\\FILES\\MAIN\\NEWUP.LST", &found), 0);
  EXPECT_EQ(found.path, "/srv/bbs/c/files/main/newup.lst");
}

// Every entry's DOS name, as DOSBox 0.74 gives it in the order the system
// lists the directory; the last resort only where the DOS view finds
// nothing.
TEST_F(DosNamesTest, FindsEntriesByTheirDosNamesInListingOrder) {
  // A Linux name that is Wine's name of an entry read before it is
  // numbered, as a name already given.
  const std::string wine_07 = WineHashName("newuploads-07.txt");
  const std::vector<std::string> area = {"newuploads-07.txt",
                                         "NEWUPL~1.TXT",
                                         "newuploads-08.txt",
                                         "dup.txt",
                                         "DUP.TXT",
                                         "new up.lst",
                                         "x.html",
                                         "a.b.c.txt",
                                         ".hidden",
                                         "a,b.txt",
                                         "\xC3\xBC"
                                         "berlang.txt",
                                         "Long Directory",
                                         "a+b.txt"};
  for (const std::string& name : area) {
    fs_.AddFile(
        "/srv/bbs/c/area/" + name + (name == "Long Directory" ? "/f" : ""),
        name);
  }
  fs_.SetListingOrder("/srv/bbs/c/area", area);
  fs_.AddFile("/srv/bbs/c/wine/newuploads-07.txt", "newuploads-07.txt");
  fs_.AddFile("/srv/bbs/c/wine/" + wine_07, wine_07);
  fs_.SetListingOrder("/srv/bbs/c/wine", {"newuploads-07.txt", wine_07});
  // The same twins listed the other way round.
  fs_.AddFile("/srv/bbs/c/rev/DUP.TXT", "DUP.TXT");
  fs_.AddFile("/srv/bbs/c/rev/dup.txt", "dup.txt");
  fs_.SetListingOrder("/srv/bbs/c/rev", {"dup.txt", "DUP.TXT"});
  Drives("C");
  struct Case {
    std::string name;
    std::string file;  // the entry of area found, or empty for none
    bool last_resort = false;
  };
  const Case cases[] = {
      // Numbered in listing order; a literal "~" name read later is
      // numbered too.
      {"C:\\AREA\\NEWUPL~1.TXT", "newuploads-07.txt"},
      {"C:\\AREA\\NEWUPL~2.TXT", "NEWUPL~1.TXT"},
      {"C:\\AREA\\newupl~3.txt", "newuploads-08.txt"},
      {"C:\\AREA\\NEWUPL~4.TXT", ""},
      {"C:\\AREA\\" + WineHashName("newuploads-08.txt"), "newuploads-08.txt"},
      {"C:\\WINE\\" + wine_07, "newuploads-07.txt"},
      // The twin listed first keeps the plain name.
      {"C:\\AREA\\DUP.TXT", "dup.txt"},
      {"C:\\AREA\\DUP~1.TXT", "DUP.TXT"},
      {"C:\\REV\\DUP.TXT", "dup.txt", false},
      // Blanks, long extensions, several and leading dots.
      {"C:\\AREA\\NEWUP~1.LST", "new up.lst"},
      {"C:\\AREA\\NEW UP.LST", "new up.lst", true},
      {"C:\\AREA\\X~1.HTM", "x.html"},
      {"C:\\AREA\\X.HTML", "x.html", true},
      {"C:\\AREA\\A~1.TXT", "a.b.c.txt"},
      {"C:\\AREA\\A.B.C.TXT", "a.b.c.txt", true},
      {"C:\\AREA\\HIDDEN~1", ".hidden"},
      {"C:\\AREA\\LONGDI~1\\F", "Long Directory"},
      // What DOS takes and refuses.
      {"C:\\AREA\\A+B.TXT", "a+b.txt"},
      {"C:\\AREA\\A,B.TXT", "a,b.txt", true},
      // A UTF-8 name is found by its code page 437 form too.
      {"C:\\AREA\\\x81"
       "BERLANG.TXT",
       "\xC3\xBC"
       "berlang.txt"},
      {"C:\\AREA\\\xC3\xBC"
       "BERL~1.TXT",
       "\xC3\xBC"
       "berlang.txt"},
  };
  for (const Case& c : cases) {
    Resolution found;
    int error = resolver_.Resolve(c.name, &found);
    if (c.file.empty()) {
      EXPECT_EQ(error, 2) << c.name;
      continue;
    }
    ASSERT_EQ(error, 0) << c.name;
    EXPECT_EQ(fs_.Contents(found.path), c.file) << c.name;
    EXPECT_EQ(found.last_resort, c.last_resort) << c.name;
  }
}

// Many long names of one beginning: the numbers run on through the
// shorter beginnings DOSBox gives them, in listing order.
TEST_F(DosNamesTest, NumbersManyNamesOfOneBeginningInListingOrder) {
  std::vector<std::string> order;
  for (int i = 1; i <= 1200; ++i) {
    // Listed in an order of the system's own, not by name.
    order.push_back("listing-" + std::to_string((i * 7919) % 100000) + ".txt");
    fs_.AddFile("/srv/bbs/c/big/" + order.back(), std::to_string(i));
  }
  fs_.SetListingOrder("/srv/bbs/c/big", order);
  Drives("C");
  const std::pair<const char*, const char*> cases[] = {
      {"LISTIN~1.TXT", "1"},    {"LISTIN~9.TXT", "9"},
      {"LISTI~10.TXT", "10"},   {"LISTI~99.TXT", "99"},
      {"LIST~100.TXT", "100"},  {"LIST~999.TXT", "999"},
      {"LIS~1000.TXT", "1000"}, {"LIS~1200.TXT", "1200"},
  };
  for (const auto& [name, number] : cases) {
    Resolution found;
    ASSERT_EQ(resolver_.Resolve(std::string("C:\\BIG\\") + name, &found), 0)
        << name;
    EXPECT_EQ(fs_.Contents(found.path), number) << name;
  }
  Resolution found;
  EXPECT_EQ(resolver_.Resolve("C:\\BIG\\LIS~1201.TXT", &found), 2);
}

// What the real DOSBox opened in the directories of the recorded table
// (runs of more than 64 names broken by names of another beginning or by
// shorter names of theirs, names made of dots, names whose DOS name has
// nothing before its "~"), each listed in the order it was recorded in.
//
// The same for each emulator whose table is recorded (DOSBox Staging 0.83
// and its development line: the classes of names where they differ from
// 0.74, code page 437 letters, characters outside the page, bytes that are
// not UTF-8, control characters, real NAME~N files beside long names of
// that beginning, Wine's names), each under the rule that stands for it.
TEST(DosboxTableTest, FindsWhatTheRealDosboxOpened) {
  for (const RecordedNameTable& recorded : RecordedNameTables()) {
    SCOPED_TRACE(recorded.file);
    DosboxNameTable table;
    std::string error;
    const std::string path = RecordedNameTablePath(recorded);
    ASSERT_TRUE(ParseDosboxNameTable(ReadFile(path), &table, &error))
        << path << ": " << error;
    ASSERT_FALSE(table.directories.empty());
    FakeFileSystem fs;
    for (const DosboxNameTable::Directory& directory : table.directories) {
      for (const std::string& entry : directory.entries) {
        fs.AddFile("/c/" + directory.name + "/" + entry, entry);
      }
      fs.SetListingOrder("/c/" + directory.name, directory.entries);
    }
    DosNameResolver resolver(&fs);
    DriveTable drives;
    drives.set_emulator(recorded.emulator);
    drives.Map('C', "/c");
    resolver.SetDrives(drives);
    for (const DosboxNameTable::Directory& directory : table.directories) {
      if (EmulatorReadNothing(directory)) {
        std::cout << recorded.file << ": " << directory.name
                  << ": the emulator read nothing of it, so no rule is held "
                     "to it\n";
        continue;
      }
      std::string upper = directory.name;
      for (char& c : upper) c = static_cast<char>(std::toupper(c));
      for (const DosboxNameTable::Open& open : directory.opens) {
        const std::string name = "C:\\" + upper + "\\" + open.dos_name;
        Resolution found;
        int result = resolver.Resolve(name, &found);
        if (open.found.empty()) {
          // Only the last resort may find what DOSBox does not.
          EXPECT_TRUE(result == 2 || found.last_resort) << name;
        } else {
          ASSERT_EQ(result, 0) << name;
          EXPECT_EQ(fs.Contents(found.path), open.found) << name;
          EXPECT_FALSE(found.last_resort) << name;
        }
      }
    }
  }
}

// What DOSBox-X (long names off and on) and dosemu2 opened in the
// directories of their tables (names with + , ; = [ ], dots, code page
// 437 letters, characters outside the page and bytes that are not UTF-8,
// names equal but for case, real "~" names beside long ones, long names and
// Wine's hashes), each listed in the order it was recorded in: the rule of
// that emulator finds the same entry, or none but by the last resort.
TEST(EmulatorTableTest, EachRuleFindsWhatItsEmulatorOpened) {
  struct Case {
    const char* table;
    DriveTable::Emulator emulator;
    bool long_names;
  };
  const Case cases[] = {
      {"dosbox-x-2026.08.02-names.txt", DriveTable::Emulator::kDosboxX, false},
      {"dosbox-x-2026.08.02-lfn-names.txt", DriveTable::Emulator::kDosboxX,
       true},
      {"dosemu2-2.0pre9-2-627-g50ee2fd11-names.txt",
       DriveTable::Emulator::kDosemu2, false},
  };
  for (const Case& c : cases) {
    const std::string path =
        std::string(OQLST_SOURCE_DIR) + "/tests/data/" + c.table;
    DosboxNameTable table;
    std::string error;
    ASSERT_TRUE(ParseDosboxNameTable(ReadFile(path), &table, &error))
        << path << ": " << error;
    ASSERT_FALSE(table.directories.empty()) << path;
    FakeFileSystem fs;
    for (const DosboxNameTable::Directory& directory : table.directories) {
      for (const std::string& entry : directory.entries) {
        fs.AddFile("/c/" + directory.name + "/" + entry, entry);
      }
      fs.SetListingOrder("/c/" + directory.name, directory.entries);
    }
    DosNameResolver resolver(&fs);
    DriveTable drives;
    drives.Map('C', "/c");
    drives.set_emulator(c.emulator);
    drives.set_long_names(c.long_names);
    resolver.SetDrives(drives);
    size_t opens = 0;
    for (const DosboxNameTable::Directory& directory : table.directories) {
      std::string upper = directory.name;
      for (char& letter : upper) {
        letter = static_cast<char>(std::toupper(letter));
      }
      for (const DosboxNameTable::Open& open : directory.opens) {
        ++opens;
        const std::string name = "C:\\" + upper + "\\" + open.dos_name;
        Resolution found;
        const int result = resolver.Resolve(name, &found);
        if (open.found.empty()) {
          EXPECT_TRUE(result == 2 || found.last_resort)
              << c.table << ": " << name << " opens "
              << fs.Contents(found.path);
        } else {
          ASSERT_EQ(result, 0) << c.table << ": " << name;
          EXPECT_EQ(fs.Contents(found.path), open.found)
              << c.table << ": " << name;
          EXPECT_FALSE(found.last_resort) << c.table << ": " << name;
        }
      }
    }
    EXPECT_GT(opens, 100u) << path;
  }
}

TEST_F(DosNamesTest, ADirectoryIsListedOnceForManyNames) {
  // More entries than a directory kept once had.
  const int entries = 3000;
  for (int i = 0; i < entries; ++i) {
    fs_.AddFile("/srv/bbs/c/files/main/area" + std::to_string(i) + ".lst", "");
  }
  Drives("C");
  fs_.ClearCalls();
  Resolution path;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < entries; i += 7) {
      ASSERT_EQ(
          resolver_.Resolve(
              "C:\\FILES\\MAIN\\AREA" + std::to_string(i) + ".LST", &path),
          0);
    }
  }
  const auto& calls = fs_.calls();
  auto lists = std::count_if(calls.begin(), calls.end(), [](const auto& call) {
    return call.op == FileOp::kListDirectory;
  });
  EXPECT_EQ(lists, 3);  // the root, files and main
}

TEST_F(DosNamesTest, KeepsOnlyTheLastFewDirectories) {
  const size_t directories = DosNameResolver::kCachedDirectories + 2;
  for (size_t i = 0; i < directories; ++i) {
    fs_.AddFile("/srv/bbs/c/d" + std::to_string(i) + "/f", "");
  }
  Drives("C");
  Resolution path;
  auto lists_of = [&](size_t i) {
    fs_.ClearCalls();
    EXPECT_EQ(resolver_.Resolve("C:\\D" + std::to_string(i) + "\\F", &path), 0);
    return std::count_if(
        fs_.calls().begin(), fs_.calls().end(),
        [](const auto& call) { return call.op == FileOp::kListDirectory; });
  };
  for (size_t i = 0; i < directories; ++i) lists_of(i);
  // The root and the newest stay; the first directory went long ago.
  EXPECT_EQ(lists_of(directories - 1), 0);
  EXPECT_EQ(lists_of(0), 1);
}

// Names that follow one another in the same directories, as the listings
// of one conference do, find what each finds on a resolver of its own.
TEST_F(DosNamesTest, EachNameFindsWhatItFindsAloneWhateverCameBefore) {
  const char* const names[] = {
      "C:\\FILES\\MAIN\\NEWUP.LST",
      "C:\\FILES\\MAIN\\NEWUPLOA.LIS",
      "C:\\FILES\\MAIN\\MISSING.LST",
      // The same components on another drive.
      "D:\\FILES\\MAIN\\NEWUP.LST",
      "D:\\C\\FILES\\MAIN\\NEWUP.LST",
      "C:\\FILES\\MAIN\\NEWUP.LST",
      "C:\\UTIL\\..\\FILES\\MAIN\\NEWUP.LST",
      "C:\\UTIL\\..\\FILES\\MAIN\\NEWUPLOA.LIS",
      "C:\\FILES\\MAIN\\NEWUP.LST",
      "C:\\DUP\\READ.ME",
      "C:\\DUP\\OTHER.TXT",
      "C:\\FILES \\MAIN\\NEWUP.LST",
      "FILES\\MAIN\\NEWUP.LST",
      "..\\FILES\\MAIN\\NEWUP.LST",
      "../files/main/newup.lst",
      "../files/main/newuploa.lis",
  };
  // D:'s directories of the same DOS names, in another case.
  fs_.AddFile("/srv/bbs/Files/Main/newup.lst", "on D:");
  Drives("CDc");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    DosNameResolver alone(&fs_);
    DriveTable table;
    table.Map('C', "/srv/bbs/c");
    table.Map('D', "/srv/bbs");
    table.SetCurrent('C');
    alone.SetDrives(table);
    Resolution expected;
    Resolution found;
    EXPECT_EQ(resolver_.Resolve(name, &found), alone.Resolve(name, &expected));
    EXPECT_EQ(found.path, expected.path);
    EXPECT_EQ(found.last_resort, expected.last_resort);
  }
}

TEST_F(DosNamesTest, AnUnreadableDirectoryStillFindsAnExactName) {
  Drives("C");
  fs_.FailCall(FileOp::kListDirectory, "/srv/bbs/c/BBS", 1, EACCES);
  Resolution path;
  EXPECT_EQ(resolver_.Resolve("C:\\BBS\\CONFS.@@@", &path), 0);
  EXPECT_EQ(path.path, "/srv/bbs/c/BBS/CONFS.@@@");
  fs_.FailCall(FileOp::kListDirectory, "/srv/bbs/c/files", 1, EACCES);
  EXPECT_EQ(resolver_.Resolve("C:\\FILES\\MAIN\\NEWUP.LST", &path), 3);
}

// The file layer's entry for host names: trailing blanks go, the name is
// first opened as it stands, and only then looked up.
TEST_F(DosNamesTest, HostNamesOpenAsStoredFirstThenAsDosFindsThem) {
  Drives("C");
  fs_.AddFile("/srv/bbs/c/util/C:\\BBS\\CONFS.@@@",
              "a Linux file of that name");
  fs_.AddFile("/srv/bbs/c/util/padded", "trailing blanks dropped");
  fs_.AddFile("/srv/bbs/c/files/main/x.html", "only by the last resort");
  FileLayer layer(&fs_, nullptr, &resolver_);
  struct Case {
    std::string name;
    std::string contents;  // of the file opened, or empty
    int error;
    bool last_resort = false;
  };
  const Case cases[] = {
      {.name = "C:\\BBS\\CONFS.@@@",
       .contents = "a Linux file of that name",
       .error = 0},
      {.name = "C:\\FILES\\MAIN\\NEWUP.LST" + std::string(9, ' '),
       .contents = "new",
       .error = 0},
      {.name = "padded" + std::string(24, ' '),
       .contents = "trailing blanks dropped",
       .error = 0},
      {.name = "C:\\FILES\\MAIN\\X.HTML",
       .contents = "only by the last resort",
       .error = 0,
       .last_resort = true},
      {.name = std::string(30, ' '), .contents = "", .error = 2},
      {.name = "Z:\\NONE.TXT", .contents = "", .error = 15},
      // A Linux-form name keeps the system's own error.
      {.name = "nodir/none.txt", .contents = "", .error = 3},
      // Only the first 79 bytes of the stored name count.
      {.name = "C:\\FILES\\MAIN\\" + std::string(65, '.') + "\\NEWUP.LST",
       .contents = "",
       .error = 2},
  };
  for (const Case& c : cases) {
    FileHandle handle = -1;
    const HostOpen opened = layer.OpenHostFile(c.name, &handle);
    EXPECT_EQ(opened.status.number(), c.error) << c.name;
    EXPECT_EQ(opened.last_resort, c.last_resort) << c.name;
    EXPECT_EQ(opened.size_at_open, c.contents.size()) << c.name;
    if (!opened.status) continue;
    char buffer[64];
    size_t count = 0;
    fs_.Read(handle, buffer, sizeof(buffer), &count);
    EXPECT_EQ(std::string(buffer, count), c.contents) << c.name;
    fs_.Close(handle);
  }
}

// What the home holds tells that a DOS name names no Linux file as it
// stands: no open fails for it first.
TEST_F(DosNamesTest, ADosNameIsNotOpenedAsItStandsWhenTheHomeHoldsNoSuchEntry) {
  Drives("C");
  FileLayer layer(&fs_, nullptr, &resolver_);
  fs_.ClearCalls();
  FileHandle handle = -1;
  ASSERT_TRUE(layer.OpenHostFile("C:\\FILES\\MAIN\\NEWUP.LST", &handle).status);
  fs_.Close(handle);
  std::vector<std::string> opens;
  for (const FakeFileCall& call : fs_.calls()) {
    if (call.op == FileOp::kOpen) opens.push_back(call.path);
  }
  EXPECT_EQ(opens, std::vector<std::string>{"/srv/bbs/c/files/main/newup.lst"});
}

}  // namespace
}  // namespace oqlst

namespace oqlst {
namespace {

// With "emulator dosemu2" the DOS view gives each entry dosemu2's name,
// made of the name alone: DOSBox's numbered names find nothing then, and of
// two entries with one DOS name the one listed first is found.
TEST(DosemuNamesTest, TheDriveTableNamesTheRuleOfTheView) {
  FakeFileSystem fs;
  fs.AddFile("/c/areas/newuploads-07.txt", "long");
  fs.AddFile("/c/areas/readme.txt", "lower");
  fs.AddFile("/c/areas/README.TXT", "upper");
  fs.AddFile("/c/areas/Readme.txt", "mixed");
  // Names around the three of one DOS name, so that a binary search
  // would meet the last of them.
  for (const char* name : {"a1", "a2", "a3", "a4", "z1", "z2"}) {
    fs.AddFile(std::string("/c/areas/") + name, name);
  }
  fs.SetListingOrder("/c/areas", {"readme.txt", "newuploads-07.txt",
                                  "Readme.txt", "README.TXT"});
  struct Case {
    DriveTable::Emulator emulator;
    const char* name;
    int error;
    const char* path;
  };
  const Case cases[] = {
      {.emulator = DriveTable::Emulator::kDosemu2,
       .name = "C:\\AREAS\\NEWUP~Q1.TXT",
       .error = 0,
       .path = "/c/areas/newuploads-07.txt"},
      {.emulator = DriveTable::Emulator::kDosemu2,
       .name = "C:\\AREAS\\README.TXT",
       .error = 0,
       .path = "/c/areas/readme.txt"},
      {.emulator = DriveTable::Emulator::kDosbox,
       .name = "C:\\AREAS\\NEWUPL~1.TXT",
       .error = 0,
       .path = "/c/areas/newuploads-07.txt"},
      {.emulator = DriveTable::Emulator::kDosbox,
       .name = "C:\\AREAS\\NEWUP~Q1.TXT",
       .error = 2,
       .path = ""},
  };
  for (const Case& c : cases) {
    DosNameResolver resolver(&fs);
    DriveTable table;
    table.Map('C', "/c");
    table.set_emulator(c.emulator);
    resolver.SetDrives(table);
    Resolution found;
    EXPECT_EQ(resolver.Resolve(c.name, &found), c.error) << c.name;
    EXPECT_EQ(found.path, c.path) << c.name;
    EXPECT_FALSE(found.last_resort) << c.name;
  }
  // dosemu2's NEWUPL~1.TXT is no name of the view; only the last resort,
  // which cuts the long name, could find something, and here it finds
  // nothing either.
  DosNameResolver resolver(&fs);
  DriveTable table;
  table.Map('C', "/c");
  table.set_emulator(DriveTable::Emulator::kDosemu2);
  resolver.SetDrives(table);
  Resolution found;
  EXPECT_EQ(resolver.Resolve("C:\\AREAS\\NEWUPL~1.TXT", &found), 2);
}

// dosemu2 opens the name as it stands, in lower case, before any entry's
// DOS name, so a real "newup~q1.txt" wins over the long name listed before
// it that dosemu2 names NEWUP~Q1.TXT too; and it hides the later of two
// names equal but for ASCII case, so no DOS name finds that one.
TEST(DosemuNamesTest, TheExactNameComesFirstAndCaseTwinsAreHidden) {
  FakeFileSystem fs;
  const std::vector<std::string> entries = {
      "Long Name.Txt", "long name.txt", "newuploads-07.txt", "newup~q1.txt"};
  for (const std::string& entry : entries) fs.AddFile("/c/d/" + entry, entry);
  fs.SetListingOrder("/c/d", entries);
  DosNameResolver resolver(&fs);
  DriveTable table;
  table.Map('C', "/c");
  table.set_emulator(DriveTable::Emulator::kDosemu2);
  resolver.SetDrives(table);
  const std::string hidden = Dosemu2ShortName("long name.txt");
  ASSERT_NE(hidden, Dosemu2ShortName("Long Name.Txt"));
  Resolution found;
  ASSERT_EQ(resolver.Resolve("C:\\D\\NEWUP~Q1.TXT", &found), 0);
  EXPECT_EQ(fs.Contents(found.path), "newup~q1.txt");
  ASSERT_EQ(
      resolver.Resolve("C:\\D\\" + Dosemu2ShortName("Long Name.Txt"), &found),
      0);
  EXPECT_EQ(fs.Contents(found.path), "Long Name.Txt");
  const int result = resolver.Resolve("C:\\D\\" + hidden, &found);
  EXPECT_TRUE(result == 2 || found.last_resort) << hidden;
}

}  // namespace
}  // namespace oqlst
