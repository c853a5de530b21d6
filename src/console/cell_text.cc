#include "console/cell_text.h"

#include <cstdint>
#include <cstring>

#include "console/byte_blocks.h"
#include "encoding/code_page.h"

namespace oqlst {

namespace {

// The one byte of the glyph of `code` when it is printable ASCII or code
// 0, drawn as a blank.
inline uint8_t PlainByte(uint8_t code) {
  return static_cast<uint8_t>(code | (code == 0 ? ' ' : 0));
}

// 1 when `byte`, a PlainByte, is no printable ASCII: its code's glyph is
// not that byte.
inline uint8_t NotPlain(uint8_t byte) {
  return static_cast<uint8_t>(static_cast<uint8_t>(byte - 0x20) >= 0x5F);
}

}  // namespace

size_t CellText(const uint8_t* codes, size_t count, char* text) {
  // Codes of printable ASCII and code 0 alone are a byte a glyph: one
  // pass over them, made into vector code, tells and writes them. The
  // flags are bytes so that the pass works on bytes throughout.
  bool others;
  if (count >= kByteBlock) {
    BlockFlags flags;
    ForEachByteBlock(count, [&](size_t offset) {
      // The block in locals, which the text cannot overlap as far as the
      // compiler knows: the block needs no check that it does not.
      uint8_t block[kByteBlock];
      char plain[kByteBlock];
      std::memcpy(block, codes + offset, kByteBlock);
      for (size_t i = 0; i < kByteBlock; ++i) {
        const uint8_t byte = PlainByte(block[i]);
        plain[i] = static_cast<char>(byte);
        flags.lane[i] |= NotPlain(byte);
      }
      std::memcpy(text + offset, plain, kByteBlock);
    });
    others = flags.Any();
  } else {
    uint8_t flag = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t byte = PlainByte(codes[i]);
      text[i] = static_cast<char>(byte);
      flag |= NotPlain(byte);
    }
    others = flag != 0;
  }
  if (!others) return count;
  // Each glyph's entry is copied whole, four bytes in one move, and the
  // text moves on by its size: what lies past the glyph is written over by
  // the next one.
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) {
    const Utf8Glyph& glyph = kCp437Utf8[codes[i]];
    std::memcpy(text + size, &glyph, sizeof(glyph));
    size += glyph.size;
  }
  return size;
}

}  // namespace oqlst
