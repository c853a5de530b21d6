#ifndef OQLST_ENCODING_CP437_H_
#define OQLST_ENCODING_CP437_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace oqlst {

// The UTF-8 bytes of one glyph: `size` (1 to 3) of `bytes`, the rest 0.
// Four bytes in all, so that an entry can be copied in one move.
struct Cp437Utf8 {
  char bytes[3];
  uint8_t size;
};
static_assert(sizeof(Cp437Utf8) == 4);

// The glyph of every code, by code, as Cp437Glyph gives it.
extern const std::array<Cp437Utf8, 256> kCp437Utf8;

// The UTF-8 text of the glyph that code page 437 draws for `code`: one
// character for every code, 0 as a blank. The controls 7, 8, 10 and 13
// have their glyphs here too, although the screen never draws them.
inline std::string_view Cp437Glyph(uint8_t code) {
  const Cp437Utf8& glyph = kCp437Utf8[code];
  return std::string_view(glyph.bytes, glyph.size);
}

}  // namespace oqlst

#endif  // OQLST_ENCODING_CP437_H_
