// MASTER.INI's grammar and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"

namespace oqlst {
namespace {

// The skips as "LINE:LISTING ...".
std::string Describe(const Settings& settings) {
  std::string text;
  for (const AreaSkip& skip : settings.skips) {
    if (!text.empty()) text += ' ';
    text += std::to_string(skip.line) + ":" + skip.listing;
  }
  return text;
}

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
  for (const Case& c : cases) {
    Settings settings;
    const SettingsProblem problem = ParseSettings(c.text, &settings);
    EXPECT_EQ(problem.kind, SettingsProblem::kNone) << c.what;
    EXPECT_EQ(Describe(settings), c.skips) << c.what;
  }
}

TEST(SettingsTest, ABadLineIsNamedWithItsKeyAndTheKeysTaken) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
    std::string detail;
  };
  const Case cases[] = {
      {"no =", "skip = A.LST\nGAMES.LST\n",
       "ERROR: MASTER.INI line 2 is not a setting",
       " line 2: not \"KEY = VALUE\"; MASTER.INI takes skip"},
      {"no key", "= A.LST\n", "ERROR: MASTER.INI line 1 is not a setting",
       " line 1: not \"KEY = VALUE\"; MASTER.INI takes skip"},
      {"a key it does not take", "\r\nColour = blue\r\n",
       "ERROR: MASTER.INI line 2 is not a setting",
       " line 2: \"Colour\" is no key of MASTER.INI, which takes skip"},
      {"a skip without a value", "skip =  \n",
       "ERROR: MASTER.INI line 1 is not a setting",
       " line 1: \"skip\" needs a listing's name as its area record stores "
       "it; MASTER.INI takes skip"},
      {"a comment after a value is no comment: a # key is no key",
       "skip = A.LST\n#x\nx # y = z\n",
       "ERROR: MASTER.INI line 3 is not a setting",
       " line 3: \"x # y\" is no key of MASTER.INI, which takes skip"},
  };
  for (const Case& c : cases) {
    Settings settings;
    const SettingsProblem problem = ParseSettings(c.text, &settings);
    EXPECT_NE(problem.kind, SettingsProblem::kNone) << c.what;
    EXPECT_EQ(SettingsMessage(problem), c.message) << c.what;
    EXPECT_EQ(SettingsDetail(problem), c.detail) << c.what;
  }
}

TEST(SettingsTest, ASkipMatchesTheStoredNameCaseBlindWithoutItsEndBlanks) {
  Settings settings;
  ASSERT_EQ(
      ParseSettings("skip = c:\\pcb\\cd.lst\nskip = GAMES.LST\n", &settings)
          .kind,
      SettingsProblem::kNone);
  EXPECT_EQ(SkipLineOf(settings, "C:\\PCB\\CD.LST"), 1);
  EXPECT_EQ(SkipLineOf(settings, std::string("C:\\PCB\\CD.LST   \0\0\0", 19)),
            1);
  EXPECT_EQ(SkipLineOf(settings, "  GAMES.LST  "), 2);
  EXPECT_EQ(SkipLineOf(settings, "C:\\PCB\\CD.LS"), 0);
  EXPECT_EQ(SkipLineOf(settings, "GAMES.LST2"), 0);
  EXPECT_EQ(SkipLineOf(settings, ""), 0);
}

}  // namespace
}  // namespace oqlst
