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
    if (exact) {
      found->assign(name);
      return true;
    }
    if (folded != 1) return false;
    *found = first_folded;
    return true;
  }
};

int DirectoryView::List(FileSystem* file_system, const std::string& path,
                        const ShortNameRule& rule) {
  *this = DirectoryView();
  rule_ = &rule;
  path_ = path;
  std::unique_ptr<ShortNameRule::Namer> namer = rule.StartDirectory();
  const std::string listed = path.empty() ? std::string(".") : path;
  int error =
      file_system->ListDirectory(listed.c_str(), [&](std::string_view entry) {
        names_.emplace_back(entry);
        dos_names_.push_back(namer->Next(entry));
        return true;
      });
  if (error != 0) {
    names_.clear();
    dos_names_.clear();
    return error;
  }
  namer.reset();
  names_.shrink_to_fit();
  dos_names_.shrink_to_fit();
  const uint32_t count = static_cast<uint32_t>(names_.size());
  by_dos_name_.resize(count);
  for (uint32_t i = 0; i < count; ++i) by_dos_name_[i] = i;
  std::stable_sort(
      by_dos_name_.begin(), by_dos_name_.end(),
      [&](uint32_t a, uint32_t b) { return dos_names_[a] < dos_names_[b]; });
  for (uint32_t i = 0; i < count; ++i) {
    std::string form = UpperAsciiText(CodePageForm(names_[i]));
    if (!form.empty() && IsPlainDosName(form)) {
      code_page_names_.push_back({std::move(form), i});
    }
  }
  std::sort(code_page_names_.begin(), code_page_names_.end(),
            [](const OtherName& a, const OtherName& b) {
              return a.name < b.name || (a.name == b.name && a.index < b.index);
            });
  return 0;
}

int64_t DirectoryView::FindOther(const std::vector<OtherName>& names,
                                 std::string_view name) {
  auto it = std::lower_bound(names.begin(), names.end(), name,
                             [](const OtherName& other, std::string_view text) {
                               return other.name < text;
                             });
  return it != names.end() && it->name == name ? static_cast<int64_t>(it->index)
                                               : -1;
}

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
    if (code < 128) return std::string();
    form += static_cast<char>(code);
    i += length;
  }
  return form;
}

int64_t DirectoryView::FindDosName(std::string_view dos_name) {
  // A binary search, as DOSBox searches its sorted list, which holds "."
  // and ".." too: of two entries given the same name, this finds the one
  // DOSBox finds.
  const std::vector<uint32_t>& sorted = by_dos_name_;
  auto count_below = [&](std::string_view text) {
    return static_cast<size_t>(
        std::lower_bound(sorted.begin(), sorted.end(), text,
                         [&](uint32_t index, std::string_view t) {
                           return dos_names_[index] < t;
                         }) -
        sorted.begin());
  };
  if (dot_at_ == SIZE_MAX) {
    dot_at_ = count_below(".");
    dot_dot_at_ = count_below("..") + 1;
  }
  if (rule_->FirstListedWins()) {
    // The sort kept the listing order among equal names.
    size_t first = count_below(dos_name);
    if (first < sorted.size() && dos_names_[sorted[first]] == dos_name) {
      return sorted[first];
    }
  }
  const size_t dot_at = dot_at_;
  const size_t dot_dot_at = dot_dot_at_;
  auto at = [&](size_t place, int64_t* index) -> std::string_view {
    if (place == dot_at) return ".";
    if (place == dot_dot_at) return "..";
    size_t real =
        place - (place > dot_at ? 1 : 0) - (place > dot_dot_at ? 1 : 0);
    *index = sorted[real];
    return dos_names_[sorted[real]];
  };
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(sorted.size()) + 1;
  while (low <= high) {
    int64_t middle = (low + high) / 2;
    int64_t index = -1;
    std::string_view name = at(static_cast<size_t>(middle), &index);
    int order = dos_name.compare(name);
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      if (index >= 0) return index;
      break;
    }
  }
  if (!second_names_made_) {
    second_names_made_ = true;
    for (uint32_t i = 0; i < names_.size(); ++i) {
      std::string second = rule_->SecondName(names_[i]);
      if (!second.empty()) second_names_.push_back({std::move(second), i});
    }
    // Of entries with the same second name, the first in DOS name order
    // finds it.
    std::sort(second_names_.begin(), second_names_.end(),
              [&](const OtherName& a, const OtherName& b) {
                if (a.name != b.name) return a.name < b.name;
                return dos_names_[a.index] < dos_names_[b.index];
              });
  }
  int64_t found = FindOther(second_names_, dos_name);
  return found >= 0 ? found : FindOther(code_page_names_, dos_name);
}

void DirectoryView::Scan(std::string_view name, Matches* matches) const {
  auto scan = [&](std::string_view range_key, std::string_view name_key,
                  Matches* into) {
    auto it = std::lower_bound(folded_.begin(), folded_.end(), range_key,
                               [](const OtherName& entry, std::string_view k) {
                                 return entry.name < k;
                               });
    for (; it != folded_.end() && it->name == range_key; ++it) {
      const std::string& entry = names_[it->index];
      if (entry == name) {
        into->exact = true;
      } else if (it->name == name_key) {
        if (into->folded++ == 0) into->first_folded = entry;
      }
    }
  };
  // The exact name is kept under its own key, which differs from the folded
  // one when it holds a character of the code page.
  const std::string name_key = LowerAsciiText(name);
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
      folded_.push_back({FoldLinuxName(names_[i]), i});
    }
    std::sort(folded_.begin(), folded_.end(),
              [](const OtherName& a, const OtherName& b) {
                return a.name < b.name ||
                       (a.name == b.name && a.index < b.index);
              });
  }
  Matches whole;
  Scan(component, &whole);
  if (whole.exact || whole.folded > 0) return whole.Found(component, found);
  const std::string cut = CutTo83(component);
  if (cut.empty()) return false;
  Matches shortened;
  Scan(cut, &shortened);
  return shortened.Found(cut, found);
}

int64_t DirectoryView::FindName(std::string_view name) {
  if (!by_name_made_) {
    by_name_made_ = true;
    by_name_.resize(names_.size());
    for (uint32_t i = 0; i < by_name_.size(); ++i) by_name_[i] = i;
    std::sort(by_name_.begin(), by_name_.end(),
              [&](uint32_t a, uint32_t b) { return names_[a] < names_[b]; });
  }
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                             [&](uint32_t index, std::string_view text) {
                               return names_[index] < text;
                             });
  return it != by_name_.end() && names_[*it] == name ? static_cast<int64_t>(*it)
                                                     : -1;
}

DirectoryViews::DirectoryViews(FileSystem* file_system)
    : file_system_(file_system), rule_(&DosboxShortNames()) {}

void DirectoryViews::SetRule(const ShortNameRule* rule) {
  rule_ = rule;
  kept_.clear();
}

DirectoryView* DirectoryViews::Find(const std::string& directory, int* error) {
  for (Kept& kept : kept_) {
    if (kept.view.path() == directory) {
      kept.last_used = ++use_counter_;
      return &kept.view;
    }
  }
  Kept made;
  *error = made.view.List(file_system_, directory, *rule_);
  if (*error != 0) return nullptr;
  made.last_used = ++use_counter_;
  if (kept_.size() < kKept) {
    kept_.push_back(std::move(made));
    return &kept_.back().view;
  }
  auto oldest = std::min_element(
      kept_.begin(), kept_.end(),
      [](const Kept& a, const Kept& b) { return a.last_used < b.last_used; });
  // The view it replaces gives its memory back here.
  *oldest = std::move(made);
  return &oldest->view;
}

}  // namespace oqlst
