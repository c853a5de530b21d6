#ifndef OQLST_CONSOLE_CELL_TEXT_H_
#define OQLST_CONSOLE_CELL_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace oqlst {

// The room CellText needs for `count` codes: at most three bytes of UTF-8
// a glyph, and one more byte that it may write past the text.
constexpr size_t CellTextRoom(size_t count) { return 3 * count + 1; }

// Writes the glyphs of the `count` cell codes from `codes` to `text`, each
// as its code page 437 glyph in UTF-8 (code 0 as a blank), and returns the
// text's size. `text` has room for CellTextRoom(count) bytes; what lies
// past the size is not part of the text.
size_t CellText(const uint8_t* codes, size_t count, char* text);

}  // namespace oqlst

#endif  // OQLST_CONSOLE_CELL_TEXT_H_
