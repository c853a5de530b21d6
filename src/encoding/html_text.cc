#include "encoding/html_text.h"

#include <array>
#include <cstdint>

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

}  // namespace

void AppendCp437Html(std::string_view bytes, std::string* html) {
  static const std::array<bool, 256> plain = MakePlain();
  const std::array<HtmlGlyph, 256>& table = HtmlTable();
  const size_t size = bytes.size();
  size_t i = 0;
  while (i < size) {
    // A run of characters that stand for themselves goes in one move.
    size_t end = i;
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
