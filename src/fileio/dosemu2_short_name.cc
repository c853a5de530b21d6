#include "fileio/dosemu2_short_name.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "encoding/code_page.h"
#include "fileio/ascii_text.h"

namespace oqlst {
namespace {

constexpr std::string_view kChecksumCharacters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-!@#$%";

// A character DOS allows in a name.
bool IsAllowed(uint8_t code) {
  if (code >= 128) return true;
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
      (code >= 'a' && code <= 'z')) {
    return true;
  }
  return code != 0 &&
         std::string_view("._^$~!#%&-{}()@'`").find(static_cast<char>(code)) !=
             std::string_view::npos;
}

// Code page 437's lower-case letters whose upper case it also has, and
// those upper-case letters.
struct CasePair {
  uint8_t lower;
  uint8_t upper;
};
constexpr CasePair kCasePairs[] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},
};
// Upper-case letters of code page 437 without a lower case there.
constexpr uint8_t kUpperOnly[] = {0xE2, 0xE9, 0xEA};

bool IsUpper(uint8_t code) {
  if (code >= 'A' && code <= 'Z') return true;
  for (CasePair pair : kCasePairs) {
    if (pair.upper == code) return true;
  }
  for (uint8_t upper : kUpperOnly) {
    if (upper == code) return true;
  }
  return false;
}

char ToUpper(uint8_t code) {
  if (code < 128) return UpperAscii(static_cast<char>(code));
  for (CasePair pair : kCasePairs) {
    if (pair.lower == code) return static_cast<char>(pair.upper);
  }
  return static_cast<char>(code);
}

// `linux_name` in code page 437, a character beyond U+FFFF as "_" (which
// sets *replaced); false when a character has no code there.
bool ToCodePage(std::string_view linux_name, std::string* dos_name,
                bool* replaced) {
  size_t i = 0;
  while (i < linux_name.size()) {
    const uint8_t lead = static_cast<uint8_t>(linux_name[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      *dos_name += static_cast<char>(lead);
      ++i;
      continue;
    }
    const size_t length = Utf8Length(linux_name.substr(i));
    if (length == 0) return false;
    if (length == 4) {
      *dos_name += '_';
      *replaced = true;
      i += length;
      continue;
    }
    const int found = CodePage437().Code(linux_name.substr(i, length));
    if (found < 0) return false;
    *dos_name += static_cast<char>(found);
    i += length;
  }
  return true;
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

// Up to `limit` allowed characters of `part`, dots left out, in upper
// case, added to *name.
void AppendAllowed(std::string_view part, size_t limit, DosName* name) {
  size_t added = 0;
  for (char c : part) {
    if (added == limit) break;
    if (c != '.' && IsAllowed(static_cast<uint8_t>(c))) {
      name->push_back(ToUpper(static_cast<uint8_t>(c)));
      ++added;
    }
  }
}

// Dosemu2ShortName's name, made in place; *scratch is room for the name in
// the code page.
DosName ShortName(std::string_view linux_name, std::string* scratch) {
  std::string& name = *scratch;
  name.clear();
  bool replaced = false;
  if (!ToCodePage(linux_name, &name, &replaced)) return DosName();
  std::string_view kept;
  if (AsDosName(name, &kept)) {
    DosName upper;
    if (kept.size() == name.size() && !replaced) return upper;
    for (char c : kept) upper.push_back(ToUpper(static_cast<uint8_t>(c)));
    return upper;
  }

  const size_t dot = name.rfind('.');
  std::string_view base = name;
  std::string_view checked = name;
  DosName extension;
  if (dot != std::string::npos) {
    std::string_view after = std::string_view(name).substr(dot + 1);
    bool has_upper = false;
    for (char c : after)
      has_upper = has_upper || IsUpper(static_cast<uint8_t>(c));
    if (!after.empty() && after.size() <= 3 && !has_upper) {
      checked = std::string_view(name).substr(0, dot);
    }
    if (dot == 0) {
      extension = DosName("___");
    } else {
      base = std::string_view(name).substr(0, dot);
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

class Dosemu2Namer : public ShortNameRule::Namer {
 public:
  DosName Next(std::string_view linux_name) override {
    DosName name = ShortName(linux_name, &scratch_);
    if (!name.empty()) return name;
    // Its own name; one too long to keep in place is the mark of it.
    if (linux_name.size() > DosName::kMaxSize) {
      return DosName::LinuxNameInUpperCase();
    }
    for (char c : linux_name) name.push_back(UpperAscii(c));
    return name;
  }

 private:
  std::string scratch_;
};

}  // namespace

std::string Dosemu2ShortName(std::string_view linux_name) {
  std::string scratch;
  return std::string(ShortName(linux_name, &scratch).view());
}

namespace {

class Dosemu2Rule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    (void)named;
    return std::make_unique<Dosemu2Namer>();
  }
  bool FirstListedWins() const override { return true; }
};

}  // namespace

const ShortNameRule& Dosemu2ShortNames() {
  static const Dosemu2Rule rule;
  return rule;
}

}  // namespace oqlst
