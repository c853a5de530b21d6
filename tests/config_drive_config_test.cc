/*
 * Checks how ParseDriveTable turns text into a DriveTable and how ReadDriveTable ends the run when
 * MASTER.DRV cannot be used. The text has two forms: a line form, where a line that is not
 * understood is a problem, and a DOSBox configuration, where the lines of [autoexec] are DOS
 * commands and unknown ones are passed over. Good tables are mostly flattened by Describe and
 * compared as one string; bad ones are compared by kind and line number. ReadTable does the
 * reading on fakes and gathers the screen rows, the exit status and the pauses.
 */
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

// A drive table as "C=/dir D=/dir+/overlay E=image *C" (mapped drives, an
// overlay after "+", then the current), with " dosemu2" when that is the
// emulator.
std::string Describe(const DriveTable& table) {
  // Each drive is followed by a blank, and the emulator and code page bring a blank of their own.
  // So drive C with dosemu2 gives "C=/c  dosemu2", with two blanks, and a table with nothing in it
  // gives an empty string.
  std::string text;
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    const std::string letter(1, static_cast<char>('A' + drive));
    // Root gives null for a drive without a directory; such a drive may still be a disk image.
    if (const std::string* root = table.Root(drive)) {
      text += letter + "=" + *root;
      if (const std::string* overlay = table.Overlay(drive)) {
        text += "+" + *overlay;
      }
      text += " ";
    } else if (table.IsDiskImage(drive)) {
      text += letter + "=image ";
    }
  }
  // current() is negative when no line chose a drive.
  if (table.current() >= 0)
    text += "*" + std::string(1, static_cast<char>('A' + table.current()));
  // Just dosemu2 is shown, so a table for another emulator reads like one that names none. Tests
  // that need the difference ask emulator() itself.
  if (table.emulator() == DriveTable::Emulator::kDosemu2) text += " dosemu2";
  // A table has 437 when nothing names a page, so "codepage 437" and no such line read the same
  // here.
  if (table.code_page() != 437) {
    text += " codepage " + std::to_string(table.code_page());
  }
  return text;
}

TEST(DriveTableTest, ReadsBothFormsAndPassesOverComments) {
  struct Case {
    const char* what;
    std::string text;
    std::string table;
  };
  // Relative directories start from /srv/util and "~" from /users/sysop. A trailing slash is
  // dropped, so /srv/e/ becomes /srv/e, but / alone stays. A letter and colon with nothing after
  // them choose the current drive, which need not be mapped: "E:" alone gives "*E". What follows
  // Ctrl-Z is not read, so drive D is missing from that case's table.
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
      {"the emulator, either case", "EMULATOR DOSEMU2\nc: /c\n",
       "C=/c  dosemu2"},
      {"DOSBox named", "@emulator\tDosBox\n", ""},
      {"dosemu2's code page", "emulator dosemu2\nCodePage 852\nc: /c\n",
       "C=/c  dosemu2 codepage 852"},
      {"each page dosemu2's rule knows", "codepage\t866\n", " codepage 866"},
      {"code page 437 named", "codepage 437\n", ""},
  };
  for (const Case& c : cases) {
    // The parser fills the table it is given, so each case starts with a new one and no drive
    // carries over.
    DriveTable table;
    DriveTableProblem problem =
        ParseDriveTable(c.text, "/srv/util", "/users/sysop", &table);
    EXPECT_EQ(problem.kind, DriveTableProblem::kNone) << c.what;
    EXPECT_EQ(Describe(table), c.table) << c.what;
  }
}

// Section headers are what make the text a configuration. "cd \BBS" is passed over here, while the
// line form reports it as kNotAMapping.
TEST(DriveTableTest, ReadsTheAutoexecSectionOfADosboxConfiguration) {
  struct Case {
    const char* what;
    std::string text;
    std::string table;
  };
  // "imgmount 2" gives a number in place of a letter and adds no drive. mount -u frees a letter,
  // so mounting it again is not kMappedAgain. "D: /d" is a command here and neither maps nor
  // chooses D. "[broken header" has no closing bracket and does not end the section, so F is still
  // mapped.
  const Case cases[] = {
      {"mount lines, options, quotes, @",
       "[sdl]\r\noutput = opengl\r\n[autoexec]\r\n@echo off\r\n"
       "mount c /srv/bbs/c\r\n@MOUNT D \"/srv/my bbs/d\" -t dir -label X\r\n"
       "mount e: ~/e -freesize 1024\r\nc:\r\ncd \\BBS\r\nBBS.EXE\r\nexit\r\n",
       "C=/srv/bbs/c D=/srv/my bbs/d E=/users/sysop/e *C"},
      {"imgmount, by letter only",
       "[autoexec]\nmount c c\nimgmount d /srv/cd.iso -t iso\n"
       "imgmount 2 /srv/hdd.img -size 512,63,16,142\n@imgmount -t floppy e "
       "a.img\n",
       "C=/srv/util/c D=image E=image "},
      {"mount -u takes a drive out, after which it may be mounted again",
       "[autoexec]\nmount c /a\nimgmount d x.iso\nmount -u c\nmount -u d:\n"
       "mount c /b\nmount d /d\nmount -u z\n",
       "C=/b D=/d "},
      {"only [autoexec] counts, in any case, and as often as it comes",
       "# DOSBox configuration\n\n[dosbox]\nmount c /x\nc: /y\n[AutoExec]\n"
       "mount c /c\n[dos]\nmount d /z\n[autoexec] trailing words\nd:\n"
       "mount e /e\n",
       "C=/c E=/e *D"},
      {"the drive table's own lines are DOS commands there",
       "[autoexec]\nmount c /c\nD: /d\nemulator dosemu2\nrem mount e /e\n"
       "[broken header\nmount f /f\n",
       "C=/c F=/f "},
      {"mount lines that map nothing are passed over",
       "[autoexec]\nmount\nmount -cd\nmount c\nmount d \"/unclosed\n"
       "mount g /g\n",
       "G=/g "},
  };
  for (const Case& c : cases) {
    DriveTable table;
    DriveTableProblem problem =
        ParseDriveTable(c.text, "/srv/util", "/users/sysop", &table);
    EXPECT_EQ(problem.kind, DriveTableProblem::kNone) << c.what;
    EXPECT_EQ(Describe(table), c.table) << c.what;
  }
}

// Two things can name the emulator: the header comment at the top of a DOSBox configuration and a
// comment of the form "# oqlst: emulator NAME". Without either the table says kDosbox, and the
// source kNothing tells that this is the default.
TEST(DriveTableTest, ADosboxConfigurationNamesItsEmulator) {
  using Emulator = DriveTable::Emulator;
  using From = DriveTable::EmulatorSource::From;
  struct Case {
    std::string head;  // what comes before "[autoexec]\nmount c /c\n"
    std::string tail;  // and after it
    Emulator emulator;
    From from;
    int line;
    // As the header has it, without the brackets and the final full stop. It is empty when a
    // comment decides, even if the header gave a version.
    std::string version;
  };
  // Ends in a blank. The DOSBox-X case cuts that off with substr, so that "-X" follows the name
  // directly.
  const std::string staging = "# This is the configuration file for DOSBox ";
  const Case cases[] = {
      {"", "", Emulator::kDosbox, From::kNothing, 0, ""},
      {"# my board\n", "", Emulator::kDosbox, From::kNothing, 0, ""},
      {staging + "0.74-3.\n", "", Emulator::kDosbox, From::kFirstLine, 1,
       "0.74-3"},
      {"\r\n" + staging + "Staging (0.83.0).\r\n", "",
       Emulator::kDosboxStaging083, From::kFirstLine, 2, "0.83.0"},
      {staging + "Staging (0.82.2).\n", "", Emulator::kDosboxStaging083,
       From::kFirstLine, 1, "0.82.2"},
      {staging + "Staging (0.84.0-alpha).\n", "", Emulator::kDosboxStaging,
       From::kFirstLine, 1, "0.84.0-alpha"},
      {staging + "Staging (1.0.0).\n", "", Emulator::kDosboxStaging,
       From::kFirstLine, 1, "1.0.0"},
      {staging + "Staging.\n", "", Emulator::kDosboxStaging, From::kFirstLine,
       1, ""},
      {staging + "Staging (git).\n", "", Emulator::kDosboxStaging,
       From::kFirstLine, 1, "git"},
      {staging.substr(0, staging.size() - 1) + "-X 2024.07.01.\n", "",
       Emulator::kDosboxX, From::kFirstLine, 1, "2024.07.01"},
      {"", "# oqlst: emulator dosbox-x\n", Emulator::kDosboxX, From::kComment,
       3, ""},
      // Only the first comment line is the header; a name OQLST does not
      // know is none.
      {"# mine\n" + staging + "Staging (0.83.0).\n", "", Emulator::kDosbox,
       From::kNothing, 0, ""},
      {staging + "StagingX (0.83.0).\n", "", Emulator::kDosbox, From::kNothing,
       0, ""},
      // The comment wins, anywhere in the file.
      {staging + "Staging (0.83.0).\n", "# oqlst: emulator dosbox-staging\n",
       Emulator::kDosboxStaging, From::kComment, 4, ""},
      {"[sdl]\n  #  OQLST:\temulator  DOSEMU2  \n", "", Emulator::kDosemu2,
       From::kComment, 2, ""},
      {staging + "Staging (0.84.0).\n", "#oqlst: emulator dosbox\n",
       Emulator::kDosbox, From::kComment, 4, ""},
  };
  for (const Case& c : cases) {
    // The mount line keeps the text from being refused as kNoDrive.
    const std::string text = c.head + "[autoexec]\nmount c /c\n" + c.tail;
    DriveTable table;
    DriveTableProblem problem = ParseDriveTable(text, "/h", "/u", &table);
    EXPECT_EQ(problem.kind, DriveTableProblem::kNone) << text;
    // Drives count from 0 for A, so 2 is drive C.
    ASSERT_NE(table.Root(2), nullptr) << text;
    EXPECT_EQ(table.emulator(), c.emulator) << text;
    EXPECT_EQ(table.emulator_source().from, c.from) << text;
    EXPECT_EQ(table.emulator_source().line, c.line) << text;
    EXPECT_EQ(table.emulator_source().version, c.version) << text;
  }
}

// DOSBox-X's long names and code page, from the settings it reads them
// from; a value it does not know is taken as it takes it, and noted.
TEST(DriveTableTest, ADosboxXConfigurationGivesItsLongNamesAndCodePage) {
  struct Case {
    std::string settings;
    bool long_names;
    int code_page;
    // Empty when the settings were taken as they stand; otherwise it says which value was not
    // known and what was used in its place.
    std::string note;
  };
  // lfn given as true, 1 or false decides by itself, whatever ver says. Taken as auto it depends
  // on ver: 7.10 gives long names and 6.22 does not. "autostart" counts as auto without a note,
  // "yes" with one. The code page is the second number of country, so 49,850 gives 850; 865 is not
  // known, so the page stays 437 and the note says why.
  const Case cases[] = {
      {"", false, 437, ""},
      {"[dos]\nlfn = true\n", true, 437, ""},
      {"[DOS]\nLFN=1\n[config]\ncountry = 49,850\n", true, 850, ""},
      {"[dos]\nlfn=false\nver=7.1\n", false, 437, ""},
      // "auto", as without the key: long names from DOS version 7 on.
      {"[dos]\nver = 7.10\n", true, 437, ""},
      {"[dos]\nlfn=autostart\nver=6.22\n", false, 437, ""},
      {"[dos]\nlfn=yes\nver=7\n", true, 437,
       "[dos] lfn=yes is no value DOSBox-X knows: it takes it as auto"},
      {"[config]\ncountry=45,865\n", false, 437,
       "[config] country=45,865 names a code page OQLST does not know: names "
       "are made in code page 437, as DOSBox-X makes them without one"},
      {"[config]\ncountry=7,866\n", false, 866, ""},
      // Keys of other sections, and of [autoexec], do not count.
      {"[sdl]\nlfn=true\n[autoexec]\nver=7.1\n", false, 437, ""},
  };
  for (const Case& c : cases) {
    // The first line makes this a DOSBox-X configuration. The settings come before [autoexec] and
    // bring their own section headers.
    const std::string text =
        "# This is the configuration file for DOSBox-X 2026.08.02.\n" +
        c.settings + "[autoexec]\nmount c /c\n";
    DriveTable table;
    ASSERT_EQ(ParseDriveTable(text, "/h", "/u", &table).kind,
              DriveTableProblem::kNone)
        << text;
    EXPECT_EQ(table.emulator(), DriveTable::Emulator::kDosboxX) << text;
    EXPECT_EQ(table.long_names(), c.long_names) << text;
    EXPECT_EQ(table.code_page(), c.code_page) << text;
    EXPECT_EQ(table.emulator_source().settings_note, c.note) << text;
  }
}

TEST(DriveTableTest, TheLineFormNamesDosboxStaging) {
  DriveTable table;
  ASSERT_EQ(
      ParseDriveTable("c: /c\nEmulator DOSBox-Staging\n", "/h", "/u", &table)
          .kind,
      DriveTableProblem::kNone);
  // The emulator line gives no version, so the result is the general kDosboxStaging and not
  // kDosboxStaging083.
  EXPECT_EQ(table.emulator(), DriveTable::Emulator::kDosboxStaging);
  EXPECT_EQ(table.emulator_source().from,
            DriveTable::EmulatorSource::kEmulatorLine);
  EXPECT_EQ(table.emulator_source().line, 2);
}

// The users the password database knows here.
bool TestUsers(std::string_view user, std::string* home) {
  // The home of bbs ends in a slash, so "~bbs/c" also checks that joining gives /srv/bbs/c, with
  // no doubled slash.
  if (user == "root") {
    *home = "/root";
  } else if (user == "bbs") {
    *home = "/srv/bbs/";
  } else {
    // With false the parser reports kUnknownUser for the line.
    return false;
  }
  return true;
}

TEST(DriveTableTest, TakesMountLinesAsDosboxTakesThem) {
  struct Case {
    const char* what;
    std::string text;
    std::string table;
  };
  // Options count wherever they stand, even after "#": "mount d ~bbs/ov # d -t overlay" makes an
  // overlay. An overlay belongs to a drive mapped earlier, and a later one replaces it, so /ov2
  // stays and /ov1 goes. Directories are compared without a trailing slash, so /c/ over /c is the
  // drive's own directory. A configuration passes over such an overlay; in the line form it is
  // kOverlayWithoutBase.
  const Case cases[] = {
      // DOSBox's MOUNT takes its second word as the directory and passes
      // over the rest.
      {"a comment after the directory",
       "[sdl]\n[autoexec]\nmount c /srv/c # the board\n"
       "mount d \"/srv/my d\" #comment -t dir\n",
       "C=/srv/c D=/srv/my d "},
      {"further words", "[autoexec]\nmount c /srv/c extra words\n",
       "C=/srv/c "},
      {"the same in the line form",
       "mount c /srv/c # the board\r\nmount d /srv/d /srv/x\r\n",
       "C=/srv/c D=/srv/d "},
      {"a byte-order mark before a header",
       "\xEF\xBB\xBF[sdl]\r\noutput=opengl\r\n[autoexec]\r\nmount c "
       "/srv/c\r\n",
       "C=/srv/c "},
      {"a byte-order mark before [autoexec]",
       "\xEF\xBB\xBF[autoexec]\nmount c /srv/c\n", "C=/srv/c "},
      {"a byte-order mark before a line",
       "\xEF\xBB\xBF"
       "C: /srv/c\n",
       "C=/srv/c "},
      {"~NAME from the password database",
       "mount c ~root/dir\nD: ~bbs\nmount e ~bbs/e/ -t dir\nF: ~/f\n",
       "C=/root/dir D=/srv/bbs E=/srv/bbs/e F=/users/sysop/f "},
      {"~NAME in a configuration", "[autoexec]\nmount c ~bbs/c\n",
       "C=/srv/bbs/c "},
      {"an overlay adds no drive",
       "[autoexec]\nmount c /srv/c\nmount -t overlay c /srv/ov\nc:\n",
       "C=/srv/c+/srv/ov *C"},
      {"an overlay's options anywhere, a relative one, the line form",
       "C: /srv/c\nmount d d\nmount C: ov -t overlay\n"
       "mount d ~bbs/ov # d -t overlay\n",
       "C=/srv/c+/srv/util/ov D=/srv/util/d+/srv/bbs/ov "},
      {"a second overlay takes the first one's place",
       "[autoexec]\nmount c /c\nmount c /ov1 -t overlay\n"
       "mount c /ov2 -t overlay\n",
       "C=/c+/ov2 "},
      {"an overlay without its drive, or of the drive's own directory, is "
       "passed over in a configuration",
       "[autoexec]\nmount -t overlay c /ov\nmount c /c\n"
       "mount c /c/ -t overlay\nimgmount d d.iso\nmount d /ov -t overlay\n",
       "C=/c D=image "},
      {"mount -u takes the overlay out with its drive",
       "[autoexec]\nmount c /a\nmount c /ov -t overlay\nmount -u c\n"
       "mount c /b\n",
       "C=/b "},
  };
  for (const Case& c : cases) {
    DriveTable table;
    DriveTableProblem problem =
        ParseDriveTable(c.text, "/srv/util", "/users/sysop", &table, TestUsers);
    // The line is printed because these texts have several lines, and the kind alone would not
    // tell which one was refused.
    EXPECT_EQ(problem.kind, DriveTableProblem::kNone)
        << c.what << ", line " << problem.line;
    EXPECT_EQ(Describe(table), c.table) << c.what;
  }
}

TEST(DriveTableTest, TildeNameIsTheHomeThePasswordDatabaseGives) {
  FakeRun fake;
  fake.file_system.AddUser("bbs", "/srv/bbs");
  DriveTable table;
  DriveTableProblem problem =
      ParseDriveTable("mount c ~bbs/c\nD: ~/d\n", "/home", fake.files, &table);
  EXPECT_EQ(problem.kind, DriveTableProblem::kNone);
  EXPECT_EQ(Describe(table), "C=/srv/bbs/c D=/users/sysop/d ");
  DriveTable unknown;
  // root is known to TestUsers but was not added to this fake, so the lookup fails.
  problem = ParseDriveTable("mount c ~root/c\n", "/home", fake.files, &unknown);
  EXPECT_EQ(problem.kind, DriveTableProblem::kUnknownUser);
  // The name is kept without its tilde.
  EXPECT_EQ(problem.user, "root");
}

TEST(DriveTableTest, TheInstalledExampleIsAGoodTable) {
  // Read from the source tree, so a change to the drives in the example has to be made in the
  // expected string too. Neither /h nor /u shows up there, as the example uses no relative or "~"
  // directories.
  const std::string text =
      ReadFile(std::string(OQLST_SOURCE_DIR) + "/docs/examples/MASTER.DRV");
  // Text that is empty would parse without a problem, as a table without drives, so the test stops
  // here if the file gave nothing.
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
      {"mount c \"/srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"C: \"/srv/c\n", DriveTableProblem::kNotAMapping, 1},
      {"C: /srv/c\"\n", DriveTableProblem::kNotAMapping, 1},
      {"mount -u c\n", DriveTableProblem::kNotAMapping, 1},
      {"C: \"\"\n", DriveTableProblem::kNotAMapping, 1},
      {"remount c /c\n", DriveTableProblem::kNotAMapping, 1},
      {std::string("C: /srv\0/c\n", 11), DriveTableProblem::kNotAMapping, 1},
      {"C: /a\r\nmount c /b\r\n", DriveTableProblem::kMappedAgain, 2},
      {"emulator dosemu2\nc: /c\nemulator dosbox\n",
       DriveTableProblem::kEmulatorAgain, 3},
      {"emulator dosemu\n", DriveTableProblem::kUnknownEmulator, 1},
      {"emulator\n", DriveTableProblem::kUnknownEmulator, 1},
      {"emulator dosbox dosemu2\n", DriveTableProblem::kUnknownEmulator, 1},
      {"codepage 1252\n", DriveTableProblem::kUnknownCodePage, 1},
      {"codepage\n", DriveTableProblem::kUnknownCodePage, 1},
      {"codepage 850 852\n", DriveTableProblem::kUnknownCodePage, 1},
      {"codepage 0850\n", DriveTableProblem::kUnknownCodePage, 1},
      {"codepage 850\nc: /c\ncodepage 850\n", DriveTableProblem::kCodePageAgain,
       3},
      {"emulator dosbox-x86\n", DriveTableProblem::kUnknownEmulator, 1},
      {"[autoexec]\nmount c /c\n# oqlst: emulator dosboxx\n",
       DriveTableProblem::kUnknownEmulator, 3},
      {"[autoexec]\nmount c /c\n#oqlst: emulator\n",
       DriveTableProblem::kUnknownEmulator, 3},
      {"# oqlst: emulator dosemu2\n[autoexec]\nmount c /c\n"
       "# OQLST: Emulator DOSBox\n",
       DriveTableProblem::kEmulatorAgain, 4},
      {"[autoexec]\n# oqlst: emulater dosemu2\nmount c /c\n",
       DriveTableProblem::kBadOqlstComment, 2},
      {"imgmount d /x.iso\n", DriveTableProblem::kNotAMapping, 1},
      {"[autoexec]\nmount c /a\nimgmount c /b.img\n",
       DriveTableProblem::kMappedAgain, 3},
      {"[autoexec]\nimgmount c /b.img\r\nmount C /a\r\n",
       DriveTableProblem::kMappedAgain, 3},
      {"[autoexec]\n@echo off\nBBS.EXE\n", DriveTableProblem::kNoDrive, 1},
      {"[sdl]\noutput=opengl\n", DriveTableProblem::kNoDrive, 0},
      {"# conf\n[sdl]\n[autoexec]\nimgmount c /b.img\n[AUTOEXEC]\n",
       DriveTableProblem::kNoDrive, 3},
      {"C: /c\n\xEF\xBB\xBF"
       "D: /d\n",
       DriveTableProblem::kNotAMapping, 2},
      {"mount c ~nobody/c\n", DriveTableProblem::kUnknownUser, 1},
      {"C: ~nobody\n", DriveTableProblem::kUnknownUser, 1},
      {"[autoexec]\nmount c /c\r\nmount d ~nobody/d -t dir\r\n",
       DriveTableProblem::kUnknownUser, 3},
      {"mount -t overlay c /ov\nC: /c\n",
       DriveTableProblem::kOverlayWithoutBase, 1},
      {"C: /c\nmount c /c -t overlay\n", DriveTableProblem::kOverlayWithoutBase,
       2},
      // DOSBox compares the type as written: "OVERLAY" is no overlay.
      {"[autoexec]\nmount c /a\nmount c /b -t OVERLAY\n",
       DriveTableProblem::kMappedAgain, 3},
  };
  for (const Case& c : cases) {
    DriveTable table;
    DriveTableProblem problem =
        ParseDriveTable(c.text, "/h", "/u", &table, TestUsers);
    EXPECT_EQ(problem.kind, c.kind) << c.text;
    EXPECT_EQ(problem.line, c.line) << c.text;
  }
}

// What ReadDriveTable shows, and whether it ended the run.
struct TableRead {
  bool ended = false;
  // Stays -1 when ReadDriveTable returned.
  int status = -1;
  std::vector<std::string> rows;
  std::vector<int> sleeps;
};

// Reads the table in a fresh run, after arrange has made the files and set the faults of one case.
TableRead ReadTable(const std::function<void(FakeFileSystem&)>& arrange) {
  FakeRun fake;
  // MASTER.DRV is looked for in this directory, which is why the cases make /home/MASTER.DRV.
  fake.run.home_directory = HomePath("/home");
  arrange(fake.file_system);
  TableRead read;
  try {
    // The table it returns is not looked at; the parsing tests above cover its content.
    ReadDriveTable(fake.files, fake.console, fake.run.home_directory);
  } catch (const RunEnd& end) {
    read.ended = true;
    read.status = end.exit_status;
  }
  // Reached on both ways out, since RunEnd is caught above. The console is finished before its
  // rows are read.
  fake.console.Finish();
  read.rows = fake.LogRows();
  read.sleeps = fake.console_device.sleeps();
  // Checked after each reading, so a file that was opened must be closed even when the run ends.
  EXPECT_EQ(fake.file_system.OpenHandleCount(), 0);
  return read;
}

TEST(DriveTableTest, ABadOrUnreadableTableEndsTheRunNamingWhy) {
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> arrange;
    // The first row, short and without the directory. Several problems share "is not a drive
    // mapping", so the detail is what tells an unknown emulator from an unknown user or code page.
    std::string message;
    std::string detail;
  };
  const Case cases[] = {
      {.what = "bad line",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "# drives\r\nC: /c\r\nBBS.EXE\r\n");
           },
       .message = "ERROR: MASTER.DRV line 3 is not a drive mapping",
       .detail = "  /home/MASTER.DRV line 3: not \"C: DIR\", \"mount c DIR\" "
                 "or \"C:\""},
      {.what = "letter twice",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "mount c /c\nmount C /d\n");
           },
       .message = "ERROR: MASTER.DRV line 2 maps drive C: again",
       .detail =
           "  /home/MASTER.DRV line 2: drive C: is mapped on an earlier line"},
      {.what = "a letter mounted twice in a configuration",
       .arrange =
           [](FakeFileSystem& fs) {
             // Directories and disk images share the letters, so imgmount on a mounted C is a
             // second mapping.
             fs.AddFile("/home/MASTER.DRV",
                        "[autoexec]\r\nmount c /c\r\nimgmount c c.img\r\n");
           },
       .message = "ERROR: MASTER.DRV line 3 maps drive C: again",
       .detail =
           "  /home/MASTER.DRV line 3: drive C: is mapped on an earlier line"},
      {.what = "emulator twice",
       .arrange =
           [](FakeFileSystem& fs) {
             // Naming the same emulator twice is refused too, not just naming two different ones.
             fs.AddFile("/home/MASTER.DRV",
                        "emulator dosemu2\nemulator DOSEMU2\n");
           },
       .message = "ERROR: MASTER.DRV line 2 names the emulator again",
       .detail = "  /home/MASTER.DRV line 2: the emulator is named on an "
                 "earlier line"},
      {.what = "an emulator not known",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "c: /c\nemulator wine\n");
           },
       .message = "ERROR: MASTER.DRV line 2 is not a drive mapping",
       .detail = "  /home/MASTER.DRV line 2: \"emulator\" takes dosbox, "
                 "dosbox-staging, dosbox-x or dosemu2"},
      {.what = "a code page dosemu2's rule does not know",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "c: /c\ncodepage 1252\n");
           },
       .message = "ERROR: MASTER.DRV line 2 is not a drive mapping",
       .detail = "  /home/MASTER.DRV line 2: \"codepage\" takes 437, 850, "
                 "852, 858 or 866"},
      {.what = "the code page twice",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "codepage 850\ncodepage 858\n");
           },
       .message = "ERROR: MASTER.DRV line 2 is not a drive mapping",
       .detail = "  /home/MASTER.DRV line 2: the code page is named on an "
                 "earlier line; \"codepage\" takes one of 437, 850, 852, 858 "
                 "or 866"},
      {.what = "a user not known",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "C: /c\nmount d ~nobody/d\n");
           },
       .message = "ERROR: MASTER.DRV line 2 is not a drive mapping",
       .detail = "  /home/MASTER.DRV line 2: no user \"nobody\" is known for "
                 "\"~nobody\""},
      {.what = "an overlay without its drive",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "mount c /ov -t overlay\n");
           },
       .message = "ERROR: MASTER.DRV line 1 is not a drive mapping",
       .detail = "  /home/MASTER.DRV line 1: \"-t overlay\" needs drive C: "
                 "mapped to another directory on an earlier line"},
      {.what = "a configuration without [autoexec]",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "[sdl]\nfullscreen=false\n");
           },
       .message = "ERROR: MASTER.DRV maps no drive",
       .detail = "  /home/MASTER.DRV: it is a DOSBox configuration without an "
                 "[autoexec] "
                 "section"},
      {.what = "a directory",
       .arrange =
           [](FakeFileSystem& fs) { fs.AddDirectory("/home/MASTER.DRV"); },
       .message = "ERROR: MASTER.DRV cannot be read",
       .detail = "  /home/MASTER.DRV: permission denied"},
      {.what = "not readable",
       .arrange =
           [](FakeFileSystem& fs) {
             // The file has to exist for the refusal to count: with no MASTER.DRV the run goes on,
             // as the last test shows.
             fs.AddFile("/home/MASTER.DRV", "C: /c\n");
             fs.FailCall(FileOp::kOpen, "/home/MASTER.DRV", 1, EACCES);
           },
       .message = "ERROR: MASTER.DRV cannot be read",
       .detail = "  /home/MASTER.DRV: permission denied"},
      {.what = "a read fault",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/MASTER.DRV", "C: /c\n");
             // Here the open succeeds and the read fails, so this case also checks that the handle
             // is closed after a fault.
             fs.FailCall(FileOp::kRead, "/home/MASTER.DRV", 1, EIO);
           },
       .message = "ERROR: MASTER.DRV cannot be read",
       .detail = "  /home/MASTER.DRV: read fault"},
      {.what = "a dangling link",
       .arrange =
           [](FakeFileSystem& fs) {
             // The link is there though its target is not. That is not taken for a missing table,
             // so the run ends.
             fs.AddSymbolicLink("/home/MASTER.DRV", "/srv/gone/MASTER.DRV");
           },
       .message = "ERROR: MASTER.DRV cannot be read",
       .detail = "  MASTER.DRV is a link to /srv/gone/MASTER.DRV, which cannot "
                 "be read: path not found"},
      // The link is named for what it names, the file that cannot be read.
      {.what = "a link to a configuration that may not be read",
       .arrange =
           [](FakeFileSystem& fs) {
             fs.AddFile("/home/sysop/.dosbox/dosbox-0.74-3.conf",
                        "[autoexec]\nmount c /c\n");
             fs.AddSymbolicLink("/home/MASTER.DRV",
                                "/home/sysop/.dosbox/dosbox-0.74-3.conf");
             // The fault is set on the link's path, the one that is opened, while the detail names
             // the target.
             fs.FailCall(FileOp::kOpen, "/home/MASTER.DRV", 1, EACCES);
           },
       .message = "ERROR: MASTER.DRV cannot be read",
       .detail = "  MASTER.DRV is a link to "
                 "/home/sysop/.dosbox/dosbox-0.74-3.conf, which cannot be "
                 "read: permission denied"},
      {.what = "too big",
       .arrange =
           [](FakeFileSystem& fs) {
             // 1 << 20 is 1048576, the most that is accepted, and this is one byte more. Filled
             // with "#" it would be one long comment, so its size is the reason it is refused.
             fs.AddFile("/home/MASTER.DRV", std::string((1 << 20) + 1, '#'));
           },
       .message = "ERROR: MASTER.DRV is too big",
       .detail = "  /home/MASTER.DRV: more than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    TableRead read = ReadTable(c.arrange);
    EXPECT_TRUE(read.ended) << c.what;
    EXPECT_EQ(read.status, kHandledFailureStatus) << c.what;
    // The whole log is compared, so a missing or an extra row fails as a wrong one does.
    EXPECT_EQ(read.rows, (std::vector<std::string>{c.message, c.detail}))
        << c.what;
    // Exactly one pause, the same length for each problem.
    EXPECT_EQ(read.sleeps, std::vector<int>{100}) << c.what;
  }
}

TEST(DriveTableTest, NoTableMeansNoDrivesAndTheRunGoesOn) {
  // Nothing is arranged, so /home has no MASTER.DRV. This must stay apart from a table that exists
  // but cannot be read, which ends the run: here there is no message and no pause.
  TableRead read = ReadTable([](FakeFileSystem&) {});
  EXPECT_FALSE(read.ended);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_TRUE(read.sleeps.empty());
}

}  // namespace
}  // namespace oqlst
