#ifndef OQLST_WEBPAGE_PAGE_ASSETS_H_
#define OQLST_WEBPAGE_PAGE_ASSETS_H_

#include <string>
#include <string_view>

namespace oqlst {

// The page's one inline style sheet and its one inline script, as written
// between their tags.
std::string_view PageStyle();
std::string_view PageScript();

// The content of the page's Content-Security-Policy: nothing may be
// loaded, and only the style and the script above, by their SHA-256
// hashes, apply or run.
std::string PageContentSecurityPolicy();

}  // namespace oqlst

#endif  // OQLST_WEBPAGE_PAGE_ASSETS_H_
