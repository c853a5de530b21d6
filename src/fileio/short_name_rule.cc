#include "fileio/short_name_rule.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/ascii_text.h"
#include "fileio/dosbox_name_parts.h"
#include "fileio/dosbox_staging_short_name.h"
#include "fileio/dosbox_x_short_name.h"
#include "fileio/dosemu2_short_name.h"
#include "fileio/numbered_names.h"

namespace oqlst {
namespace {

// A byte as C's char arithmetic sees it, ASCII letters in lower case.
int LowerAsSigned(char c) { return static_cast<signed char>(LowerAscii(c)); }

// Wine's hashed short form, kept in place.
DosName WineHash(std::string_view linux_name);

// A set of DOS names kept elsewhere, each held by its index there: open
// addressing in a table at most half full.
class IndexedNames {
 public:
  // Whether `name` is among them; name_at(i) is the name of index i.
  template <typename NameAt>
  bool Contains(std::string_view name, const NameAt& name_at) const {
    if (slots_.empty()) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0) return false;
      if (name_at(slot - 1) == name) return true;
    }
  }

  template <typename NameAt>
  void Insert(size_t index, const NameAt& name_at) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<uint32_t> old(std::max<size_t>(16, 2 * slots_.size()), 0);
      old.swap(slots_);
      for (uint32_t slot : old) {
        if (slot != 0) Place(slot, name_at(slot - 1));
      }
    }
    Place(static_cast<uint32_t>(index + 1), name_at(index));
    ++count_;
  }

 private:
  static size_t Hash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
      hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash ^ (hash >> 15);
  }

  void Place(uint32_t slot, std::string_view name) {
    const size_t mask = slots_.size() - 1;
    size_t at = Hash(name) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }

  // Each index plus one; 0 for a free slot.
  std::vector<uint32_t> slots_;
  size_t count_ = 0;
};

class DosboxNamer : public ShortNameRule::Namer {
 public:
  // With `wine_names`, a name of Wine's form that is an earlier entry's
  // Wine name counts as given, as 0.74 takes it.
  DosboxNamer(const ShortNameRule::NamedEntries& named, bool wine_names)
      : named_(named), wine_names_taken_(wine_names) {}

  DosName Next(std::string_view linux_name) override {
    // The names the view kept since are given ones now.
    const size_t earlier = named_.size();
    auto given_at = [this](size_t entry) {
      return named_.dos_name(entry).view();
    };
    for (; indexed_ < earlier; ++indexed_) given_.Insert(indexed_, given_at);

    std::string& name = scratch_;
    name.resize(linux_name.size());
    size_t size = 0;
    bool numbered = false;
    for (char c : linux_name) {
      if (c == ' ') {
        numbered = true;
      } else {
        name[size++] = UpperAscii(c);
      }
    }
    name.resize(size);
    size_t dot = name.find('.');
    bool has_extension = dot != std::string::npos;
    size_t name_part = name.size();
    if (has_extension) {
      if (name.size() - dot > 4) {
        // Leading dots go when what follows the first dot is long.
        size_t start = name.find_first_not_of('.');
        name.erase(0, start == std::string::npos ? name.size() : start);
        numbered = true;
      }
      dot = name.find('.');
      has_extension = dot != std::string::npos;
      name_part = has_extension ? dot : name.size();
    }
    numbered = numbered || name_part > 8;
    DosName dos_name;
    if (!numbered) {
      // At most 8 bytes, a dot and 3.
      dos_name = DosName(name);
      if (EndsInDroppedDot(dos_name.view())) dos_name.pop_back();
      const std::string_view plain = dos_name.view();
      numbered = plain == "." || plain == ".." ||
                 given_.Contains(plain, given_at) ||
                 (wine_names_taken_ && IsWineName(plain));
    }
    if (numbered) {
      const size_t number = numbered_.NextNumber(name);
      char digits[24];
      const size_t digits_size = static_cast<size_t>(
          std::to_chars(digits, digits + sizeof(digits), number).ptr - digits);
      size_t kept = name_part + digits_size + 1 > 8
                        ? 8 - std::min<size_t>(digits_size + 1, 8)
                        : name_part;
      dos_name = DosName(std::string_view(name).substr(0, kept));
      dos_name.push_back('~');
      // Past 12 bytes nothing is added.
      dos_name.Append(std::string_view(digits, digits_size));
      if (has_extension) {
        dos_name.Append(std::string_view(name).substr(name.rfind('.'), 4));
      }
      // Kept without a trailing dot, as later names are compared with it.
      if (EndsInDroppedDot(dos_name.view())) dos_name.pop_back();
      numbered_.Insert(dos_name.view(), number);
    }
    if (wine_names_made_) AddWineName(linux_name);
    return dos_name;
  }

 private:
  // Whether `name`, of Wine's form, is the Wine name of an entry read
  // before: 0.74 takes such a name as given too. The Wine names are made
  // when a name of that form first comes.
  bool IsWineName(std::string_view name) {
    if (name.size() < 8 || name[4] != '~' || name[5] == '.' || name[6] == '.' ||
        name[7] == '.') {
      return false;
    }
    if (!wine_names_made_) {
      wine_names_made_ = true;
      for (size_t i = 0; i < named_.size(); ++i) AddWineName(named_.name(i));
    }
    return wine_index_.Contains(
        name, [this](size_t i) { return wine_names_[i].view(); });
  }

  void AddWineName(std::string_view linux_name) {
    wine_names_.push_back(WineHash(linux_name));
    wine_index_.Insert(wine_names_.size() - 1,
                       [this](size_t i) { return wine_names_[i].view(); });
  }

  const ShortNameRule::NamedEntries& named_;
  const bool wine_names_taken_;
  // The DOS names given so far ("." and ".." are too: DOSBox reads them
  // first, so "..." (".." without its trailing dot) is numbered), by
  // their entries; indexed_ counts the entries in it.
  IndexedNames given_;
  size_t indexed_ = 0;
  // The name being made, its room kept from one entry to the next.
  std::string scratch_;
  bool wine_names_made_ = false;
  std::vector<DosName> wine_names_;
  IndexedNames wine_index_;
  NumberedNames numbered_;
};

class DosboxRule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    return std::make_unique<DosboxNamer>(named, /*wine_names=*/true);
  }
  DosName SecondName(std::string_view linux_name) const override {
    return WineHash(linux_name);
  }
};

// 0.74's names without Wine's: Staging took Wine's names out before 0.83.
class DosboxStaging083Rule : public ShortNameRule {
 public:
  std::unique_ptr<Namer> StartDirectory(
      const NamedEntries& named) const override {
    return std::make_unique<DosboxNamer>(named, /*wine_names=*/false);
  }
  // 0.83 opens a name above 127 by its raw bytes only.
  bool FindsCodePageForm() const override { return false; }
};

}  // namespace

const ShortNameRule& DosboxShortNames() {
  static const DosboxRule rule;
  return rule;
}

const ShortNameRule& DosboxStaging083ShortNames() {
  static const DosboxStaging083Rule rule;
  return rule;
}

const ShortNameRule& ShortNamesOf(DriveTable::Emulator emulator, int code_page,
                                  bool long_names) {
  struct EmulatorRule {
    DriveTable::Emulator emulator;
    const ShortNameRule& (*rule)(int code_page, bool long_names);
  };
  static constexpr EmulatorRule kRules[] = {
      {DriveTable::Emulator::kDosbox,
       [](int, bool) -> const ShortNameRule& { return DosboxShortNames(); }},
      {DriveTable::Emulator::kDosboxStaging083,
       [](int, bool) -> const ShortNameRule& {
         return DosboxStaging083ShortNames();
       }},
      {DriveTable::Emulator::kDosboxStaging,
       [](int, bool) -> const ShortNameRule& {
         return DosboxStagingShortNames();
       }},
      {DriveTable::Emulator::kDosboxX, &DosboxXShortNames},
      {DriveTable::Emulator::kDosemu2,
       [](int page, bool) -> const ShortNameRule& {
         return Dosemu2ShortNames(page);
       }},
  };
  for (const EmulatorRule& entry : kRules) {
    if (entry.emulator == emulator) return entry.rule(code_page, long_names);
  }
  return DosboxShortNames();
}

std::string WineHashName(std::string_view linux_name) {
  return std::string(WineHash(linux_name).view());
}

namespace {

DosName WineHash(std::string_view linux_name) {
  static constexpr char kHashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  static constexpr std::string_view kInvalid = "*?<>|\"+=,;[] ~.";
  if (linux_name.empty()) return DosName();
  auto step = [](uint16_t hash, int value) {
    int mixed = (hash << 3) ^ (hash >> 5) ^ value;
    return static_cast<uint16_t>(static_cast<unsigned>(mixed) & 0xFFFF);
  };
  uint16_t hash = 0xbeef;
  const size_t size = linux_name.size();
  for (size_t i = 0; i + 1 < size; ++i) {
    hash = step(
        hash,
        LowerAsSigned(linux_name[i]) ^
            static_cast<int>(
                static_cast<unsigned>(LowerAsSigned(linux_name[i + 1])) << 8));
  }
  hash = step(hash, LowerAsSigned(linux_name[size - 1]));

  // The extension starts at the last dot that is neither first nor last.
  size_t extension = std::string_view::npos;
  for (size_t i = 1; i + 1 < size; ++i) {
    if (linux_name[i] == '.') extension = i;
  }
  auto shown = [&](char c) {
    return static_cast<signed char>(c) < 0 ||
                   kInvalid.find(c) != std::string_view::npos
               ? '_'
               : UpperAscii(c);
  };
  // At most 4 bytes, "~", 3 and the extension's dot and 3.
  DosName name;
  for (size_t i = 0; i < 4 && i < size && i != extension; ++i) {
    name.push_back(shown(linux_name[i]));
  }
  while (name.size() < 5) name.push_back('~');
  name.push_back(kHashChars[(hash >> 10) & 0x1f]);
  name.push_back(kHashChars[(hash >> 5) & 0x1f]);
  name.push_back(kHashChars[hash & 0x1f]);
  if (extension != std::string_view::npos) {
    name.push_back('.');
    for (size_t i = extension + 1; i < size && i <= extension + 3; ++i) {
      name.push_back(shown(linux_name[i]));
    }
  }
  return name;
}

}  // namespace

}  // namespace oqlst
