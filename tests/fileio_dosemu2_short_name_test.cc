#include <gtest/gtest.h>

#include <string>

#include "fileio/dosemu2_short_name.h"

namespace oqlst {
namespace {

// Worked out from dosemu2's name mangling for each name: its checksum of
// the name's bytes (signed chars, in code page 437), modulo 43 * 43, in
// the 43 characters of its table. The short names are in code page 437
// bytes.
TEST(Dosemu2ShortNameTest, GivesTheNameDosemu2Shows) {
  struct Case {
    const char* linux_name;
    std::string dos_name;  // "" when shown under its own name
  };
  const Case cases[] = {
      // 8.3 names, in either case, keep their name.
      {"readme.txt", ""},
      {"README.TXT", ""},
      {"NEWUP.LST", ""},
      {"a", ""},
      {"x~1.lst", ""},
      {"{brace}.$$$", ""},
      {".", ""},
      {"..", ""},
      // One dot at the end of an 8.3 name is dropped.
      {"readme.", "README"},
      // A lower-case extension of up to 3 leaves it out of the checksum;
      // an upper-case or longer one does not.
      {"newuploads-07.txt", "NEWUP~Q1.TXT"},
      {"NEWUPLOADS-07.TXT", "NEWUP~KE.TXT"},
      {"Long Name.Txt", "LONGN~WK.TXT"},
      {"newuploads.list", "NEWUP~X4.LIS"},
      {"ab.cdef", "AB~BQ.CDE"},
      // Characters DOS does not allow count in the checksum only.
      {"file list.txt", "FILEL~ME.TXT"},
      {"x+y.lst", "XY~AS.LST"},
      // Dots: the last one starts the extension, the others are left out.
      {"a.b.c", "AB~A7.C"},
      {"..foo", "~13.FOO"},
      {".profile", "PROFI~M#.___"},
      {"longername.", "LONGE~P@"},
      {"abcdefghi", "ABCDE~ON"},
      // Code page 437 bytes are signed chars in the checksum (a negative
      // one here) and upper-cased where the code page has the capital.
      {"men\xC3\xBC-liste.txt", "MEN\x9A-~6P.TXT"},
      {"MEN\xC3\x9C-LISTE.TXT", "MEN\x9A-~WJ.TXT"},
      {"\xCF\x83-long-name.txt", "\xE4-LON~SD.TXT"},  // σ-long-name.txt
      // An 8.3 name with letters of the page is upper-cased through it:
      // résumé.doc.
      {"r\xC3\xA9sum\xC3\xA9.doc", "R\x90SUM\x90.DOC"},
      // A letter whose capital the page lacks takes the capital's stand-in
      // (ó, à, ê are O, A, E); one with neither is "?" (û).
      {"\xC3\xB3\xC3\xA0\xC3\xAA.txt", "OAE.TXT"},
      {"\xC3\xBB.txt", "?.TXT"},
      // A character beyond U+FFFF is "_".
      {"\xF0\x9F\x98\x80smile.txt", "_SMILE.TXT"},
      // A character the page lacks takes the code of one like it, else
      // "?", which DOS does not allow in a name: Ærøskøbing.txt, Łódź.zip.
      {"\xC3\x86r\xC3\xB8sk\xC3\xB8"
       "bing.txt",
       "\x92R\xE8SK~_C.TXT"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA.zip",
       "OD~Q3.ZIP"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "~1M.TXT"},  // 日本.txt
      // The picture of a control code is that code, which DOS does not
      // allow either: qcm7♪1n.pp.
      {"qcm7\xE2\x99\xAA"
       "1n.pp",
       "QCM71~5G.PP"},
      // A name that is not UTF-8 is an empty one: "~00".
      {"bad\xFF.txt", "~00"},
      {"cut\xC3", "~00"},
      {"\xC0\xAF.txt", "~00"},  // an overlong "/"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dosemu2ShortName(c.linux_name), c.dos_name) << c.linux_name;
  }
}

// The same names under the other pages dosemu2 runs with, as dosemu2's own
// functions gave them: Łódź.zip, Ærøskøbing.txt, résumé.doc, Москва.txt
// and ß.txt.
TEST(Dosemu2ShortNameTest, EachCodePageHasItsOwnNames) {
  constexpr size_t kNames = 5;
  const char* const names[kNames] = {
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA.zip",
      "\xC3\x86r\xC3\xB8sk\xC3\xB8"
      "bing.txt",
      "r\xC3\xA9sum\xC3\xA9.doc",
      "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt",
      "\xC3\x9F.txt",
  };
  struct Case {
    int code_page;
    std::string dos_names[kNames];
  };
  const Case cases[] = {
      {437,
       {"OD~Q3.ZIP", "\x92R\xE8SK~_C.TXT", "R\x90SUM\x90.DOC", "~VW.TXT",
        "\xE1.TXT"}},
      {850,
       {"\xE0"
        "D~Q3.ZIP",
        "\x92R\x9DSK~-I.TXT", "R\x90SUM\x90.DOC", "~VW.TXT", "\xE1.TXT"}},
      {852,
       {"\x9D\xE0"
        "D\x8D.ZIP",
        "RSKBI~X#.TXT", "R\x90SUM\x90.DOC", "~VW.TXT", "\xE1.TXT"}},
      {858,
       {"\xE0"
        "D~Q3.ZIP",
        "\x92R\x9DSK~-I.TXT", "R\x90SUM\x90.DOC", "~VW.TXT", "\xE1.TXT"}},
      {866,
       {"D~0$.ZIP", "RSKBI~X#.TXT", "RSUM~J@.DOC",
        "\x8C\x8E\x91\x8A\x82\x80.TXT", "S.TXT"}},
      // A page dosemu2's rule does not know is 437.
      {1252,
       {"OD~Q3.ZIP", "\x92R\xE8SK~_C.TXT", "R\x90SUM\x90.DOC", "~VW.TXT",
        "\xE1.TXT"}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < std::size(names); ++i) {
      EXPECT_EQ(Dosemu2ShortName(names[i], c.code_page), c.dos_names[i])
          << names[i] << " on " << c.code_page;
    }
  }
}

}  // namespace
}  // namespace oqlst
