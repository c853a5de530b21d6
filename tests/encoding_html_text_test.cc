#include <gtest/gtest.h>

#include <string>

#include "encoding/html_text.h"

namespace oqlst {
namespace {

std::string Html(std::string_view bytes) {
  std::string html;
  AppendCp437Html(bytes, &html);
  return html;
}

// Each byte is the character the screen draws, markup's five characters
// their references.
TEST(HtmlTextTest, Cp437BytesAreTheScreensCharactersEscaped) {
  struct Case {
    std::string bytes;
    const char* html;
  } cases[] = {
      {"PKZ204G.EXE", "PKZ204G.EXE"},
      {"<a href='x'>&\"</a>",
       "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;"},
      {std::string("\0", 1), " "},
      {"\x1B", "\u2190"},  // ESC
      {"\t", "\u25CB"},    // TAB
      {"\x01\x02\x03", "\u263A\u263B\u2665"},
      {"\x7F", "\u2302"},
      {"\x1A", "\u2192"},  // Ctrl-Z
      {"\xC9\xCD\xBB\xBA\xC8\xBC", "\u2554\u2550\u2557\u2551\u255A\u255D"},
      {"\xB0\xB1\xB2\xDB\xDC\xDF", "\u2591\u2592\u2593\u2588\u2584\u2580"},
      {"\x82\x8A\x81\x94\xA4", "\u00E9\u00E8\u00FC\u00F6\u00F1"},
      {"\xFF", "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Html(c.bytes), c.html) << c.bytes;
  }
}

// Text is taken eight bytes at a time where it can: every code, at every
// place of a longer text, is still its own character.
TEST(HtmlTextTest, EveryCodeAtEveryPlaceOfALongerText) {
  for (int code = 0; code < 256; ++code) {
    const std::string alone = Html(std::string(1, static_cast<char>(code)));
    for (size_t at = 0; at < 19; ++at) {
      std::string bytes(19, 'a');
      bytes[at] = static_cast<char>(code);
      EXPECT_EQ(Html(bytes),
                std::string(at, 'a') + alone + std::string(18 - at, 'a'))
          << "code " << code << " at " << at;
    }
  }
}

TEST(HtmlTextTest, Utf8TextKeepsItsCharactersAndEscapesMarkup) {
  std::string html;
  AppendEscapedHtml("Tom & Jerry's <b>\u00E9</b>", &html);
  EXPECT_EQ(html, "Tom &amp; Jerry&#39;s &lt;b&gt;\u00E9&lt;/b&gt;");
}

}  // namespace
}  // namespace oqlst
