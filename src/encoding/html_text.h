#ifndef OQLST_ENCODING_HTML_TEXT_H_
#define OQLST_ENCODING_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace oqlst {

// Appends to *html the characters the screen draws for the code page 437
// bytes `bytes` (Cp437Glyph: NUL a blank, ESC "←", TAB "○", the pictures
// of the other controls), in UTF-8, each of "&", "<", ">", "\"" and "'"
// as its character reference, so that the text is safe in an element's
// content and in a quoted attribute value alike.
void AppendCp437Html(std::string_view bytes, std::string* html);

// Appends `text`, UTF-8 already, to *html with the same five characters
// escaped.
void AppendEscapedHtml(std::string_view text, std::string* html);

}  // namespace oqlst

#endif  // OQLST_ENCODING_HTML_TEXT_H_
