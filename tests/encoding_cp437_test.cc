#include <gtest/gtest.h>

#include <set>
#include <string>

#include "encoding/code_page.h"

namespace oqlst {
namespace {

// Decodes `text` as exactly one UTF-8 character; -1 when it is anything
// else (empty, malformed, overlong or more than one character).
long DecodeOne(std::string_view text) {
  if (text.empty()) return -1;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t size;
  long point;
  if (byte(0) < 0x80) {
    size = 1;
    point = byte(0);
  } else if ((byte(0) & 0xE0) == 0xC0) {
    size = 2;
    point = byte(0) & 0x1F;
  } else if ((byte(0) & 0xF0) == 0xE0) {
    size = 3;
    point = byte(0) & 0x0F;
  } else {
    return -1;
  }
  if (text.size() != size) return -1;
  for (size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return -1;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  if ((size == 2 && point < 0x80) || (size == 3 && point < 0x800)) return -1;
  return point;
}

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    int code;
    const char* glyph;
  } cases[] = {
      {0, " "},   {1, "☺"},        {7, "•"},   {8, "◘"},   {10, "◙"},
      {13, "♪"},  {27, "←"},       {31, "▼"},  {32, " "},  {65, "A"},
      {126, "~"}, {127, "⌂"},      {128, "Ç"}, {155, "¢"}, {158, "₧"},
      {159, "ƒ"}, {176, "░"},      {179, "│"}, {201, "╔"}, {219, "█"},
      {224, "α"}, {225, "ß"},      {230, "µ"}, {249, "∙"}, {250, "·"},
      {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(c.code)), c.glyph)
        << "code " << c.code;
  }
}

// Every code draws as one printable character, and no two codes share one
// except the two blanks 0 and 32; so no glyph can act as a terminal control.
TEST(Cp437Test, EveryCodeIsOneDistinctPrintableCharacter) {
  std::set<long> seen;
  for (int code = 0; code < 256; ++code) {
    long point = DecodeOne(Cp437Glyph(static_cast<uint8_t>(code)));
    ASSERT_NE(point, -1) << "code " << code;
    EXPECT_FALSE(point < 0x20 || (point >= 0x7F && point < 0xA0))
        << "code " << code << " is the control U+" << std::hex << point;
    if (code == 0) {
      EXPECT_EQ(point, ' ');
      continue;
    }
    EXPECT_TRUE(seen.insert(point).second)
        << "code " << code << " repeats U+" << std::hex << point;
  }
}

}  // namespace
}  // namespace oqlst
