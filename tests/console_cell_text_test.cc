#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_text.h"
#include "encoding/code_page.h"

namespace oqlst {
namespace {

// The glyphs of `codes`, one code at a time.
std::string GlyphsOf(const std::vector<uint8_t>& codes) {
  std::string text;
  for (uint8_t code : codes) text += Cp437Glyph(code);
  return text;
}

// Runs shorter than a block of sixteen, of whole blocks and of blocks and
// a part, with one code of another kind at every place in turn: the
// result is each code's glyph, and nothing is written past the room.
TEST(CellTextTest, EachCodeIsItsGlyphWhereverItStands) {
  // Code 0 (a blank), the last plain codes on either side, the first
  // codes past them, and glyphs of two and three bytes.
  const uint8_t others[] = {0x00, 0x20, 0x7E, 0x1F, 0x7F, 0x84, 0xDB, 0x01};
  for (size_t count : {1u, 7u, 15u, 16u, 17u, 31u, 32u, 47u, 79u, 80u}) {
    for (uint8_t other : others) {
      for (size_t at = 0; at < count; ++at) {
        SCOPED_TRACE(testing::Message()
                     << count << " codes, " << int{other} << " at " << at);
        std::vector<uint8_t> codes(count, 'a');
        codes[at] = other;
        std::string text(CellTextRoom(count) + 8, '#');
        const size_t size = CellText(codes.data(), count, text.data());
        ASSERT_EQ(text.substr(0, size), GlyphsOf(codes));
        ASSERT_EQ(text.substr(CellTextRoom(count)), std::string(8, '#'));
      }
    }
  }
}

// A row of glyphs of three bytes each fills the room; no codes is no text.
TEST(CellTextTest, RoomIsEnoughForTheWidestGlyphs) {
  for (size_t count : {0u, 5u, 16u, 80u}) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> codes(count, 0xDB);
    std::string text(CellTextRoom(count) + 8, '#');
    const size_t size = CellText(codes.data(), count, text.data());
    EXPECT_EQ(text.substr(0, size), GlyphsOf(codes));
    EXPECT_EQ(size, 3 * count);
    EXPECT_EQ(text.substr(CellTextRoom(count)), std::string(8, '#'));
  }
}

}  // namespace
}  // namespace oqlst
