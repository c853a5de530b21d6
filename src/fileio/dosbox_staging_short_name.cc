#include "fileio/dosbox_staging_short_name.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "fileio/ascii_text.h"
#include "fileio/dosbox_name_parts.h"

namespace oqlst {
namespace {

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte < 0xC0; }

class StagingNamer : public ShortNameRule::Namer {
 public:
  StagingNamer() {
    // Staging reads "." and ".." first, as every directory lists them.
    names_.Insert(".", 0);
    names_.Insert("..", 0);
  }

  DosName Next(std::string_view linux_name) override {
    std::string name = StagingCodePage437Form(linux_name);
    bool numbered = false;
    size_t kept = 0;
    for (char c : name) {
      if (c == ' ') {
        numbered = true;
      } else {
        name[kept++] = UpperAscii(c);
      }
    }
    name.resize(kept);
    size_t dot = name.find('.');
    size_t name_part = name.size();
    if (dot != std::string::npos) {
      if (name.size() - dot > 4) {
        // Leading dots go when what follows the first dot is long.
        name.erase(0, std::min(name.find_first_not_of('.'), name.size()));
        numbered = true;
      }
      dot = name.find('.');
      name_part = dot == std::string::npos ? name.size() : dot;
    }
    numbered = numbered || name_part > 8;
    if (!numbered) {
      std::string_view plain = name;
      if (EndsInDroppedDot(plain)) plain.remove_suffix(1);
      numbered = names_.Holds(plain);
    }
    std::string dos_name;
    uint32_t number = 0;
    if (numbered) {
      number = names_.NextNumber(name);
      char digits[16];
      const size_t digits_size = static_cast<size_t>(
          std::to_chars(digits, digits + sizeof(digits), number).ptr - digits);
      const size_t copied = name_part + digits_size + 1 > 8
                                ? 8 - std::min<size_t>(digits_size + 1, 8)
                                : name_part;
      dos_name = name.substr(0, copied);
      dos_name += '~';
      dos_name.append(digits, digits_size);
      if (dot != std::string::npos) {
        dos_name += std::string_view(name).substr(name.rfind('.'), 4);
      }
      dos_name.resize(std::min<size_t>(dos_name.size(), DosName::kMaxSize));
    } else {
      dos_name = name;
    }
    if (EndsInDroppedDot(dos_name)) dos_name.pop_back();
    names_.Insert(dos_name, number);
    return DosName(dos_name);
  }

 private:
  // Every entry named so far, "." and ".." too, numbered or not.
  SortedShortNames names_;
};

class StagingRule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    (void)named;
    return std::make_unique<StagingNamer>();
  }
  // The DOS name is the code page form already; on a miss Staging opens
  // the Linux name the DOS name's characters spell, which the last resort
  // finds.
  bool FindsCodePageForm() const override { return false; }
};

}  // namespace

std::string StagingCodePage437Form(std::string_view linux_name) {
  const CodePage& page = CodePage437();
  std::string form;
  form.reserve(linux_name.size());
  const size_t size = linux_name.size();
  for (size_t i = 0; i < size; ++i) {
    const unsigned char lead = static_cast<unsigned char>(linux_name[i]);
    auto byte_at = [&](size_t at) -> unsigned char {
      return at < size ? static_cast<unsigned char>(linux_name[at]) : 0;
    };
    char32_t point = 0;
    bool failed = false;
    size_t more = 0;  // the bytes that follow the lead in a whole character
    if (lead >= 0xF8) {
      // No character is that long: it and up to 5 (or 4) bytes that go on
      // a character are one "?".
      failed = true;
      for (size_t n = lead >= 0xFC ? 5 : 4;
           n > 0 && IsContinuation(byte_at(i + 1)); --n) {
        ++i;
      }
    } else if (lead >= 0xC0) {
      more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
      point = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
      for (size_t n = 0; n < more; ++n) {
        if (!IsContinuation(byte_at(i + 1))) {
          failed = true;
          break;
        }
        ++i;
        point = (point << 6) | (byte_at(i) & 0x3F);
      }
    } else if (lead >= 0x80) {
      failed = true;
    } else {
      point = lead;
    }
    if (!failed && (point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))) {
      failed = true;
    }
    if (failed) {
      form += '?';
      continue;
    }
    if (point < 0x20 || point == 0x7F) return std::string();
    if (point < 0x80) {
      form += static_cast<char>(point);
      continue;
    }
    const int code = page.CodeOfCodePoint(point);
    if (code < 0x80) return std::string();
    form += static_cast<char>(code);
  }
  return form;
}

const ShortNameRule& DosboxStagingShortNames() {
  static const StagingRule rule;
  return rule;
}

}  // namespace oqlst
