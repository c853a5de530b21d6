/*
 * Works out the UTF-8 bytes of all 256 code page 437 glyphs while the program is compiled, so that
 * finding a glyph later is a plain table lookup. The code points stand in code order, and a code
 * is nothing but its place in that list: a line added, lost or moved gives every code it shifts a
 * wrong glyph. EncodeAll passes each code point through Encode, and the result becomes kCp437Utf8,
 * the array that Cp437Glyph reads.
 */
#include "encoding/cp437.h"

#include <array>

namespace oqlst {

namespace {

// The Unicode code point of each glyph.
constexpr char16_t kCodePoints[256] = {
    // 0-31: blank and the pictures the display shows for the controls.
    u' ',
    u'☺',
    u'☻',
    u'♥',
    u'♦',
    u'♣',
    u'♠',
    u'•',  //
    u'◘',
    u'○',
    u'◙',
    u'♂',
    u'♀',
    u'♪',
    u'♫',
    u'☼',  //
    u'►',
    u'◄',
    u'↕',
    u'‼',
    u'¶',
    u'§',
    u'▬',
    u'↨',  //
    u'↑',
    u'↓',
    u'→',
    u'←',
    u'∟',
    u'↔',
    u'▲',
    u'▼',  //
    // 32-127: ASCII, with the house for 127.
    u' ',
    u'!',
    u'"',
    u'#',
    u'$',
    u'%',
    u'&',
    u'\'',  //
    u'(',
    u')',
    u'*',
    u'+',
    u',',
    u'-',
    u'.',
    u'/',  //
    u'0',
    u'1',
    u'2',
    u'3',
    u'4',
    u'5',
    u'6',
    u'7',  //
    u'8',
    u'9',
    u':',
    u';',
    u'<',
    u'=',
    u'>',
    u'?',  //
    u'@',
    u'A',
    u'B',
    u'C',
    u'D',
    u'E',
    u'F',
    u'G',  //
    u'H',
    u'I',
    u'J',
    u'K',
    u'L',
    u'M',
    u'N',
    u'O',  //
    u'P',
    u'Q',
    u'R',
    u'S',
    u'T',
    u'U',
    u'V',
    u'W',  //
    u'X',
    u'Y',
    u'Z',
    u'[',
    u'\\',
    u']',
    u'^',
    u'_',  //
    u'`',
    u'a',
    u'b',
    u'c',
    u'd',
    u'e',
    u'f',
    u'g',  //
    u'h',
    u'i',
    u'j',
    u'k',
    u'l',
    u'm',
    u'n',
    u'o',  //
    u'p',
    u'q',
    u'r',
    u's',
    u't',
    u'u',
    u'v',
    u'w',  //
    u'x',
    u'y',
    u'z',
    u'{',
    u'|',
    u'}',
    u'~',
    u'⌂',  //
    // 128-255: accented letters, box drawing, Greek and mathematics.
    u'Ç',
    u'ü',
    u'é',
    u'â',
    u'ä',
    u'à',
    u'å',
    u'ç',  //
    u'ê',
    u'ë',
    u'è',
    u'ï',
    u'î',
    u'ì',
    u'Ä',
    u'Å',  //
    u'É',
    u'æ',
    u'Æ',
    u'ô',
    u'ö',
    u'ò',
    u'û',
    u'ù',  //
    u'ÿ',
    u'Ö',
    u'Ü',
    u'¢',
    u'£',
    u'¥',
    u'₧',
    u'ƒ',  //
    u'á',
    u'í',
    u'ó',
    u'ú',
    u'ñ',
    u'Ñ',
    u'ª',
    u'º',  //
    u'¿',
    u'⌐',
    u'¬',
    u'½',
    u'¼',
    u'¡',
    u'«',
    u'»',  //
    u'░',
    u'▒',
    u'▓',
    u'│',
    u'┤',
    u'╡',
    u'╢',
    u'╖',  //
    u'╕',
    u'╣',
    u'║',
    u'╗',
    u'╝',
    u'╜',
    u'╛',
    u'┐',  //
    u'└',
    u'┴',
    u'┬',
    u'├',
    u'─',
    u'┼',
    u'╞',
    u'╟',  //
    u'╚',
    u'╔',
    u'╩',
    u'╦',
    u'╠',
    u'═',
    u'╬',
    u'╧',  //
    u'╨',
    u'╤',
    u'╥',
    u'╙',
    u'╘',
    u'╒',
    u'╓',
    u'╫',  //
    u'╪',
    u'┘',
    u'┌',
    u'█',
    u'▄',
    u'▌',
    u'▐',
    u'▀',  //
    u'α',
    u'ß',
    u'Γ',
    u'π',
    u'Σ',
    u'σ',
    u'µ',
    u'τ',  //
    u'Φ',
    u'Θ',
    u'Ω',
    u'δ',
    u'∞',
    u'φ',
    u'ε',
    u'∩',  //
    u'≡',
    u'±',
    u'≥',
    u'≤',
    u'⌠',
    u'⌡',
    u'÷',
    u'≈',  //
    u'°',
    u'∙',
    u'·',
    u'√',
    u'ⁿ',
    u'²',
    u'■',
    u'\u00A0',
};

// Picks the shortest UTF-8 form by the size of the code point. A char16_t value never needs a
// fourth byte, so room for three is enough. For example é, U+00E9, gives 0xC0 | 3 and 0x80 | 0x29,
// the bytes C3 A9; ☺, U+263A, takes the last branch and gives E2 98 BA.
constexpr Cp437Utf8 Encode(char16_t point) {
  // The braces zero the bytes that a shorter glyph leaves unused; a constant may not hold
  // uninitialised ones.
  Cp437Utf8 glyph{};
  if (point < 0x80) {
    glyph.bytes[0] = static_cast<char>(point);
    glyph.size = 1;
  } else if (point < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (point >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
    glyph.size = 2;
  } else {
    glyph.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
    glyph.size = 3;
  }
  return glyph;
}

constexpr std::array<Cp437Utf8, 256> EncodeAll() {
  std::array<Cp437Utf8, 256> glyphs{};
  for (size_t code = 0; code < 256; ++code)
    glyphs[code] = Encode(kCodePoints[code]);
  return glyphs;
}

}  // namespace

// constinit makes the build fail if the table ever needs work at start-up, so the constructors of
// other static objects may read it whatever order they run in.
constinit const std::array<Cp437Utf8, 256> kCp437Utf8 = EncodeAll();

}  // namespace oqlst
