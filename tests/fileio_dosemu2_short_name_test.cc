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
      {"r\xC3\xA9sum\xC3\xA9.doc", ""},  // résumé.doc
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
      // A character beyond U+FFFF is "_".
      {"\xF0\x9F\x98\x80smile.txt", "_SMILE.TXT"},
      // No DOS name is known for a character code page 437 lacks, or for
      // a name that is not UTF-8.
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", ""},
      {"bad\xFF.txt", ""},
      {"cut\xC3", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dosemu2ShortName(c.linux_name), c.dos_name) << c.linux_name;
  }
}

}  // namespace
}  // namespace oqlst
