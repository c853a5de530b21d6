#include "encoding/html_text.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoding/code_page.h"

namespace oqlst {
namespace {

// The markup of one code: at most 6 bytes ("&quot;"), `size` of them.
struct HtmlGlyph {
  char bytes[7];
  uint8_t size;
};

constexpr std::string_view Reference(uint8_t code) {
  switch (code) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return {};
  }
}

// The codes that stand for themselves in the markup: the printable ASCII
// characters but the five that are escaped.
std::array<bool, 256> MakePlain() {
  std::array<bool, 256> plain{};
  for (size_t code = 0x20; code < 0x7F; ++code) {
    plain[code] = Reference(static_cast<uint8_t>(code)).empty();
  }
  return plain;
}

std::array<HtmlGlyph, 256> MakeTable() {
  std::array<HtmlGlyph, 256> table{};
  for (size_t code = 0; code < 256; ++code) {
    HtmlGlyph& entry = table[code];
    std::string_view text = Reference(static_cast<uint8_t>(code));
    if (text.empty()) {
      const Utf8Glyph& glyph = kCp437Utf8[code];
      text = std::string_view(glyph.bytes, glyph.size);
    }
    for (char c : text) entry.bytes[entry.size++] = c;
  }
  return table;
}

const std::array<HtmlGlyph, 256>& HtmlTable() {
  static const std::array<HtmlGlyph, 256> table = MakeTable();
  return table;
}

// How many of the bytes at the start of `bytes` (`size` of them) stand for
// themselves, counted sixteen at a time where the processor compares
// sixteen bytes at once; the rest is the caller's to count one by one.
size_t PlainPrefix(const char* bytes, size_t size) {
  size_t count = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i top = _mm_set1_epi8(0x7F);
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i quot = _mm_set1_epi8('"');
  const __m128i apos = _mm_set1_epi8('\'');
  for (; count + 16 <= size; count += 16) {
    const __m128i chunk =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + count));
    // A signed compare: 0x80-0xFF are negative, so only 0x20-0x7F are
    // above 0x1F; 0x7F is taken with the five that are escaped.
    const __m128i printable = _mm_cmpgt_epi8(chunk, below);
    __m128i escaped = _mm_cmpeq_epi8(chunk, top);
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(chunk, amp));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(chunk, lt));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(chunk, gt));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(chunk, quot));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(chunk, apos));
    if (_mm_movemask_epi8(_mm_andnot_si128(escaped, printable)) != 0xFFFF) {
      break;
    }
  }
#else
  (void)bytes;
  (void)size;
#endif
  return count;
}

}  // namespace

void AppendCp437Html(std::string_view bytes, std::string* html) {
  static const std::array<bool, 256> plain = MakePlain();
  const std::array<HtmlGlyph, 256>& table = HtmlTable();
  const size_t size = bytes.size();
  size_t i = 0;
  while (i < size) {
    // A run of characters that stand for themselves goes in one move.
    size_t end = i;
    end += PlainPrefix(bytes.data() + end, size - end);
    while (end < size && plain[static_cast<uint8_t>(bytes[end])]) ++end;
    if (end > i) html->append(bytes.data() + i, end - i);
    if (end == size) break;
    const HtmlGlyph& glyph = table[static_cast<uint8_t>(bytes[end])];
    html->append(glyph.bytes, glyph.size);
    i = end + 1;
  }
}

void AppendEscapedHtml(std::string_view text, std::string* html) {
  for (char c : text) {
    const std::string_view reference = Reference(static_cast<uint8_t>(c));
    if (reference.empty()) {
      *html += c;
    } else {
      *html += reference;
    }
  }
}

}  // namespace oqlst
