/*
 * Cuts a template's bytes in one pass into literal and placeholder parts, and words the
 * placeholders a mask admits for messages. Both jobs go through kNames, whose index serves as the
 * Placeholder value and as the bit number in the mask. The first fault ends the pass and comes
 * back as text with its line.
 */
#include "config/list_template.h"

#include <string>
#include <string_view>

#include "fileio/ascii_text.h"

namespace oqlst {
namespace {

// The order must stay that of enum Placeholder: "area" at index 1 is cast to kArea and tested with
// mask 1 << 1.
constexpr std::string_view kNames[] = {"conference", "area",  "listing",
                                       "date",       "files", "bytes"};

std::string OnLine(std::string_view bytes, size_t at) {
  size_t line = 1;
  for (size_t i = 0; i < at; ++i) {
    // A CR counts only when no LF follows it, so CR LF is one line end.
    if (bytes[i] == '\n' ||
        (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      ++line;
    }
  }
  return " on line " + std::to_string(line);
}

}  // namespace

std::string ParseListTemplate(std::string_view bytes, Placeholders allowed,
                              ListTemplate* parsed) {
  parsed->parts.clear();
  std::string text;
  auto flush = [&] {
    if (text.empty()) return;
    TemplatePart part;
    part.bytes = std::move(text);
    parsed->parts.push_back(std::move(part));
    // A moved-from string has unspecified contents, so it is emptied before more bytes are added.
    text.clear();
  };
  for (size_t at = 0; at < bytes.size();) {
    if (bytes[at] != '{') {
      text += bytes[at++];
      continue;
    }
    // "{{{date}" gives a literal "{" and then the placeholder, as both braces are consumed here.
    if (at + 1 < bytes.size() && bytes[at + 1] == '{') {
      text += '{';
      at += 2;
      continue;
    }
    const size_t close = bytes.find('}', at);
    const size_t line_end = bytes.find_first_of("\r\n", at);
    // The "}" must stand on the same line; one further down does not close this brace.
    if (close == std::string_view::npos || close > line_end) {
      return "the { at byte " + std::to_string(at + 1) + OnLine(bytes, at) +
             " has no }";
    }
    const std::string_view name = bytes.substr(at + 1, close - at - 1);
    size_t which = std::size(kNames);
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (EqualsIgnoringAsciiCase(name, kNames[i])) which = i;
    }
    if (which == std::size(kNames) || (allowed & (1u << which)) == 0) {
      return "{" + std::string(name) + "}" + OnLine(bytes, at) +
             " is no placeholder it takes";
    }
    flush();
    TemplatePart part;
    part.placeholder = true;
    part.which = static_cast<Placeholder>(which);
    parsed->parts.push_back(part);
    at = close + 1;
  }
  flush();
  return {};
}

std::string PlaceholderNames(Placeholders allowed) {
  std::string names;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if ((allowed & (1u << i)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += "{" + std::string(kNames[i]) + "}";
  }
  return names;
}

}  // namespace oqlst
