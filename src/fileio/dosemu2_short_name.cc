#include "fileio/dosemu2_short_name.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "encoding/code_page.h"
#include "fileio/ascii_text.h"
#include "fileio/dosemu2_code_pages.h"

namespace oqlst {
namespace {

constexpr std::string_view kChecksumCharacters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-!@#$%";

const Dosemu2CodePage& PageOrDefault(int number) {
  const Dosemu2CodePage* page = FindDosemu2CodePage(number);
  return page != nullptr ? *page : *FindDosemu2CodePage(437);
}

// What DOS makes of each code in a name: allowed in it, or taken by
// dosemu2 although not allowed (the blank and +,;=[]).
enum CodeKind : uint8_t { kRefused, kAllowed, kTaken };
constexpr std::array<uint8_t, 256> kCodeKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (size_t code = 128; code < 256; ++code) kinds[code] = kAllowed;
  for (size_t code = '0'; code <= '9'; ++code) kinds[code] = kAllowed;
  for (size_t code = 'A'; code <= 'Z'; ++code) kinds[code] = kAllowed;
  for (size_t code = 'a'; code <= 'z'; ++code) kinds[code] = kAllowed;
  for (char c : std::string_view("._^$~!#%&-{}()@'`")) {
    kinds[static_cast<uint8_t>(c)] = kAllowed;
  }
  for (char c : std::string_view(" +,;=[]")) {
    kinds[static_cast<uint8_t>(c)] = kTaken;
  }
  return kinds;
}();

// A character DOS allows in a name.
bool IsAllowed(uint8_t code) { return kCodeKinds[code] == kAllowed; }

// How a host name went into the page's codes.
enum class Conversion { kWhole, kWithDisallowed, kNotUtf8 };

// `linux_name` in the page's codes, into *codes, as dosemu2 puts each
// character there; a character it makes a code DOS does not allow in a
// name (but for the blank and +,;=[]) gives kWithDisallowed.
Conversion ToCodes(std::string_view linux_name, const Dosemu2CodePage& page,
                   std::string* codes) {
  codes->clear();
  Conversion conversion = Conversion::kWhole;
  for (size_t i = 0; i < linux_name.size();) {
    char32_t point = 0;
    const size_t length = DecodeUtf8(linux_name.substr(i), &point);
    if (length == 0 || point == 0) {
      codes->clear();
      return Conversion::kNotUtf8;
    }
    i += length;
    const uint8_t code = point > 0xFFFF ? '_' : page.CodeOf(point);
    if (kCodeKinds[code] == kRefused) conversion = Conversion::kWithDisallowed;
    codes->push_back(static_cast<char>(code));
  }
  return conversion;
}

// dosemu2's checksum of a name's bytes, each taken as a signed char, as
// the 32-bit int it computes.
int32_t Checksum(std::string_view name) {
  uint32_t sum = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const int32_t signed_code = static_cast<int8_t>(name[i]);
    const uint32_t code = static_cast<uint32_t>(signed_code);
    const unsigned shift = static_cast<unsigned>(i % 15);
    sum ^= (code << shift) ^ (code >> (15 - shift));
  }
  return static_cast<int32_t>(sum);
}

// The name as it stands when it is a DOS name already (the dot at its end
// dropped); false when it is none.
bool AsDosName(std::string_view name, std::string_view* kept) {
  if (name.empty() || name.size() > 12) return false;
  for (char c : name) {
    if (!IsAllowed(static_cast<uint8_t>(c))) return false;
  }
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    *kept = name;
    return name.size() <= 8;
  }
  if (dot == 0) {
    *kept = name;
    return name == "." || name == "..";
  }
  if (dot > 8) return false;
  const size_t after = name.size() - dot - 1;
  if (after == 0) {
    *kept = name.substr(0, dot);
    return true;
  }
  if (after > 3 || name.find('.', dot + 1) != std::string_view::npos) {
    return false;
  }
  *kept = name;
  return true;
}

// Up to `limit` allowed characters of `part`, dots left out, added to
// *name.
void AppendAllowed(std::string_view part, size_t limit, DosName* name) {
  size_t added = 0;
  for (char c : part) {
    if (added == limit) break;
    if (c != '.' && IsAllowed(static_cast<uint8_t>(c))) {
      name->push_back(c);
      ++added;
    }
  }
}

// The mangled form of `name` (in the page's codes), before upper-casing.
DosName Mangled(std::string_view name, const Dosemu2CodePage& page) {
  const size_t dot = name.rfind('.');
  std::string_view base = name;
  std::string_view checked = name;
  DosName extension;
  if (dot != std::string::npos) {
    std::string_view after = name.substr(dot + 1);
    bool has_upper = false;
    for (char c : after) {
      has_upper = has_upper || page.IsUpper(static_cast<uint8_t>(c));
    }
    if (!after.empty() && after.size() <= 3 && !has_upper) {
      checked = name.substr(0, dot);
    }
    if (dot == 0) {
      extension = DosName("___");
    } else {
      base = name.substr(0, dot);
      AppendAllowed(after, 3, &extension);
    }
  }
  // The checksum, an int, is taken modulo 43 * 43 as a 64-bit unsigned
  // value, so a negative one counts from 2^64.
  const uint64_t sum =
      static_cast<uint64_t>(static_cast<int64_t>(Checksum(checked)));
  const uint64_t base_count = kChecksumCharacters.size();
  const uint64_t value = sum % (base_count * base_count);

  // At most 5 bytes, "~", 2 and the extension's dot and 3.
  DosName short_name;
  AppendAllowed(base, 5, &short_name);
  short_name.push_back('~');
  short_name.push_back(kChecksumCharacters[(value / base_count) % base_count]);
  short_name.push_back(kChecksumCharacters[value % base_count]);
  if (!extension.empty()) {
    short_name.push_back('.');
    short_name.Append(extension.view());
  }
  return short_name;
}

// The DOS name dosemu2 lists `linux_name` under, in upper case; *codes is
// room for the name in the page.
DosName DosNameOf(std::string_view linux_name, const Dosemu2CodePage& page,
                  std::string* codes) {
  // A name that is not UTF-8 is an empty one, whose mangled form is "~00".
  (void)ToCodes(linux_name, page, codes);
  std::string_view kept;
  DosName name;
  if (AsDosName(*codes, &kept)) {
    name.Append(kept);
  } else {
    name = Mangled(*codes, page);
  }
  DosName upper;
  for (char c : name.view()) {
    upper.push_back(static_cast<char>(page.Upper(static_cast<uint8_t>(c))));
  }
  return upper;
}

bool IsOwnNameInUpperCase(std::string_view linux_name, const DosName& name) {
  if (linux_name.size() != name.size()) return false;
  for (size_t i = 0; i < linux_name.size(); ++i) {
    if (static_cast<uint8_t>(linux_name[i]) >= 0x80 ||
        UpperAscii(linux_name[i]) != name.view()[i]) {
      return false;
    }
  }
  return true;
}

// FNV-1a of `name` with ASCII letters in lower case.
uint64_t FoldedHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash = (hash ^ static_cast<uint8_t>(LowerAscii(c))) * 1099511628211ull;
  }
  return hash;
}

class Dosemu2Namer : public ShortNameRule::Namer {
 public:
  Dosemu2Namer(const Dosemu2CodePage& page,
               const ShortNameRule::NamedEntries& named)
      : page_(page), named_(named) {}

  DosName Next(std::string_view linux_name) override {
    // dosemu2 hides the later of two names equal but for ASCII case.
    const auto [it, added] =
        first_of_hash_.try_emplace(FoldedHash(linux_name), named_.size());
    if (!added && !named_.dos_name(it->second).empty() &&
        EqualsIgnoringAsciiCase(named_.name(it->second), linux_name)) {
      return DosName();
    }
    return DosNameOf(linux_name, page_, &codes_);
  }

 private:
  const Dosemu2CodePage& page_;
  const ShortNameRule::NamedEntries& named_;
  std::string codes_;
  // The first entry of each hash of a name in lower case.
  std::unordered_map<uint64_t, size_t> first_of_hash_;
};

class Dosemu2Rule : public ShortNameRule {
 public:
  explicit Dosemu2Rule(const Dosemu2CodePage& page) : page_(page) {}

  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    return std::make_unique<Dosemu2Namer>(page_, named);
  }
  std::string NameTriedFirst(std::string_view dos_name) const override {
    std::string name;
    for (char c : dos_name) {
      const uint8_t code = page_.Lower(static_cast<uint8_t>(c));
      if (code >= 0x20 && code < 0x7F) {
        name.push_back(static_cast<char>(code));
      } else {
        name.append(page_.page().Glyph(code));
      }
    }
    return name;
  }
  bool CaseOfRequest(std::string_view dos_name, DosName* cased) const override {
    bool changed = false;
    *cased = DosName();
    for (char c : dos_name) {
      const uint8_t upper = page_.Upper(static_cast<uint8_t>(c));
      changed = changed || upper != static_cast<uint8_t>(c);
      cased->push_back(static_cast<char>(upper));
    }
    return changed;
  }
  bool FirstListedWins() const override { return true; }
  const CodePage& code_page() const override { return page_.page(); }

 private:
  const Dosemu2CodePage& page_;
};

}  // namespace

std::string Dosemu2ShortName(std::string_view linux_name, int code_page) {
  std::string codes;
  const DosName name = DosNameOf(linux_name, PageOrDefault(code_page), &codes);
  if (IsOwnNameInUpperCase(linux_name, name)) return std::string();
  return std::string(name.view());
}

const ShortNameRule& Dosemu2ShortNames(int code_page) {
  static const Dosemu2Rule rules[] = {
      Dosemu2Rule(*FindDosemu2CodePage(437)),
      Dosemu2Rule(*FindDosemu2CodePage(850)),
      Dosemu2Rule(*FindDosemu2CodePage(852)),
      Dosemu2Rule(*FindDosemu2CodePage(858)),
      Dosemu2Rule(*FindDosemu2CodePage(866)),
  };
  const Dosemu2CodePage& page = PageOrDefault(code_page);
  for (const Dosemu2Rule& rule : rules) {
    if (&rule.code_page() == &page.page()) return rule;
  }
  return rules[0];
}

}  // namespace oqlst
