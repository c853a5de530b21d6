#include "console/cell_text.h"

#include <cstdint>
#include <cstring>

#include "encoding/cp437.h"

namespace oqlst {

size_t CellText(const uint8_t* codes, size_t count, char* text) {
  // Codes of printable ASCII and code 0 alone are a byte a glyph: one
  // pass over them, made into vector code, tells and writes them. The
  // flag is a byte so that the pass works on bytes throughout.
  uint8_t others = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t code = codes[i];
    const uint8_t byte = static_cast<uint8_t>(code | (code == 0 ? ' ' : 0));
    text[i] = static_cast<char>(byte);
    others |= static_cast<uint8_t>(static_cast<uint8_t>(byte - 0x20) >= 0x5F);
  }
  if (others == 0) return count;
  // Each glyph's entry is copied whole, four bytes in one move, and the
  // text moves on by its size: what lies past the glyph is written over by
  // the next one.
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) {
    const Cp437Utf8& glyph = kCp437Utf8[codes[i]];
    std::memcpy(text + size, &glyph, sizeof(glyph));
    size += glyph.size;
  }
  return size;
}

}  // namespace oqlst
