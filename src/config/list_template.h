#ifndef OQLST_CONFIG_LIST_TEMPLATE_H_
#define OQLST_CONFIG_LIST_TEMPLATE_H_

#include <string>
#include <string_view>
#include <vector>

namespace oqlst {

// What a template of the lists may name: "{conference}", "{area}",
// "{listing}", "{date}", "{files}" and "{bytes}".
enum class Placeholder { kConference, kArea, kListing, kDate, kFiles, kBytes };

// The placeholders a template may use, one bit each (1 << Placeholder).
using Placeholders = unsigned;
inline constexpr Placeholders PlaceholderBit(Placeholder which) {
  return 1u << static_cast<unsigned>(which);
}
// A conference's heading, an area's heading, an area's footer, a
// conference's footer.
inline constexpr Placeholders kConferenceHeadingPlaceholders =
    PlaceholderBit(Placeholder::kConference) |
    PlaceholderBit(Placeholder::kDate);
inline constexpr Placeholders kAreaHeadingPlaceholders =
    kConferenceHeadingPlaceholders | PlaceholderBit(Placeholder::kArea) |
    PlaceholderBit(Placeholder::kListing);
inline constexpr Placeholders kAreaFooterPlaceholders =
    kAreaHeadingPlaceholders | PlaceholderBit(Placeholder::kFiles) |
    PlaceholderBit(Placeholder::kBytes);
inline constexpr Placeholders kConferenceFooterPlaceholders =
    kConferenceHeadingPlaceholders | PlaceholderBit(Placeholder::kFiles) |
    PlaceholderBit(Placeholder::kBytes);

// A template's bytes cut at its placeholders: each part is bytes written
// as they are, or a placeholder.
struct TemplatePart {
  bool placeholder = false;
  Placeholder which = Placeholder::kConference;
  std::string bytes;  // when no placeholder
};
struct ListTemplate {
  std::vector<TemplatePart> parts;
};

// Reads a template's bytes into *parsed: "{name}" (a name above, in any
// letter case) is a placeholder, "{{" writes "{", every other byte is
// written as it is (code page 437 art, line ends). Returns what is wrong,
// or nothing: "{size} on line 2 is no placeholder" for a name it does not
// know or one `allowed` does not take, "the { on line 2 has no }".
std::string ParseListTemplate(std::string_view bytes, Placeholders allowed,
                              ListTemplate* parsed);

// "{conference}, {date}" for the detail lines.
std::string PlaceholderNames(Placeholders allowed);

}  // namespace oqlst

#endif  // OQLST_CONFIG_LIST_TEMPLATE_H_
