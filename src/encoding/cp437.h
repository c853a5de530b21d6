#ifndef OQLST_ENCODING_CP437_H_
#define OQLST_ENCODING_CP437_H_

#include <cstdint>
#include <string_view>

namespace oqlst {

// The UTF-8 text of the glyph that code page 437 draws for `code`: one
// character for every code, 0 as a blank. The controls 7, 8, 10 and 13
// have their glyphs here too, although the screen never draws them.
std::string_view Cp437Glyph(uint8_t code);

}  // namespace oqlst

#endif  // OQLST_ENCODING_CP437_H_
