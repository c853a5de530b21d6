/*
 * Checks two text helpers against tables of cases: a comparison that folds only ASCII letters and
 * a trim that drops only spaces at the end.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "fileio/ascii_text.h"

namespace oqlst {
namespace {

TEST(AsciiTextTest, ComparesAsciiLettersOfEitherCaseAsOne) {
  using namespace std::string_view_literals;
  struct Case {
    // Views carry their length, so "a\0b"sv has 3 bytes; a comparison that stopped at the NUL
    // would take "a\0b" and "a\0c" for equal.
    std::string_view a;
    std::string_view b;
    bool equal;
  } cases[] = {
      {.a = "MOUNT", .b = "mount", .equal = true},
      {.a = "ImgMount", .b = "iMGmOUNT", .equal = true},
      {.a = "", .b = "", .equal = true},
      {.a = "mount", .b = "mounts", .equal = false},
      // Only A-Z and a-z fold: '@' and '`' sit next to them, and code
      // page 437's letters are bytes above 127.
      {.a = "@", .b = "`", .equal = false},
      {.a = "[", .b = "{", .equal = false},
      {.a = "\x80", .b = "\x87", .equal = false},
      {.a = "\x8e", .b = "\x84", .equal = false},
      {.a = "a\0b"sv, .b = "A\0B"sv, .equal = true},
      {.a = "a\0b"sv, .b = "a\0c"sv, .equal = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    // Asked in the other order too, since the answer must not depend on which text comes first.
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " " << c.a;
  }
}

TEST(AsciiTextTest, DropsOnlyTheBlanksAtTheEnd) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {.text = "CONF   ", .trimmed = "CONF"},
      {.text = "  CONF", .trimmed = "  CONF"},
      {.text = "MY CONF ", .trimmed = "MY CONF"},
      {.text = "   ", .trimmed = ""},
      {.text = "", .trimmed = ""},
      // Tabs, CRs and NULs are no blanks here.
      {.text = "CONF\t", .trimmed = "CONF\t"},
      {.text = "CONF \r", .trimmed = "CONF \r"},
      {.text = std::string_view("CONF \0", 6),
       .trimmed = std::string_view("CONF \0", 6)},
  };
  for (const Case& c : cases) {
    // Six bytes of "CONF \0" end in the NUL, so the blank before it is not at the end and stays.
    EXPECT_EQ(WithoutTrailingBlanks(c.text), c.trimmed) << c.text;
  }
}

}  // namespace
}  // namespace oqlst
