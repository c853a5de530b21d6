/*
 * Lists one host directory, gives its entries DOS names by a ShortNameRule, and finds entries by
 * DOS name, long name, exact Linux name or, as a last resort, folded name. List comes first: it
 * fills names_ and dos_names_ side by side in listing order, and the other tables hold indexes
 * into them. Several of those tables are made at the first lookup that needs them and stay valid
 * because the lists change only in List, which starts the view afresh. DirectoryViews keeps views
 * by path and drops those unused longest.
 */
#include "fileio/directory_view.h"

#include <algorithm>
#include <memory>

#include "fileio/ascii_text.h"
#include "fileio/dos_path.h"

namespace oqlst {

// What one directory holds for one name in the last-resort lookup: the
// name itself, and how many other entries equal it folded (the first of
// them kept).
struct DirectoryView::Matches {
  bool exact = false;
  size_t folded = 0;
  std::string first_folded;

  // The one entry found, into *found; false for none or too many.
  bool Found(std::string_view name, std::string* found) const {
    // An exact entry wins however many others match folded. Without one, "readme" asked where
    // "README" and "Readme" exist is ambiguous and finds nothing.
    if (exact) {
      found->assign(name);
      return true;
    }
    if (folded != 1) return false;
    *found = first_folded;
    return true;
  }
};

// Stores the length and then the bytes in a shared block, so that a name costs its list one
// pointer. The pointer stays good as more names come: a full block is left as it is and a new one
// begun.
const char* DirectoryView::NameStore::Add(std::string_view name) {
  // The length in 7-bit groups, the last without the high bit.
  unsigned char length[10];
  size_t length_size = 0;
  for (size_t rest = name.size();; rest >>= 7) {
    // A length of 200 becomes 0xC8 (its low 7 bits, 72, with the high bit for "more follows") and
    // then 0x01; At adds 72 and 1 << 7 back to 200. Ten groups hold any 64-bit length.
    length[length_size++] =
        static_cast<unsigned char>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0));
    if (rest <= 0x7F) break;
  }
  const size_t need = length_size + name.size();
  if (room_ - used_ < need) {
    // Blocks grow with the names kept, to 1 MiB.
    room_ = std::max(need, std::clamp<size_t>(kept_, 4096, 1 << 20));
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
    used_ = 0;
  }
  char* kept = blocks_.back().get() + used_;
  std::copy_n(length, length_size, kept);
  std::copy(name.begin(), name.end(), kept + length_size);
  used_ += need;
  kept_ += need;
  return kept;
}

// Reads the length groups back, lowest first, with no check of bounds, so `kept` must be a pointer
// that Add returned and whose store still lives.
std::string_view DirectoryView::NameStore::At(const char* kept) {
  size_t size = 0;
  for (unsigned shift = 0;; shift += 7) {
    const unsigned char byte = static_cast<unsigned char>(*kept++);
    size |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return {kept, size};
}

// Shows the namer the lists of the view while List is still filling them. It holds a reference, so
// the view must outlive it, and a name it returned by reference may move when the next entry is
// added.
class DirectoryView::Named : public ShortNameRule::NamedEntries {
 public:
  explicit Named(const DirectoryView& view) : view_(view) {}
  size_t size() const override { return view_.size(); }
  std::string_view name(size_t entry) const override {
    return view_.name(entry);
  }
  const DosName& dos_name(size_t entry) const override {
    return view_.dos_names_[entry];
  }

 private:
  const DirectoryView& view_;
};

int DirectoryView::List(FileSystem* file_system, const std::string& path,
                        const ShortNameRule& rule) {
  *this = DirectoryView();
  rule_ = &rule;
  path_ = path;
  const Named named(*this);
  std::unique_ptr<ShortNameRule::Namer> namer = rule.StartDirectory(named);
  // path_ keeps the empty string while "." is listed, so that DirectoryViews::Find meets the same
  // path again.
  const std::string listed = path.empty() ? std::string(".") : path;
  int error =
      file_system->ListDirectory(listed.c_str(), [&](std::string_view entry) {
        // The namer sees the entries before this one only.
        const DosName dos_name = namer->Next(entry);
        // The two lists grow together, so one index stands for the same entry in both.
        names_.push_back(name_store_.Add(entry));
        dos_names_.push_back(dos_name);
        return true;
      });
  // The namer was started on `named`, which reads this view, so it ends before the lists are
  // emptied or moved.
  namer.reset();
  if (error != 0) {
    *this = DirectoryView();
    return error;
  }
  names_.shrink_to_fit();
  dos_names_.shrink_to_fit();
  const uint32_t count = static_cast<uint32_t>(names_.size());
  by_dos_name_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // An entry the rule hides has no DOS name and no place in the list.
    if (!dos_names_[i].empty()) by_dos_name_.push_back(i);
  }
  if (rule.SortsUnstably()) {
    // The emulator's own sort, on the same list: "." and ".." first, then
    // the entries as listed; the order it leaves equal names in is its.
    constexpr uint32_t kDot = UINT32_MAX;
    constexpr uint32_t kDotDot = UINT32_MAX - 1;
    std::vector<uint32_t> in_order;
    in_order.reserve(by_dos_name_.size() + 2);
    in_order.push_back(kDot);
    in_order.push_back(kDotDot);
    in_order.insert(in_order.end(), by_dos_name_.begin(), by_dos_name_.end());
    auto shown = [&](uint32_t index) -> std::string_view {
      if (index == kDot) return ".";
      if (index == kDotDot) return "..";
      return dos_name(index);
    };
    // Where std::sort leaves equal names depends on the length and order of its input, so the two
    // dot entries must take part although they are removed right after.
    std::sort(in_order.begin(), in_order.end(),
              [&](uint32_t a, uint32_t b) { return shown(a) < shown(b); });
    by_dos_name_.clear();
    for (uint32_t index : in_order) {
      if (index != kDot && index != kDotDot) by_dos_name_.push_back(index);
    }
  } else {
    // The indexes go in ascending, so a stable sort leaves entries with equal DOS names in listing
    // order.
    std::stable_sort(
        by_dos_name_.begin(), by_dos_name_.end(),
        [&](uint32_t a, uint32_t b) { return dos_name(a) < dos_name(b); });
  }
  by_dos_name_.shrink_to_fit();
  for (uint32_t i = 0; i < count && rule.FindsCodePageForm(); ++i) {
    // On page 437 "é.txt" becomes the byte 0x82 and ".TXT"; the upper-casing leaves the page's own
    // letters alone. A name all in ASCII gives an empty form and is passed over.
    std::string form = UpperAsciiText(CodePageForm(name(i)));
    if (!form.empty() && IsPlainDosName(form)) {
      code_page_names_.push_back({DosName(form), i});
    }
  }
  // The index breaks ties, so that of entries with the same form FindOther returns the one listed
  // first.
  std::sort(code_page_names_.begin(), code_page_names_.end(),
            [](const OtherName& a, const OtherName& b) {
              return a.name.view() < b.name.view() ||
                     (a.name == b.name && a.index < b.index);
            });
  return 0;
}

int64_t DirectoryView::FindOther(const std::vector<OtherName>& names,
                                 std::string_view name) {
  // Needs `names` sorted by name. lower_bound stops at the first of equal names, so the sort's
  // tie-break decides which entry is found.
  auto it = std::lower_bound(names.begin(), names.end(), name,
                             [](const OtherName& other, std::string_view text) {
                               return other.name.view() < text;
                             });
  return it != names.end() && it->name.view() == name
             ? static_cast<int64_t>(it->index)
             : -1;
}

// Makes the key that folded_ is sorted by: a character with a page code from 128 up becomes that
// one byte, its case kept, and ASCII letters go to lower case. On page 437 "É.TXT" gives 0x90 and
// ".txt", while "é" gives 0x82, so the two do not match. Everything else, malformed bytes and
// pictures such as "☺" (code 1) included, is copied byte by byte.
std::string DirectoryView::FoldLinuxName(std::string_view name) const {
  const CodePage& page = rule_->code_page();
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t length = Utf8Length(name.substr(i));
    if (length > 1) {
      const int code = page.Code(name.substr(i, length));
      if (code >= 128) {
        key += static_cast<char>(code);
        i += length;
        continue;
      }
    }
    key += LowerAscii(name[i]);
    ++i;
  }
  return key;
}

// All or nothing: a single character without a code from 128 up makes the result empty. So does a
// name all in ASCII, whose form would be the name itself.
std::string DirectoryView::CodePageForm(std::string_view name) const {
  if (std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    return std::string();
  }
  const CodePage& page = rule_->code_page();
  std::string form;
  for (size_t i = 0; i < name.size();) {
    if (static_cast<unsigned char>(name[i]) < 0x80) {
      form += name[i++];
      continue;
    }
    const size_t length = Utf8Length(name.substr(i));
    const int code = length == 0 ? -1 : page.Code(name.substr(i, length));
    // Covers the -1 of malformed text or a character the page lacks, and also the pictures of the
    // control codes.
    if (code < 128) return std::string();
    form += static_cast<char>(code);
    i += length;
  }
  return form;
}

// Tries in turn the name the rule wants first, the request in the rule's case, the sorted DOS
// names, the second names and the code page forms. The result is an index into names_, or -1.
int64_t DirectoryView::FindDosName(std::string_view dos_name) {
  const std::string tried_first = rule_->NameTriedFirst(dos_name);
  if (!tried_first.empty()) {
    // An entry the rule hides has no DOS name.
    const int64_t found = MayHoldName(tried_first) ? FindName(tried_first) : -1;
    if (found >= 0 && !dos_names_[static_cast<size_t>(found)].empty()) {
      return found;
    }
  }
  DosName cased;
  // The search starts over with the cased name, so CaseOfRequest must return false for a name it
  // has already cased, or this would not end.
  if (rule_->CaseOfRequest(dos_name, &cased)) return FindDosName(cased.view());
  // A binary search, as DOSBox searches its sorted list, which holds "."
  // and ".." too: of two entries given the same name, this finds the one
  // DOSBox finds.
  const std::vector<uint32_t>& sorted = by_dos_name_;
  auto count_below = [&](std::string_view text) {
    return static_cast<size_t>(
        std::lower_bound(sorted.begin(), sorted.end(), text,
                         [&](uint32_t index, std::string_view t) {
                           return this->dos_name(index) < t;
                         }) -
        sorted.begin());
  };
  // SIZE_MAX means not worked out yet. For "!A", "A" and "B", one name sorts before ".", so "."
  // takes place 1 and ".." place 2, the added 1 counting "." itself.
  if (dot_at_ == SIZE_MAX) {
    dot_at_ = count_below(".");
    dot_dot_at_ = count_below("..") + 1;
  }
  if (rule_->FirstListedWins()) {
    // The sort kept the listing order among equal names.
    size_t first = count_below(dos_name);
    if (first < sorted.size() && this->dos_name(sorted[first]) == dos_name) {
      return sorted[first];
    }
  }
  const size_t dot_at = dot_at_;
  const size_t dot_dot_at = dot_dot_at_;
  auto at = [&](size_t place, int64_t* index) -> std::string_view {
    if (place == dot_at) return ".";
    if (place == dot_dot_at) return "..";
    // Skips the dot entries that lie before `place`: in the example above place 3 is sorted[1],
    // "A".
    size_t real =
        place - (place > dot_at ? 1 : 0) - (place > dot_dot_at ? 1 : 0);
    *index = sorted[real];
    return this->dos_name(sorted[real]);
  };
  int64_t low = 0;
  // The last place of a list two longer than `sorted`, as "." and ".." are in it.
  int64_t high = static_cast<int64_t>(sorted.size()) + 1;
  while (low <= high) {
    // Among equal names the first one hit wins, not the first listed: with five entries all named
    // "A", high is 6, the middle is 3, and that is the second of them.
    int64_t middle = (low + high) / 2;
    int64_t index = -1;
    std::string_view name = at(static_cast<size_t>(middle), &index);
    int order = dos_name.compare(name);
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      // A hit on "." or ".." leaves index at -1 and is no entry of the list, so the search ends
      // and the second names are tried.
      if (index >= 0) return index;
      break;
    }
  }
  // Made once, after the first search that fails, since asking the rule about every entry is
  // wasted while names are found directly.
  if (!second_names_made_) {
    second_names_made_ = true;
    for (uint32_t i = 0; i < names_.size(); ++i) {
      const DosName second = rule_->SecondName(name(i));
      if (!second.empty()) second_names_.push_back({second, i});
    }
    // Of entries with the same second name, the first in DOS name order
    // finds it.
    std::sort(second_names_.begin(), second_names_.end(),
              [&](const OtherName& a, const OtherName& b) {
                if (!(a.name == b.name)) return a.name.view() < b.name.view();
                return this->dos_name(a.index) < this->dos_name(b.index);
              });
  }
  int64_t found = FindOther(second_names_, dos_name);
  return found >= 0 ? found : FindOther(code_page_names_, dos_name);
}

// Goes through the entries in DOS name order with no table, so the first match in that order is
// returned. Entries the rule hides are not in that list, and a name with a character the page
// lacks is skipped.
int64_t DirectoryView::FindLongName(std::string_view name) {
  const CodePage& page = rule_->code_page();
  std::string codes;
  for (uint32_t index : by_dos_name_) {
    if (page.Codes(this->name(index), &codes) &&
        EqualsIgnoringAsciiCase(codes, name)) {
      return index;
    }
  }
  return -1;
}

// Adds to *matches the entries whose folded key is that of `name`, with `name` taken as bytes of
// the code page. The first folded one kept is the first listed, as folded_ is sorted by index
// among equal keys.
void DirectoryView::Scan(std::string_view name, Matches* matches) const {
  auto scan = [&](std::string_view range_key, std::string_view name_key,
                  Matches* into) {
    auto it = std::lower_bound(folded_.begin(), folded_.end(), range_key,
                               [](const FoldedName& entry, std::string_view k) {
                                 return entry.name < k;
                               });
    for (; it != folded_.end() && it->name == range_key; ++it) {
      const std::string_view entry = this->name(it->index);
      if (entry == name) {
        into->exact = true;
      } else if (it->name == name_key) {
        if (into->folded++ == 0) into->first_folded.assign(entry);
      }
    }
  };
  // The exact name is kept under its own key, which differs from the folded
  // one when it holds a character of the code page.
  const std::string name_key = LowerAsciiText(name);
  // For "É.txt" in UTF-8, name_key keeps the two bytes of "É" but the entry of that very name lies
  // under 0x90 and ".txt", so a second range is searched. Its keys all differ from name_key, so it
  // can add an exact match but no folded one.
  const std::string own_key = FoldLinuxName(name);
  scan(name_key, name_key, matches);
  if (own_key != name_key) {
    Matches exact_only;
    scan(own_key, name_key, &exact_only);
    matches->exact = matches->exact || exact_only.exact;
  }
}

bool DirectoryView::FindLastResort(std::string_view component,
                                   std::string* found) {
  if (!folded_made_) {
    folded_made_ = true;
    folded_.reserve(names_.size());
    for (uint32_t i = 0; i < names_.size(); ++i) {
      folded_.push_back({FoldLinuxName(name(i)), i});
    }
    std::sort(folded_.begin(), folded_.end(),
              [](const FoldedName& a, const FoldedName& b) {
                return a.name < b.name ||
                       (a.name == b.name && a.index < b.index);
              });
  }
  Matches whole;
  Scan(component, &whole);
  // Any match of the whole name settles it, so two folded matches fail here and the shortened name
  // is not tried.
  if (whole.exact || whole.folded > 0) return whole.Found(component, found);
  const std::string cut = CutTo83(component);
  if (cut.empty()) return false;
  Matches shortened;
  Scan(cut, &shortened);
  return shortened.Found(cut, found);
}

namespace {

// FNV-1a of `name`.
uint64_t NameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    // The cast matters where char is signed: a byte from 0x80 up would otherwise be extended with
    // ones and change the high bits of the hash as well.
    hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

// A false answer is certain, while true may be wrong and has to be confirmed by FindName. An empty
// directory gets one word of zeros and so answers false to every name.
bool DirectoryView::MayHoldName(std::string_view name) {
  // Two bits a name, of about 32 a name, at least 64: a name not held
  // passes about once in 300 tries.
  auto bits = [this](uint64_t hash, uint64_t* first, uint64_t* second) {
    // Works as a mask because the number of words is a power of two: 100 names want 3200 bits, so
    // words doubles to 64, which is 4096 bits and a mask of 4095.
    const uint64_t mask = name_filter_.size() * 64 - 1;
    *first = hash & mask;
    *second = (hash >> 32) & mask;
  };
  if (name_filter_.empty()) {
    size_t words = 1;
    while (words * 64 < names_.size() * 32) words *= 2;
    name_filter_.assign(words, 0);
    for (size_t i = 0; i < names_.size(); ++i) {
      uint64_t first = 0;
      uint64_t second = 0;
      bits(NameHash(this->name(i)), &first, &second);
      name_filter_[first / 64] |= uint64_t{1} << (first % 64);
      name_filter_[second / 64] |= uint64_t{1} << (second % 64);
    }
  }
  uint64_t first = 0;
  uint64_t second = 0;
  bits(NameHash(name), &first, &second);
  return ((name_filter_[first / 64] >> (first % 64)) & 1) != 0 &&
         ((name_filter_[second / 64] >> (second % 64)) & 1) != 0;
}

// Compares whole names byte for byte, case included. Entries the rule hides are found too, so
// FindDosName checks the DOS name of the result itself.
int64_t DirectoryView::FindName(std::string_view name) {
  if (!by_name_made_) {
    by_name_made_ = true;
    by_name_.resize(names_.size());
    for (uint32_t i = 0; i < by_name_.size(); ++i) by_name_[i] = i;
    std::sort(by_name_.begin(), by_name_.end(), [&](uint32_t a, uint32_t b) {
      return this->name(a) < this->name(b);
    });
  }
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                             [&](uint32_t index, std::string_view text) {
                               return this->name(index) < text;
                             });
  return it != by_name_.end() && this->name(*it) == name
             ? static_cast<int64_t>(*it)
             : -1;
}

DirectoryViews::DirectoryViews(FileSystem* file_system, size_t kept_entries)
    : file_system_(file_system),
      kept_entries_(kept_entries),
      rule_(&DosboxShortNames()) {}

// The views kept hold DOS names made by the old rule, so all are dropped, and pointers that Find
// returned end with them. The new rule must outlive the views made with it.
void DirectoryViews::SetRule(const ShortNameRule* rule) {
  rule_ = rule;
  kept_.clear();
}

size_t DirectoryViews::entries() const {
  size_t entries = 0;
  for (const Kept& kept : kept_) entries += kept.view->size();
  return entries;
}

// Two views stay even when their entries together exceed kept_entries_, so a caller can work with
// the two it used last.
void DirectoryViews::Trim() {
  // With more than two, the one used longest ago is neither of the two
  // used last.
  while (kept_.size() > 2 &&
         (kept_.size() > kKept || entries() > kept_entries_)) {
    kept_.erase(std::min_element(kept_.begin(), kept_.end(),
                                 [](const Kept& a, const Kept& b) {
                                   return a.last_used < b.last_used;
                                 }));
  }
}

// The pointer outlasts changes to kept_, which holds the views by unique_ptr, until Trim or
// SetRule drops the view. *error is written only when a directory is listed, so a caller should
// test the pointer. Paths are compared as text: "a" and "a/" make two views.
DirectoryView* DirectoryViews::Find(const std::string& directory, int* error) {
  for (Kept& kept : kept_) {
    if (kept.view->path() == directory) {
      kept.last_used = ++use_counter_;
      return kept.view.get();
    }
  }
  Kept made;
  made.view = std::make_unique<DirectoryView>();
  *error = made.view->List(file_system_, directory, *rule_);
  if (*error != 0) return nullptr;
  made.last_used = ++use_counter_;
  DirectoryView* view = made.view.get();
  kept_.push_back(std::move(made));
  // The views it replaces give their memory back here.
  Trim();
  return view;
}

}  // namespace oqlst
