// MASTER.INI's grammar and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/list_template.h"
#include "config/settings.h"
#include "support/host_fixture.h"

namespace oqlst {
namespace {

// The keys MASTER.INI takes, as its detail lines name them.
const std::string kKeysTaken =
    "skip, headings, totals, header, footer, conference-heading-template, "
    "area-heading-template, area-footer-template, conference-footer-template, "
    "new-files, new-files-name, web-page";

// The skips as "LINE:LISTING ...".
std::string Describe(const Settings& settings) {
  std::string text;
  for (const AreaSkip& skip : settings.skips) {
    if (!text.empty()) text += ' ';
    text += std::to_string(skip.line) + ":" + skip.listing;
  }
  return text;
}

// Each row expects a parse without a problem. The line numbers in the result count physical lines:
// LF, CR and CR LF each end one line, and lines that set nothing still advance the count.
TEST(SettingsTest, ReadsEachLineFormAndPassesOverComments) {
  struct Case {
    const char* what;
    std::string text;
    std::string skips;
  };
  const Case cases[] = {
      {"nothing", "", ""},
      {"CR LF, blanks and tabs around key and value",
       "skip = C:\\PCB\\CD.LST\r\n  \tSKIP\t=GAMES.LST  \r\n",
       "1:C:\\PCB\\CD.LST 2:GAMES.LST"},
      {"LF and CR line ends, a key in mixed case", "Skip=A.LST\nskip=B\rskip=C",
       "1:A.LST 2:B 3:C"},
      {"a byte-order mark is passed over", "\xEF\xBB\xBFskip = A.LST\n",
       "1:A.LST"},
      {"Ctrl-Z ends the text", "skip = A.LST\r\n\x1agarbage\r\n", "1:A.LST"},
      {"comments and empty lines count as lines",
       "# areas on the CD\r\n\r\n  # indented\r\nskip = A.LST\r\n", "4:A.LST"},
      {"a # after the start of a line is part of the value",
       "skip = C:\\#NEW\\A#1.LST\n", "1:C:\\#NEW\\A#1.LST"},
      {"a value with an = and blanks inside", "skip = A = B.LST\n",
       "1:A = B.LST"},
  };
  // Settings is made anew for each row, since skips left from an earlier row would show up in
  // Describe. The checks are EXPECT, so one bad row does not hide the rows after it.
  for (const Case& c : cases) {
    Settings settings;
    const SettingsProblem problem = ParseSettings(c.text, &settings);
    EXPECT_EQ(problem.kind, SettingsProblem::kNone) << c.what;
    EXPECT_EQ(Describe(settings), c.skips) << c.what;
  }
}

// The message names only the line, while the detail adds the reason and the keys. A key it does
// not know is quoted as the text spells it, so "Colour" keeps its capital.
TEST(SettingsTest, ABadLineIsNamedWithItsKeyAndTheKeysTaken) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
    std::string detail;
  };
  // In the last row "#x" starts its line and is passed over, but "x # y = z" does not start with
  // #, so it is split at the = and the whole of "x # y" becomes the key. In the row "skip =  " the
  // blanks after the = are dropped, which leaves no value.
  const Case cases[] = {
      {"no =", "skip = A.LST\nGAMES.LST\n",
       "ERROR: MASTER.INI line 2 is not a setting",
       " line 2: not \"KEY = VALUE\"; MASTER.INI takes " + kKeysTaken},
      {"no key", "= A.LST\n", "ERROR: MASTER.INI line 1 is not a setting",
       " line 1: not \"KEY = VALUE\"; MASTER.INI takes " + kKeysTaken},
      {"a key it does not take", "\r\nColour = blue\r\n",
       "ERROR: MASTER.INI line 2 is not a setting",
       " line 2: \"Colour\" is no key of MASTER.INI, which takes " +
           kKeysTaken},
      {"a skip without a value", "skip =  \n",
       "ERROR: MASTER.INI line 1 is not a setting",
       " line 1: \"skip\" needs a listing's name as its area record stores "
       "it; MASTER.INI takes " +
           kKeysTaken},
      {"a comment after a value is no comment: a # key is no key",
       "skip = A.LST\n#x\nx # y = z\n",
       "ERROR: MASTER.INI line 3 is not a setting",
       " line 3: \"x # y\" is no key of MASTER.INI, which takes " + kKeysTaken},
  };
  // Only "some problem" is asked of the kind, so the exact texts below are what tell one fault
  // from another.
  for (const Case& c : cases) {
    Settings settings;
    const SettingsProblem problem = ParseSettings(c.text, &settings);
    EXPECT_NE(problem.kind, SettingsProblem::kNone) << c.what;
    EXPECT_EQ(SettingsMessage(problem), c.message) << c.what;
    EXPECT_EQ(SettingsDetail(problem), c.detail) << c.what;
  }
}

// SkipLineOf gives the line of the matching skip, or 0 when none matches; since lines count from
// 1, 0 cannot be mistaken for a line.
TEST(SettingsTest, ASkipMatchesTheStoredNameCaseBlindWithoutItsEndBlanks) {
  Settings settings;
  ASSERT_EQ(
      ParseSettings("skip = c:\\pcb\\cd.lst\nskip = GAMES.LST\n", &settings)
          .kind,
      SettingsProblem::kNone);
  EXPECT_EQ(SkipLineOf(settings, "C:\\PCB\\CD.LST"), 1);
  // The length has to be passed because a string built from the bare literal would stop at the
  // first NUL. It is 13 characters of name, 3 blanks and 3 NULs, 19 in all, so blanks and NULs are
  // both dropped from the end.
  EXPECT_EQ(SkipLineOf(settings, std::string("C:\\PCB\\CD.LST   \0\0\0", 19)),
            1);
  // Blanks in front of the stored name are passed over as well, not just those behind it.
  EXPECT_EQ(SkipLineOf(settings, "  GAMES.LST  "), 2);
  // The whole name has to match: one character too few here and one too many in the next check
  // both give 0, so a skip does not work as a prefix.
  EXPECT_EQ(SkipLineOf(settings, "C:\\PCB\\CD.LS"), 0);
  EXPECT_EQ(SkipLineOf(settings, "GAMES.LST2"), 0);
  EXPECT_EQ(SkipLineOf(settings, ""), 0);
}

TEST(SettingsTest, ReadsTheKeysOfTheLists) {
  Settings settings;
  // Settings that have not been parsed into count as having no list setting; the check at the end
  // of the parse below is only meaningful with this starting point.
  EXPECT_FALSE(settings.AnyListSetting());
  ASSERT_EQ(ParseSettings("skip = A.LST\n"
                          "Headings = YES\n"
                          "totals = no\n"
                          "header = art/top.ans\n"
                          "footer = BOTTOM.ANS\n"
                          "conference-heading-template = conf.tpl\n"
                          "area-heading-template = area.tpl\n"
                          "area-footer-template = afoot.tpl\n"
                          "conference-footer-template = cfoot.tpl\n"
                          "new-files = 3650\n"
                          "new-files-name = recent_1\n",
                          &settings)
                .kind,
            SettingsProblem::kNone);
  EXPECT_TRUE(settings.headings);
  EXPECT_FALSE(settings.totals);
  // The parse keeps the file's name as written, with its case and directory, and the line it stood
  // on, so that a later fault in the file can be reported against that line.
  EXPECT_EQ(settings.header.name, "art/top.ans");
  EXPECT_EQ(settings.header.line, 4);
  EXPECT_EQ(settings.footer.name, "BOTTOM.ANS");
  EXPECT_EQ(settings.conference_heading.file.line, 6);
  EXPECT_EQ(settings.area_heading.file.name, "area.tpl");
  EXPECT_EQ(settings.area_footer.file.name, "afoot.tpl");
  EXPECT_EQ(settings.conference_footer.file.line, 9);
  // 3650 is the highest number of days taken; the test of bad values refuses 3651.
  EXPECT_EQ(settings.new_files_days, 3650);
  // The name is stored in capitals however it was written. "recent_1" has 8 characters, the
  // longest length allowed.
  EXPECT_EQ(settings.new_files_name, "RECENT_1");
  EXPECT_TRUE(settings.AnyListSetting());
  // One entry is kept for each setting line in the order of the text, the skip included, so 11
  // lines give 11 entries. ASSERT guards the indexing below.
  ASSERT_EQ(settings.read.size(), 11u);
  // Entry 1 comes from "Headings = YES": its key is turned to lower case, but its value stays as
  // written.
  EXPECT_EQ(settings.read[1].key, "headings");
  EXPECT_EQ(settings.read[1].value, "YES");
  EXPECT_EQ(settings.read[1].line, 2);

  // Only a skip, or every switch off, is no list setting.
  for (const char* text : {"skip = A.LST\n", "headings = no\ntotals = no\n"}) {
    // A second Settings is needed here because the first one already has list settings, which
    // would make the check fail.
    Settings off;
    ASSERT_EQ(ParseSettings(text, &off).kind, SettingsProblem::kNone);
    EXPECT_FALSE(off.AnyListSetting()) << text;
  }
}

// The page's path is taken as written, outside the home too; it changes
// no list.
TEST(SettingsTest, ReadsTheWebPagesPath) {
  for (const char* path : {"/var/www/bbs/files.html", "www/Files List.html"}) {
    Settings settings;
    ASSERT_EQ(ParseSettings("# the board's site\n\nweb-page =  " +
                                std::string(path) + "  \n",
                            &settings)
                  .kind,
              SettingsProblem::kNone);
    EXPECT_EQ(settings.web_page, path);
    EXPECT_EQ(settings.web_page_line, 3);
    EXPECT_FALSE(settings.AnyListSetting());
  }
}

// The detail quotes the value as written and then says what the key takes, so each row fixes both
// the refusal and the wording a user sees.
TEST(SettingsTest, ABadValueIsNamedWithWhatItsKeyTakes) {
  const std::string file_taken =
      "a regular file of at most 1048576 bytes, its path relative to the home";
  struct Case {
    std::string text;
    std::string detail;
  };
  // The days are tried just outside both ends of 1 to 3650, and "7 days" and "-7" show that a
  // number with anything around it is refused. "master" is refused although the reserved name is
  // in capitals, so that comparison ignores case. "NEW.LST" is short enough at 7 characters and
  // fails for its dot. An empty value gets a "needs" text instead of "takes". A key set twice is
  // recognised across different case and blamed on the second line, with the first line named;
  // skip alone is shown repeating without a fault.
  const Case cases[] = {
      {"headings = maybe",
       " line 1: headings = \"maybe\"; headings takes yes or no"},
      {"totals = 1", " line 1: totals = \"1\"; totals takes yes or no"},
      {"new-files = 0",
       " line 1: new-files = \"0\"; new-files takes a number of days from 1 "
       "to 3650"},
      {"new-files = 3651",
       " line 1: new-files = \"3651\"; new-files takes a number of days from "
       "1 to 3650"},
      {"new-files = 7 days",
       " line 1: new-files = \"7 days\"; new-files takes a number of days "
       "from 1 to 3650"},
      {"new-files = -7",
       " line 1: new-files = \"-7\"; new-files takes a number of days from 1 "
       "to 3650"},
      {"new-files-name = master",
       " line 1: new-files-name = \"master\"; new-files-name takes a name of "
       "1 to 8 of A-Z, 0-9, _ and -, not starting with -, not MASTER"},
      {"new-files-name = TOOLONGNAME",
       " line 1: new-files-name = \"TOOLONGNAME\"; new-files-name takes a "
       "name of 1 to 8 of A-Z, 0-9, _ and -, not starting with -, not MASTER"},
      {"new-files-name = -x",
       " line 1: new-files-name = \"-x\"; new-files-name takes a name of 1 "
       "to 8 of A-Z, 0-9, _ and -, not starting with -, not MASTER"},
      {"new-files-name = NEW.LST",
       " line 1: new-files-name = \"NEW.LST\"; new-files-name takes a name "
       "of 1 to 8 of A-Z, 0-9, _ and -, not starting with -, not MASTER"},
      {"header = /etc/motd",
       " line 1: header = \"/etc/motd\"; header takes " + file_taken},
      {"headings =",
       " line 1: \"headings\" needs yes or no; MASTER.INI takes " + kKeysTaken},
      {"web-page = /var/www/",
       " line 1: web-page = \"/var/www/\"; web-page takes the path of the "
       "page to write, absolute or relative to the home, not ending in /"},
      {"web-page = a.html\nWEB-PAGE = b.html",
       " line 2: \"WEB-PAGE\" is set on line 1 already; MASTER.INI takes " +
           kKeysTaken},
      {"totals = yes\nTOTALS = no",
       " line 2: \"TOTALS\" is set on line 1 already; MASTER.INI takes " +
           kKeysTaken},
  };
  for (const Case& c : cases) {
    Settings settings;
    const SettingsProblem problem = ParseSettings(c.text, &settings);
    EXPECT_NE(problem.kind, SettingsProblem::kNone) << c.text;
    EXPECT_EQ(SettingsDetail(problem), c.detail) << c.text;
  }
}

// The files the keys name, read from the home as a run reads them.
TEST(SettingsTest, TheFilesTheKeysNameAreReadAndChecked) {
  // This starts with "; " because it is appended to the fault found in the template, which comes
  // first in the detail.
  const std::string area_taken =
      "; area-heading-template takes a regular file of at most 1048576 "
      "bytes, its path relative to the home that may use {conference}, "
      "{area}, {listing}, {date} and {{ for {";
  struct Case {
    const char* what;
    std::string text;
    std::string detail;  // empty: read
  };
  const Case cases[] = {
      {"every file read",
       "header = art/top.ans\nfooter = end.ans\n"
       "area-heading-template = area.tpl\n",
       ""},
      {"a missing file", "footer = gone.ans",
       " line 1: footer = \"gone.ans\": no such file; footer takes a regular "
       "file of at most 1048576 bytes, its path relative to the home"},
      {"a directory", "header = art",
       " line 1: header = \"art\": no regular file; header takes a regular "
       "file of at most 1048576 bytes, its path relative to the home"},
      {"a FIFO, not opened", "header = pipe",
       " line 1: header = \"pipe\": no regular file; header takes a regular "
       "file of at most 1048576 bytes, its path relative to the home"},
      {"over 1 MiB", "header = big.ans",
       " line 1: header = \"big.ans\": more than 1048576 bytes; header takes "
       "a regular file of at most 1048576 bytes, its path relative to the "
       "home"},
      {"a template with a placeholder it does not take, the first line told",
       "footer = gone.ans\narea-heading-template = files.tpl\n"
       "header = pipe\n",
       " line 1: footer = \"gone.ans\": no such file; footer takes a regular "
       "file of at most 1048576 bytes, its path relative to the home"},
      {"a template's fault", "area-heading-template = files.tpl\n",
       " line 1: area-heading-template = \"files.tpl\": {files} on line 2 is "
       "no placeholder it takes" +
           area_taken},
  };
  // Each row gets the same set of files, so the settings text alone decides the outcome.
  for (const Case& c : cases) {
    FakeRun run;
    run.file_system.AddFile("/home/art/top.ans", "\xDB\xDB BBS \xDB\xDB\r\n");
    run.file_system.AddFile("/home/end.ans", "bye\r\n");
    run.file_system.AddFile("/home/area.tpl", " {area} ({listing})\r\n");
    run.file_system.AddFile("/home/files.tpl", "{area}\r\n{files}\r\n");
    // 1 << 20 is 1048576, the largest size taken, so this file is one byte over the limit.
    run.file_system.AddFile("/home/big.ans", std::string((1 << 20) + 1, 'x'));
    // Opening a real FIFO to read can wait until something writes to it, which is why its kind
    // matters before any open.
    run.file_system.AddSpecialFile("/home/pipe", FakeFileKind::kFifo);
    Settings settings;
    ASSERT_EQ(ParseSettings(c.text, &settings).kind, SettingsProblem::kNone)
        << c.what;
    const SettingsProblem problem = ReadSettingFiles(run.files, &settings);
    // The bytes checked in this branch belong to the one row that expects success. Another such
    // row would have to set the same header, footer and area heading, or the checks would have to
    // move into the table.
    if (c.detail.empty()) {
      EXPECT_EQ(problem.kind, SettingsProblem::kNone) << c.what;
      EXPECT_EQ(settings.header.bytes, "\xDB\xDB BBS \xDB\xDB\r\n");
      EXPECT_EQ(settings.footer.bytes, "bye\r\n");
      // " {area} ({listing})\r\n" splits into a blank, the area, " (", the listing and ")\r\n":
      // three texts and two placeholders.
      EXPECT_EQ(settings.area_heading.parsed.parts.size(), 5u);
    } else {
      // The message is built from the problem's own line, so it only proves that the two agree;
      // the detail below fixes the number itself.
      EXPECT_EQ(SettingsMessage(problem), "ERROR: MASTER.INI line " +
                                              std::to_string(problem.line) +
                                              " is not a setting")
          << c.what;
      EXPECT_EQ(SettingsDetail(problem), c.detail) << c.what;
    }
  }
}

// A template as parts: text in brackets, placeholders by name.
std::string Parts(const ListTemplate& parsed) {
  // The order must follow the values of the placeholder enumeration, since the cast below uses
  // them as an index. A new placeholder needs a name here, or the index runs past the end of the
  // array.
  static const char* const kNames[] = {"conference", "area",  "listing",
                                       "date",       "files", "bytes"};
  std::string text;
  // Each text part gets its own brackets, so text split into two parts would show as "[a][b]" and
  // fail against "[ab]".
  for (const TemplatePart& part : parsed.parts) {
    text += part.placeholder
                ? std::string("<") + kNames[static_cast<int>(part.which)] + ">"
                : "[" + part.bytes + "]";
  }
  return text;
}

TEST(ListTemplateTest, PlaceholdersArtAndFaults) {
  struct Case {
    std::string bytes;
    Placeholders allowed;
    std::string parts;  // or the fault
  };
  const Case cases[] = {
      {"\xC9\xCD {Conference} {date} \xCD\xBB\r\n{area}{listing}{files}"
       "{bytes}",
       kAreaFooterPlaceholders,
       "[\xC9\xCD ]<conference>[ ]<date>[ \xCD\xBB\r\n]<area><listing>"
       "<files><bytes>"},
      {"{{area}} {{ }", kAreaHeadingPlaceholders, "[{area}} { }]"},
      {"", kAreaHeadingPlaceholders, ""},
      {"{size}", kAreaFooterPlaceholders,
       "{size} on line 1 is no placeholder it takes"},
      {"{conference}\r\n\r\n{bytes}", kConferenceHeadingPlaceholders,
       "{bytes} on line 3 is no placeholder it takes"},
      {"line\r{area}", kConferenceFooterPlaceholders,
       "{area} on line 2 is no placeholder it takes"},
      {"x {area\r\n}", kAreaHeadingPlaceholders,
       "the { at byte 3 on line 1 has no }"},
  };
  for (const Case& c : cases) {
    ListTemplate parsed;
    const std::string fault = ParseListTemplate(c.bytes, c.allowed, &parsed);
    // ParseListTemplate returns an empty string when it finds no fault, so one column can hold
    // either outcome, and an unexpected fault is printed in place of the parts.
    EXPECT_EQ(fault.empty() ? Parts(parsed) : fault, c.parts) << c.bytes;
  }
  // The names come out in braces, joined by commas, which is the form the "takes" texts quote.
  // {area} and {listing} are absent because a conference footer does not allow them.
  EXPECT_EQ(PlaceholderNames(kConferenceFooterPlaceholders),
            "{conference}, {date}, {files}, {bytes}");
}

}  // namespace
}  // namespace oqlst
