/*
 * Runs whole directory listings through the two DOSBox Staging naming rules and compares every
 * name given. A listing goes entry by entry through one ListingNamer, because a name can depend on
 * the entries before it. The first test holds both rules against the same listings, the second
 * follows the numbering up to four digits, and the last shows how the rules treat names in Wine's
 * form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/dosbox_staging_short_name.h"
#include "fileio/short_name_rule.h"
#include "support/listing_namer.h"

namespace oqlst {
namespace {

// The names a rule gives one directory listed in this order.
std::vector<std::string> Named(const ShortNameRule& rule,
                               const std::vector<std::string>& listing) {
  // One namer serves the whole listing: newuploads-08.txt becomes NEWUPL~2.TXT only because
  // newuploads-07.txt came earlier, so the order of the entries matters.
  ListingNamer namer(rule);
  std::vector<std::string> names;
  for (const std::string& entry : listing) names.push_back(namer.Next(entry));
  return names;
}

TEST(DosboxStagingShortNamesTest, NamesEachClassAsStagingDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> listing;
    std::vector<std::string> staging;  // 0.84 on
    std::vector<std::string> staging083;
  };
  // The expected names are bytes, and the part before the dot holds at most 8 of them. In code
  // page 437 ü is one byte, so MEN, ü, - and L fit before ~1; in UTF-8 it is two, and the L drops
  // out. Some literals are split in two because a hex escape would otherwise take in a following
  // digit or a letter from A to F.
  const Case cases[] = {
      {"code page 437 letters: converted, only ASCII letters in upper case",
       {"menü-liste-2024.txt", "résumé.doc", "Ärger.txt"},
       {"MEN\x81-L~1.TXT", "R\x82SUM\x82.DOC", "\x8ERGER.TXT"},
       {"MEN\xC3\xBC-~1.TXT", "R\xC3\xA9SUM\xC3\xA9.DOC", "\xC3\x84RGER.TXT"}},
      {"outside code page 437, or a picture of a control: no name, then "
       "numbered",
       {"日本語.txt", "Łódź.txt", "§1.txt", "☺.txt"},
       // "." and ".." sort between the empty name and "~1": each search
       // for the empty name's beginning meets the empty name first.
       {"", "~1", "~1", "~1"},
       {"\xE6\x97\xA5\xE6\x9C\xAC~1.TXT",
        "\xC5\x81\xC3\xB3"
        "D\xC5\xBA.TXT",
        "\xC2\xA7"
        "1.TXT",
        "\xE2\x98\xBA.TXT"}},
      {"a control character or DEL: no name",
       {"a\x01.txt", "b\x7F.txt"},
       {"", "~1"},
       {"A\x01.TXT", "B\x7F.TXT"}},
      {"bytes that are not UTF-8: one ? for each",
       {"bad\xff.txt", "cut\xC3.txt", "two\xE2\x82x.txt", "\x80x.txt"},
       {"BAD?.TXT", "CUT?.TXT", "TWO?X.TXT", "?X.TXT"},
       {"BAD\xFF.TXT", "CUT\xC3.TXT", "TWO\xE2\x82X.TXT", "\x80X.TXT"}},
      {"a real NAME~N file counts 0 among the names of its beginning",
       {"newupl~3.lst", "newuploadsC.lst", "newuploadsB.lst",
        "newuploadsA.txt"},
       {"NEWUPL~3.LST", "NEWUPL~1.LST", "NEWUPL~1.LST", "NEWUPL~1.TXT"},
       {"NEWUPL~3.LST", "NEWUPL~1.LST", "NEWUPL~2.LST", "NEWUPL~3.TXT"}},
      {"ASCII names as 0.74 names them",
       {"newuploads-07.txt", "a+b.txt", "Long Name.Txt", ".hidden.txt", "x.",
        "newuploads-08.txt"},
       {"NEWUPL~1.TXT", "A+B.TXT", "LONGNA~1.TXT", "HIDDEN~1.TXT", "X",
        "NEWUPL~2.TXT"},
       {"NEWUPL~1.TXT", "A+B.TXT", "LONGNA~1.TXT", "HIDDEN~1.TXT", "X",
        "NEWUPL~2.TXT"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Named(DosboxStagingShortNames(), c.listing), c.staging) << c.what;
    EXPECT_EQ(Named(DosboxStaging083ShortNames(), c.listing), c.staging083)
        << c.what;
  }
}

// Far more entries than one block of them holds, the plain names among
// them breaking no run of numbers (they sort before the "~" names).
TEST(DosboxStagingShortNamesTest, NumbersManyNamesOfOneBeginning) {
  std::vector<std::string> listing;
  // 7919 shares no factor with 100000, so the 1500 remainders all differ, and the listing holds no
  // name twice.
  for (int i = 1; i <= 1500; ++i) {
    listing.push_back("listing-" + std::to_string((i * 7919) % 100000) +
                      ".txt");
    if (i % 100 == 0) listing.push_back("list" + std::to_string(i) + ".txt");
  }
  const std::vector<std::string> names =
      Named(DosboxStagingShortNames(), listing);
  std::vector<std::string> numbered;
  // names runs parallel to listing, so the listing entry picks which names to keep; numbered[k]
  // then should carry the number k + 1.
  for (size_t i = 0; i < names.size(); ++i) {
    if (listing[i].starts_with("listing-")) numbered.push_back(names[i]);
  }
  ASSERT_EQ(numbered.size(), 1500u);
  // Each further digit takes one letter from the beginning, so that the part before the dot stays
  // at 8 characters: LISTIN~9, LISTI~10, LIST~100, LIS~1000.
  EXPECT_EQ(numbered[0], "LISTIN~1.TXT");
  EXPECT_EQ(numbered[8], "LISTIN~9.TXT");
  EXPECT_EQ(numbered[9], "LISTI~10.TXT");
  EXPECT_EQ(numbered[99], "LIST~100.TXT");
  EXPECT_EQ(numbered[999], "LIS~1000.TXT");
  EXPECT_EQ(numbered[1499], "LIS~1500.TXT");
  // Entries 0 to 99 are the first hundred long names, so list100.txt, added right after them,
  // stands at index 100.
  EXPECT_EQ(names[100], "LIST100.TXT");
}

TEST(DosboxStagingShortNamesTest, NeitherVersionTakesWineNames) {
  EXPECT_TRUE(DosboxStagingShortNames().SecondName("verylongname.txt").empty());
  EXPECT_TRUE(
      DosboxStaging083ShortNames().SecondName("verylongname.txt").empty());
  // The plain DOSBox rule does give a second name here, which shows that the empty results above
  // come from the Staging rules and not from the name chosen.
  EXPECT_FALSE(DosboxShortNames().SecondName("verylongname.txt").empty());
  // A name of Wine's form beside the entry it hashes is given as it stands.
  const std::string wine = WineHashName("newuploads-07.txt");
  EXPECT_EQ(Named(DosboxStaging083ShortNames(), {"newuploads-07.txt", wine}),
            (std::vector<std::string>{"NEWUPL~1.TXT", wine}));
  EXPECT_NE(Named(DosboxShortNames(), {"newuploads-07.txt", wine})[1], wine);
}

}  // namespace
}  // namespace oqlst
