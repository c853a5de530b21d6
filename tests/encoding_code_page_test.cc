#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/code_page.h"

namespace oqlst {
namespace {

const CodePage* const kPages[] = {&CodePage437(), &CodePage850(),
                                  &CodePage852(), &CodePage858(),
                                  &CodePage866()};

// The system's own conversion of `code` from the page `number` to UTF-8,
// from the C library's tables; empty when it has none.
std::string SystemGlyph(int number, uint8_t code) {
  iconv_t converter =
      iconv_open("UTF-8", ("IBM" + std::to_string(number)).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string();
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* in_at = in;
  char* out_at = out;
  size_t in_left = 1;
  size_t out_left = sizeof(out);
  size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1)) return std::string();
  return std::string(out, sizeof(out) - out_left);
}

TEST(CodePageTest, KnownCodesOfEachPage) {
  struct Case {
    int page;
    int code;
    char32_t point;
    std::string_view glyph;
  } cases[] = {
      {437, 0x80, 0x00C7, "Ç"}, {437, 0x9E, 0x20A7, "₧"},
      {437, 0xE1, 0x00DF, "ß"}, {437, 0xFF, 0x00A0, "\u00A0"},
      {437, 0x01, 0x263A, "☺"}, {437, 0x41, 'A', "A"},
      {850, 0x9B, 0x00F8, "ø"}, {850, 0x9E, 0x00D7, "×"},
      {850, 0xB5, 0x00C1, "Á"}, {850, 0xD5, 0x0131, "ı"},
      {850, 0xF4, 0x00B6, "¶"}, {852, 0x85, 0x016F, "ů"},
      {852, 0x9C, 0x0165, "ť"}, {852, 0xA5, 0x0105, "ą"},
      {852, 0xE6, 0x0160, "Š"}, {852, 0xF5, 0x00A7, "§"},
      {858, 0x9B, 0x00F8, "ø"}, {858, 0xD5, 0x20AC, "€"},
      {866, 0x80, 0x0410, "А"}, {866, 0xAF, 0x043F, "п"},
      {866, 0xE0, 0x0440, "р"}, {866, 0xF0, 0x0401, "Ё"},
      {866, 0xFC, 0x2116, "№"}, {866, 0x0F, 0x263C, "☼"},
  };
  for (const Case& c : cases) {
    const CodePage* page = FindCodePage(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    const uint8_t code = static_cast<uint8_t>(c.code);
    EXPECT_EQ(page->CodePoint(code), c.point) << c.page << " " << c.code;
    EXPECT_EQ(page->Glyph(code), c.glyph) << c.page << " " << c.code;
    EXPECT_EQ(page->Code(c.glyph), c.code) << c.page << " " << c.glyph;
    EXPECT_EQ(page->CodeOfCodePoint(c.point), c.code) << c.page;
  }
  EXPECT_EQ(FindCodePage(1252), nullptr);
  // Code page 437's table is the screen's.
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(CodePage437().Glyph(static_cast<uint8_t>(code)),
              Cp437Glyph(static_cast<uint8_t>(code)));
  }
}

// Each code's character comes back to that code, but for the two blanks
// and the pictures whose character the page has at 128-255 too.
TEST(CodePageTest, EveryCodeComesBackFromItsCharacter) {
  struct GivesWay {
    int page;
    int code;
    int to;
  } gives_way[] = {
      {437, 0x00, ' '},  {850, 0x00, ' '},  {852, 0x00, ' '},
      {858, 0x00, ' '},  {866, 0x00, ' '},  {850, 0x14, 0xF4},
      {850, 0x15, 0xF5}, {852, 0x15, 0xF5}, {858, 0x14, 0xF4},
      {858, 0x15, 0xF5},
  };
  for (const CodePage* page : kPages) {
    for (int code = 0; code < 256; ++code) {
      int expected = code;
      for (const GivesWay& g : gives_way) {
        if (g.page == page->number() && g.code == code) expected = g.to;
      }
      EXPECT_EQ(page->Code(page->Glyph(static_cast<uint8_t>(code))), expected)
          << page->number() << " " << code;
    }
  }
}

// The high half of every page is what the C library's tables of the page
// give (their source and ours are Unicode's mapping tables).
TEST(CodePageTest, HighHalfIsTheSystemsConversion) {
  for (const CodePage* page : kPages) {
    for (int code = 128; code < 256; ++code) {
      const uint8_t byte = static_cast<uint8_t>(code);
      EXPECT_EQ(page->Glyph(byte), SystemGlyph(page->number(), byte))
          << page->number() << " " << code;
    }
  }
}

TEST(CodePageTest, TakesOnlyOneWholeCharacter) {
  const CodePage& page = CodePage858();
  struct Case {
    std::string_view text;
    int code;
    size_t length;  // Utf8Length's
  } cases[] = {
      {"", -1, 0},
      {"a", 'a', 1},
      {"ab", -1, 1},            // two characters
      {"€x", -1, 3},            // a character and more
      {"\xE2\x82", -1, 0},      // cut short
      {"\xE2\x28\xAC", -1, 0},  // no continuation byte
      {"\x82", -1, 0},          // a continuation byte first
      {"\xC1\x81", -1, 2},      // "A" written overlong
      {"\xE0\x81\x81", -1, 3},  // "A" written overlong in three bytes
      {"😀", -1, 4},             // beyond U+FFFF
      {"\xF8\x80\x80\x80", -1, 4},
      {"Ω", -1, 2},  // U+03A9, which code page 858 lacks
      {"\xC3\xA9", 0x82, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page.Code(c.text), c.code) << c.text;
    EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
  }
  EXPECT_EQ(CodePage437().Code("Ω"), 0xEA);
  EXPECT_EQ(CodePage850().Code("€"), -1);
}

}  // namespace
}  // namespace oqlst
