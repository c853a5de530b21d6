#ifndef OQLST_ENCODING_CODE_PAGE_H_
#define OQLST_ENCODING_CODE_PAGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace oqlst {

// The UTF-8 bytes of one character: `size` (1 to 3) of `bytes`, the rest 0.
// Four bytes in all, so that an entry can be copied in one move.
struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};
static_assert(sizeof(Utf8Glyph) == 4);

// A code of a page and the Unicode character it stands for.
struct CodeOfPoint {
  char16_t point;
  uint8_t code;
};

// One DOS code page, both ways: the character of each of its 256 codes, and
// the code of a character. Codes 0-127 are the same on every page: ASCII,
// with the pictures the display shows for the controls 1-31 and 127 and a
// blank for 0; codes 128-255 are the page's own, as Unicode's mapping table
// of the page gives them. Every character is in the Basic Multilingual
// Plane. No two codes of a page share one but the blanks 0 and 32 and, on
// 850, 852 and 858, the pictures of 20 and 21 ("¶", "§"), which the page
// has at 0xF4 and 0xF5 too.
class CodePage {
 public:
  constexpr CodePage(int number, const std::array<Utf8Glyph, 256>* glyphs,
                     const std::array<char16_t, 256>* points,
                     const CodeOfPoint* by_point, size_t by_point_size)
      : number_(number),
        glyphs_(glyphs),
        points_(points),
        by_point_(by_point),
        by_point_size_(by_point_size) {}

  // The page's number, 437 for code page 437.
  int number() const { return number_; }

  // The UTF-8 text of the character of `code`.
  std::string_view Glyph(uint8_t code) const {
    const Utf8Glyph& glyph = (*glyphs_)[code];
    return std::string_view(glyph.bytes, glyph.size);
  }
  // The Unicode code point of the character of `code`.
  char32_t CodePoint(uint8_t code) const { return (*points_)[code]; }

  // The code whose character `character` is, which must be one whole
  // UTF-8 character and nothing else: an ASCII byte is its own code, any
  // other character the code whose glyph it is (a picture 1-31 or 127, but
  // a code 128-255 where the page has the same character there). -1 for a
  // character the page lacks and for text that is not one
  // well-formed character (an overlong form too).
  int Code(std::string_view character) const;
  // The code of the Unicode character `point`, as Code finds it; -1 when
  // the page lacks it.
  int CodeOfCodePoint(char32_t point) const;
  // `text` in the page's codes, each character as Code finds it, into
  // *codes; false, *codes then partly made, for text that is not
  // well-formed UTF-8 or holds a character the page lacks.
  bool Codes(std::string_view text, std::string* codes) const;

 private:
  int number_;
  const std::array<Utf8Glyph, 256>* glyphs_;
  const std::array<char16_t, 256>* points_;
  // The codes of the characters that are no ASCII, sorted by character.
  const CodeOfPoint* by_point_;
  size_t by_point_size_;
};

// The pages known here: 437 (the display's own, and the host's names'
// under DOSBox and dosemu2), 850, 852, 858 and 866.
const CodePage& CodePage437();
const CodePage& CodePage850();
const CodePage& CodePage852();
const CodePage& CodePage858();
const CodePage& CodePage866();
// The page of that number; null for one not known here.
const CodePage* FindCodePage(int number);

// How many bytes the UTF-8 character at the start of `text` takes, as its
// lead byte tells (1 for ASCII, 2 from 0xC0, 3 from 0xE0, 4 from 0xF0), when
// that many bytes are there and each after the first is a continuation
// byte; 0 when not, and for a lead byte 0x80-0xBF or empty text.
size_t Utf8Length(std::string_view text);

// The character at the start of `text` into *point, and how many bytes it
// takes; 0 for bytes that are no well-formed UTF-8 character (Utf8Length's
// 0, an overlong form, a surrogate, beyond U+10FFFF).
size_t DecodeUtf8(std::string_view text, char32_t* point);

// Code page 437's glyphs by code, as the screen draws them: every code is
// one character, 0 a blank; the controls 7, 8, 10 and 13 have their
// pictures too, although the screen never draws them.
extern const std::array<Utf8Glyph, 256> kCp437Utf8;

// The UTF-8 text of the glyph that code page 437 draws for `code`.
inline std::string_view Cp437Glyph(uint8_t code) {
  const Utf8Glyph& glyph = kCp437Utf8[code];
  return std::string_view(glyph.bytes, glyph.size);
}

}  // namespace oqlst

#endif  // OQLST_ENCODING_CODE_PAGE_H_
