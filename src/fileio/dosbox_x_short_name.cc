#include "fileio/dosbox_x_short_name.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "encoding/code_page.h"
#include "fileio/ascii_text.h"
#include "fileio/dosbox_name_parts.h"
#include "fileio/numbered_names.h"

namespace oqlst {
namespace {

// `linux_name` in the page's codes, into *codes; false for a name that is
// not UTF-8 or holds a character the page lacks.
bool ToCodePage(std::string_view linux_name, const CodePage& page,
                std::string* codes) {
  if (linux_name.find('\0') != std::string_view::npos) return false;
  return page.Codes(linux_name, codes);
}

// A character that makes a name no 8.3 name, and stands as "_" in its
// short name.
bool IsReplaced(uint8_t code) {
  return code <= 32 || code == 127 ||
         std::string_view("\"+=,;:<>[]|\\?*").find(static_cast<char>(code)) !=
             std::string_view::npos;
}

// True for a name that is no 8.3 name: an empty or long part before the
// first dot, a long extension, a second dot, or a replaced character.
bool NotEightThree(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return true;
  for (char c : base) {
    if (IsReplaced(static_cast<uint8_t>(c))) return true;
  }
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  for (char c : extension) {
    if (c == '.' || IsReplaced(static_cast<uint8_t>(c))) return true;
  }
  return extension.size() > 3;
}

// strcmp's order.
int Compare(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

class DosboxXNamer : public ShortNameRule::Namer {
 public:
  DosboxXNamer(const CodePage& page, bool lfn) : page_(page), lfn_(lfn) {
    // The system lists "." and ".." first.
    listed_.push_back({".", "."});
    listed_.push_back({"..", ".."});
    if (lfn_) {
      listed_in_upper_case_.insert(".");
      listed_in_upper_case_.insert("..");
    }
  }

  DosName Next(std::string_view linux_name) override {
    std::string codes;
    if (!ToCodePage(linux_name, page_, &codes)) return DosName();
    std::string upper = UpperAsciiText(codes);
    bool numbered = false;
    std::string name;
    for (char c : upper) {
      if (c == ' ') {
        numbered = true;
      } else {
        name.push_back(c);
      }
    }
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
      if (name.size() - dot > 4 || (dot == 0 && name != "." && name != "..")) {
        name.erase(0, name.find_first_not_of('.') == std::string::npos
                          ? name.size()
                          : name.find_first_not_of('.'));
        numbered = true;
      }
      dot = name.find('.');
    }
    const size_t length = dot == std::string::npos ? name.size() : dot;
    if (name != "." && name != ".." && NotEightThree(name)) {
      numbered = true;
      for (char& c : name) {
        if (IsReplaced(static_cast<uint8_t>(c))) c = '_';
      }
    }
    numbered = numbered || length > 8;
    if (!numbered) {
      std::string_view taken = name;
      if (EndsInDroppedDot(taken)) taken.remove_suffix(1);
      numbered = IsTaken(taken);
    }
    std::string short_name;
    if (numbered) {
      const uint32_t number = static_cast<uint32_t>(numbered_.NextNumber(name));
      const std::string digits = std::to_string(number);
      const size_t kept =
          length + digits.size() + 1 > 8 ? 8 - digits.size() - 1 : length;
      short_name = name.substr(0, kept) + "~" + digits;
      if (dot != std::string::npos) {
        short_name += name.substr(name.rfind('.'), 4);
      }
      if (short_name.size() > DosName::kMaxSize) {
        short_name.resize(DosName::kMaxSize);
      }
      numbered_.Insert(short_name, number);
    } else {
      short_name = name;
    }
    if (EndsInDroppedDot(short_name)) short_name.pop_back();
    listed_.push_back({short_name, codes});
    if (lfn_) listed_in_upper_case_.insert(std::move(upper));
    return DosName(short_name);
  }

 private:
  struct Listed {
    std::string short_name;
    std::string codes;  // the name in the page
  };

  // DOSBox-X's look for `name` among the entries named so far, in the
  // order listed: a binary search by short name, then (long names on) a
  // name equal but for case, then a Wine hash.
  bool IsTaken(std::string_view name) {
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(listed_.size()) - 1;
    while (low <= high) {
      const int64_t middle = (low + high) / 2;
      const int order =
          Compare(name, listed_[static_cast<size_t>(middle)].short_name);
      if (order > 0) {
        low = middle + 1;
      } else if (order < 0) {
        high = middle - 1;
      } else {
        return true;
      }
    }
    if (lfn_ && !name.empty()) {
      // `name` has no lower-case ASCII letter: equal but for case is
      // equal to a listed name in upper case.
      if (listed_in_upper_case_.count(std::string(name)) != 0) return true;
    }
    if (name.size() < 8 || name[4] != '~' || name[5] == '.' || name[6] == '.' ||
        name[7] == '.') {
      return false;
    }
    // The listed entries' Wine names, made the first time a name of their
    // shape is looked for and then as entries come.
    for (; wine_named_ < listed_.size(); ++wine_named_) {
      wine_names_.insert(WineHashName(listed_[wine_named_].codes));
    }
    return wine_names_.count(std::string(name)) != 0;
  }

  const CodePage& page_;
  bool lfn_;
  std::vector<Listed> listed_;
  // The numbered names, by short name, as its binary search finds them.
  NumberedNames numbered_;
  // With long names on, the names in the page of those listed, their ASCII
  // letters in upper case.
  std::unordered_set<std::string> listed_in_upper_case_;
  // The Wine names of the first wine_named_ entries listed.
  std::unordered_set<std::string> wine_names_;
  size_t wine_named_ = 0;
};

class DosboxXRule : public ShortNameRule {
 public:
  DosboxXRule(const CodePage& page, bool lfn) : page_(page), lfn_(lfn) {}

  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    (void)named;
    return std::make_unique<DosboxXNamer>(page_, lfn_);
  }
  DosName SecondName(std::string_view linux_name) const override {
    std::string codes;
    if (!ToCodePage(linux_name, page_, &codes)) return DosName();
    return DosName(WineHashName(codes));
  }
  bool SortsUnstably() const override { return true; }
  // Its DOS names are the names in the page already.
  bool FindsCodePageForm() const override { return false; }
  bool FindsLongNames() const override { return lfn_; }
  const CodePage& code_page() const override { return page_; }

 private:
  const CodePage& page_;
  bool lfn_;
};

}  // namespace

const ShortNameRule& DosboxXShortNames(int code_page, bool lfn) {
  static const DosboxXRule rules[] = {
      {CodePage437(), false}, {CodePage437(), true},  {CodePage850(), false},
      {CodePage850(), true},  {CodePage852(), false}, {CodePage852(), true},
      {CodePage858(), false}, {CodePage858(), true},  {CodePage866(), false},
      {CodePage866(), true},
  };
  const CodePage* page = FindCodePage(code_page);
  if (page == nullptr) page = &CodePage437();
  for (const DosboxXRule& rule : rules) {
    if (&rule.code_page() == page && rule.FindsLongNames() == lfn) return rule;
  }
  return rules[0];
}

}  // namespace oqlst
