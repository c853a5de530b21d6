#include "fileio/dos_name_resolver.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "encoding/cp437.h"
#include "fileio/ascii_text.h"
#include "platform/error_numbers.h"

namespace oqlst {
namespace {

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// A DOS name folded for comparison: ASCII letters in lower case, every
// other byte as it is.
std::string FoldDosName(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = LowerAscii(c);
  return key;
}

// A component of a DOS-form name for the last-resort lookup: no blanks at
// the end of its name part or of its extension, and no "." before an empty
// extension.
std::string CleanDosComponent(std::string_view component) {
  component = WithoutTrailingBlanks(component);
  if (component == "." || component == "..") return std::string(component);
  size_t dot = component.find('.');
  if (dot == std::string_view::npos) return std::string(component);
  std::string clean(WithoutTrailingBlanks(component.substr(0, dot)));
  // "NAME." has no extension.
  if (dot + 1 < component.size()) {
    clean += '.';
    clean += component.substr(dot + 1);
  }
  return clean;
}

// Whether DOS takes `c` in a name; bytes 128-255 are taken as the host
// wrote them.
bool IsDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (static_cast<unsigned char>(c) >= 128) return true;
  return std::string_view("$#@()!%{}`~_-.*?&'+^").find(c) !=
         std::string_view::npos;
}

// What DOS makes of a component a program opens: blanks dropped, ASCII
// letters in upper case, the name part cut to 8 and the extension to 3, no
// "." before an empty extension. False for one DOS refuses: a character it
// does not allow, or a second dot.
bool MakeDosComponent(std::string_view component, std::string* dos) {
  dos->clear();
  for (char c : component) {
    if (c == ' ') continue;
    c = UpperAscii(c);
    if (!IsDosNameCharacter(c)) return false;
    *dos += c;
  }
  size_t dot = dos->find('.');
  if (dot == std::string::npos) {
    if (dos->size() > 8) dos->resize(8);
    return true;
  }
  if (dos->find('.', dot + 1) != std::string::npos) return false;
  std::string extension = dos->substr(dot, 4);
  dos->resize(std::min<size_t>(dot, 8));
  if (extension.size() > 1) *dos += extension;
  return !dos->empty();
}

// The component as DOS cuts a name longer than 8.3: 8 bytes of name and 3
// of extension. Empty when it is not longer than 8.3.
std::string CutTo83(std::string_view component) {
  size_t dot = component.find('.');
  std::string_view name = component.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos
                                   ? std::string_view()
                                   : component.substr(dot + 1);
  if (name.size() <= 8 && extension.size() <= 3) return std::string();
  std::string cut(name.substr(0, 8));
  if (!extension.empty()) {
    cut += '.';
    cut += extension.substr(0, 3);
  }
  return cut;
}

// Whether `name` is a DOS name as it stands: a name part of 1 to 8 bytes,
// at most one dot and an extension of 1 to 3, no blank.
bool IsPlainDosName(std::string_view name) {
  if (name.find(' ') != std::string_view::npos) return false;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return !name.empty() && name.size() <= 8;
  std::string_view extension = name.substr(dot + 1);
  return dot >= 1 && dot <= 8 && !extension.empty() && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

// The name DOSBox Staging's overlay drive gives the mark of a file deleted
// on the drive, before the file's DOS name.
constexpr std::string_view kOverlayDeletedMark = "DBOVERLAY_DEL_";

// Room for the components of most names, made at once.
constexpr size_t kUsualComponents = 8;

// `component` added to `path` after one "/"; an empty path is the working
// directory.
void Append(std::string* path, std::string_view component) {
  if (!path->empty() && path->back() != '/') *path += '/';
  *path += component;
}

// `path` and `component` joined as Append joins them.
std::string Join(std::string_view path, std::string_view component) {
  std::string joined(path);
  Append(&joined, component);
  return joined;
}

// `base` and each of `parts` joined as Join joins them, in one string.
std::string JoinAll(const std::string& base,
                    const std::vector<std::string>& parts) {
  std::string joined = base;
  for (const std::string& part : parts) Append(&joined, part);
  return joined;
}

// The entry of the first other name equal to `name` in sorted `names`.
template <typename Other>
int64_t FindOther(const std::vector<Other>& names, std::string_view name) {
  auto it = std::lower_bound(names.begin(), names.end(), name,
                             [](const Other& other, std::string_view text) {
                               return other.name < text;
                             });
  return it != names.end() && it->name == name ? static_cast<int64_t>(it->index)
                                               : -1;
}

}  // namespace

void DosNameResolver::Matches::Consider(std::string_view entry,
                                        std::string_view entry_key,
                                        std::string_view name,
                                        std::string_view key) {
  if (entry == name) {
    exact = true;
  } else if (entry_key == key) {
    if (folded++ == 0) first_folded = entry;
  }
}

bool DosNameResolver::Matches::Found(std::string_view name,
                                     std::string* found) const {
  if (exact) {
    found->assign(name);
    return true;
  }
  if (folded != 1) return false;
  *found = first_folded;
  return true;
}

DosNameResolver::DosNameResolver(FileSystem* file_system)
    : file_system_(file_system), rule_(&DosboxShortNames()) {
  for (int code = 128; code < 256; ++code) {
    glyph_codes_.emplace_back(
        std::string(Cp437Glyph(static_cast<uint8_t>(code))),
        static_cast<uint8_t>(code));
  }
  std::sort(glyph_codes_.begin(), glyph_codes_.end());
}

void DosNameResolver::SetDrives(const DriveTable& drives) {
  drives_ = drives;
  rule_ = drives.emulator() == DriveTable::Emulator::kDosemu2
              ? static_cast<const ShortNameRule*>(&dosemu2_rule_)
              : &DosboxShortNames();
  real_paths_known_ = false;
  home_dos_paths_known_.fill(false);
  cache_.clear();
  last_directories_.valid = false;
}

void DosNameResolver::SetShortNameRule(const ShortNameRule* rule) {
  rule_ = rule;
  home_dos_paths_known_.fill(false);
  cache_.clear();
  last_directories_.valid = false;
}

bool DosNameResolver::IsDosForm(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      DriveTable::DriveIndex(name[0]) >= 0) {
    return true;
  }
  return name.find('\\') != std::string_view::npos;
}

std::string DosNameResolver::FoldLinuxName(std::string_view name) const {
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    unsigned char lead = static_cast<unsigned char>(name[i]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > 1 && i + length <= name.size()) {
      std::string_view glyph = name.substr(i, length);
      auto it =
          std::lower_bound(glyph_codes_.begin(), glyph_codes_.end(), glyph,
                           [](const auto& entry, std::string_view text) {
                             return entry.first < text;
                           });
      if (it != glyph_codes_.end() && it->first == glyph) {
        key += static_cast<char>(it->second);
        i += length;
        continue;
      }
    }
    key += LowerAscii(name[i]);
    ++i;
  }
  return key;
}

std::string DosNameResolver::Cp437Form(std::string_view name) const {
  if (std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    return std::string();
  }
  std::string form;
  bool other_than_ascii = false;
  for (size_t i = 0; i < name.size();) {
    unsigned char lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) {
      form += name[i++];
      continue;
    }
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > name.size()) return std::string();
    std::string_view glyph = name.substr(i, length);
    auto it = std::lower_bound(glyph_codes_.begin(), glyph_codes_.end(), glyph,
                               [](const auto& entry, std::string_view text) {
                                 return entry.first < text;
                               });
    if (it == glyph_codes_.end() || it->first != glyph) return std::string();
    form += static_cast<char>(it->second);
    other_than_ascii = true;
    i += length;
  }
  return other_than_ascii ? form : std::string();
}

DosNameResolver::CachedDirectory* DosNameResolver::Keep(
    CachedDirectory directory) {
  directory.last_used = ++use_counter_;
  if (cache_.size() < kCachedDirectories) {
    cache_.push_back(std::move(directory));
    return &cache_.back();
  }
  auto oldest =
      std::min_element(cache_.begin(), cache_.end(),
                       [](const CachedDirectory& a, const CachedDirectory& b) {
                         return a.last_used < b.last_used;
                       });
  // The view it replaces gives its memory back here.
  *oldest = std::move(directory);
  return &*oldest;
}

DosNameResolver::CachedDirectory* DosNameResolver::View(
    const std::string& directory, int* error) {
  for (CachedDirectory& kept : cache_) {
    if (kept.path == directory) {
      kept.last_used = ++use_counter_;
      return &kept;
    }
  }
  CachedDirectory view;
  view.path = directory;
  std::unique_ptr<ShortNameRule::Namer> namer = rule_->StartDirectory();
  std::string listed = directory.empty() ? std::string(".") : directory;
  *error =
      file_system_->ListDirectory(listed.c_str(), [&](std::string_view entry) {
        view.names.emplace_back(entry);
        view.dos_names.push_back(namer->Next(entry));
        return true;
      });
  if (*error != 0) return nullptr;
  namer.reset();
  view.names.shrink_to_fit();
  view.dos_names.shrink_to_fit();
  const uint32_t count = static_cast<uint32_t>(view.names.size());
  view.by_dos_name.resize(count);
  for (uint32_t i = 0; i < count; ++i) view.by_dos_name[i] = i;
  std::stable_sort(view.by_dos_name.begin(), view.by_dos_name.end(),
                   [&](uint32_t a, uint32_t b) {
                     return view.dos_names[a] < view.dos_names[b];
                   });
  for (uint32_t i = 0; i < count; ++i) {
    std::string form = Cp437Form(view.names[i]);
    for (char& c : form) c = UpperAscii(c);
    if (!form.empty() && IsPlainDosName(form)) {
      view.glyph_names.push_back({std::move(form), i});
    }
  }
  std::sort(view.glyph_names.begin(), view.glyph_names.end(),
            [](const OtherName& a, const OtherName& b) {
              return a.name < b.name || (a.name == b.name && a.index < b.index);
            });
  return Keep(std::move(view));
}

int64_t DosNameResolver::FindDosName(CachedDirectory* view,
                                     const std::string& dos_name) {
  // Searched by halves as DOSBox searches its sorted list, which holds "."
  // and ".." too: of two entries given the same name, this finds the one
  // DOSBox finds.
  const std::vector<uint32_t>& sorted = view->by_dos_name;
  auto count_below = [&](std::string_view text) {
    return static_cast<size_t>(
        std::lower_bound(sorted.begin(), sorted.end(), text,
                         [&](uint32_t index, std::string_view t) {
                           return view->dos_names[index] < t;
                         }) -
        sorted.begin());
  };
  if (view->dot_at == SIZE_MAX) {
    view->dot_at = count_below(".");
    view->dot_dot_at = count_below("..") + 1;
  }
  if (rule_->FirstListedWins()) {
    // The sort kept the listing order among equal names.
    size_t first = count_below(dos_name);
    if (first < sorted.size() && view->dos_names[sorted[first]] == dos_name) {
      return sorted[first];
    }
  }
  const size_t dot_at = view->dot_at;
  const size_t dot_dot_at = view->dot_dot_at;
  auto at = [&](size_t place, int64_t* index) -> std::string_view {
    if (place == dot_at) return ".";
    if (place == dot_dot_at) return "..";
    size_t real =
        place - (place > dot_at ? 1 : 0) - (place > dot_dot_at ? 1 : 0);
    *index = sorted[real];
    return view->dos_names[sorted[real]];
  };
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(sorted.size()) + 1;
  while (low <= high) {
    int64_t middle = (low + high) / 2;
    int64_t index = -1;
    std::string_view name = at(static_cast<size_t>(middle), &index);
    int order = std::string_view(dos_name).compare(name);
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      if (index >= 0) return index;
      break;
    }
  }
  if (!view->second_names_made) {
    view->second_names_made = true;
    for (uint32_t i = 0; i < view->names.size(); ++i) {
      std::string second = rule_->SecondName(view->names[i]);
      if (!second.empty()) view->second_names.push_back({std::move(second), i});
    }
    // Of entries with the same second name, the first in DOS name order
    // finds it.
    std::sort(view->second_names.begin(), view->second_names.end(),
              [&](const OtherName& a, const OtherName& b) {
                if (a.name != b.name) return a.name < b.name;
                return view->dos_names[a.index] < view->dos_names[b.index];
              });
  }
  int64_t found = FindOther(view->second_names, dos_name);
  return found >= 0 ? found : FindOther(view->glyph_names, dos_name);
}

bool DosNameResolver::FindLastResort(CachedDirectory* view,
                                     std::string_view component,
                                     std::string* found) {
  if (!view->folded_made) {
    view->folded_made = true;
    view->folded.reserve(view->names.size());
    for (uint32_t i = 0; i < view->names.size(); ++i) {
      view->folded.push_back({FoldLinuxName(view->names[i]), i});
    }
    std::sort(view->folded.begin(), view->folded.end(),
              [](const FoldedEntry& a, const FoldedEntry& b) {
                return a.key < b.key || (a.key == b.key && a.index < b.index);
              });
  }
  auto scan = [&](std::string_view range_key, std::string_view name,
                  std::string_view name_key, Matches* matches) {
    auto it =
        std::lower_bound(view->folded.begin(), view->folded.end(), range_key,
                         [](const FoldedEntry& entry, std::string_view k) {
                           return entry.key < k;
                         });
    for (; it != view->folded.end() && it->key == range_key; ++it) {
      matches->Consider(view->names[it->index], it->key, name, name_key);
    }
  };
  // The exact name is kept under its own key, which differs from the folded
  // one when it holds a glyph.
  auto scan_name = [&](std::string_view name, Matches* matches) {
    const std::string name_key = FoldDosName(name);
    const std::string own_key = FoldLinuxName(name);
    scan(name_key, name, name_key, matches);
    if (own_key != name_key) {
      Matches exact_only;
      scan(own_key, name, name_key, &exact_only);
      matches->exact = matches->exact || exact_only.exact;
    }
  };
  Matches whole;
  scan_name(component, &whole);
  if (whole.exact || whole.folded > 0) return whole.Found(component, found);
  const std::string cut = CutTo83(component);
  if (cut.empty()) return false;
  Matches shortened;
  scan_name(cut, &shortened);
  return shortened.Found(cut, found);
}

int DosNameResolver::Lookup(const std::string& directory,
                            std::string_view component, bool dos_form,
                            std::string* found, bool* last_resort) {
  int error = 0;
  CachedDirectory* view = View(directory, &error);
  if (view == nullptr) {
    // A directory that may be searched but not read still finds a name
    // given exactly.
    std::string exact_component =
        dos_form ? CleanDosComponent(component) : std::string(component);
    std::string exact = Join(directory, exact_component);
    if (file_system_->Probe(exact.c_str()) == NodeKind::kMissing) {
      return error == kErrorPathNotFound ? kErrorPathNotFound
                                         : kErrorFileNotFound;
    }
    found->assign(exact_component);
    if (dos_form) *last_resort = true;
    return 0;
  }
  if (dos_form) {
    std::string dos_name;
    if (MakeDosComponent(component, &dos_name)) {
      int64_t index = FindDosName(view, dos_name);
      if (index >= 0) {
        *found = view->names[static_cast<size_t>(index)];
        return 0;
      }
    }
    if (!FindLastResort(view, CleanDosComponent(component), found)) {
      return kErrorFileNotFound;
    }
    *last_resort = true;
    return 0;
  }
  if (!FindLastResort(view, component, found)) return kErrorFileNotFound;
  if (*found != component) *last_resort = true;
  return 0;
}

void DosNameResolver::FindRealPaths() {
  if (real_paths_known_) return;
  real_paths_known_ = true;
  if (file_system_->RealPath(".", &real_home_) != 0) real_home_.clear();
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    const std::string* root = drives_.Root(drive);
    if (root == nullptr ||
        file_system_->RealPath(root->c_str(),
                               &real_roots_[static_cast<size_t>(drive)]) != 0) {
      real_roots_[static_cast<size_t>(drive)].clear();
    }
  }
}

bool DosNameResolver::RootHoldsHome(int drive, size_t* depth) {
  FindRealPaths();
  const std::string& home = real_home_;
  const std::string& real_root = real_roots_[static_cast<size_t>(drive)];
  if (home.empty() || real_root.empty()) return false;
  *depth = real_root.size();
  return home == real_root || real_root == "/" ||
         (home.starts_with(real_root) && home[real_root.size()] == '/');
}

size_t DosNameResolver::HomeLevels(int drive) {
  const std::string& real_root = real_roots_[static_cast<size_t>(drive)];
  std::string_view below =
      std::string_view(real_home_)
          .substr(std::min(real_root.size(), real_home_.size()));
  size_t levels = 0;
  bool in_name = false;
  for (char c : below) {
    if (c != '/' && !in_name) ++levels;
    in_name = c != '/';
  }
  return levels;
}

int DosNameResolver::DriveHoldingHome() {
  int best = -1;
  size_t best_depth = 0;
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    size_t depth = 0;
    if (RootHoldsHome(drive, &depth) && (best < 0 || depth > best_depth)) {
      best = drive;
      best_depth = depth;
    }
  }
  return best;
}

bool DosNameResolver::MayExistAsStored(std::string_view name) {
  if (name.empty() || name[0] == '/') return true;
  const std::string_view first = name.substr(0, name.find('/'));
  if (first == "." || first == "..") return true;
  int error = 0;
  CachedDirectory* home = View(std::string(), &error);
  if (home == nullptr) {
    const std::string exact(first);
    return file_system_->Probe(exact.c_str()) != NodeKind::kMissing;
  }
  if (!home->by_name_made) {
    home->by_name_made = true;
    home->by_name.resize(home->names.size());
    for (uint32_t i = 0; i < home->by_name.size(); ++i) home->by_name[i] = i;
    std::sort(home->by_name.begin(), home->by_name.end(),
              [&](uint32_t a, uint32_t b) {
                return home->names[a] < home->names[b];
              });
  }
  return std::binary_search(
      home->by_name.begin(), home->by_name.end(), first,
      [&](const auto& a, const auto& b) {
        auto text = [&](const auto& x) -> std::string_view {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, uint32_t>) {
            return home->names[x];
          } else {
            return x;
          }
        };
        return text(a) < text(b);
      });
}

int DosNameResolver::Resolve(std::string_view name, Resolution* result) {
  const bool dos_form = IsDosForm(name);
  // Where the components start: the working directory (empty), "/", or a
  // drive's root or a directory on a drive, which ".." cannot leave.
  std::string base;
  bool on_drive = false;
  // How many ".." the start allows before the drive's root.
  size_t levels_up = 0;
  std::string_view rest = name;
  // The drive the name is on, and whether it starts at the home's place
  // there rather than at its root; -1 for none.
  int name_drive = -1;
  bool from_home = false;
  if (dos_form) {
    int drive = -1;
    bool from_root = false;
    if (name.size() >= 2 && name[1] == ':' &&
        DriveTable::DriveIndex(name[0]) >= 0) {
      drive = DriveTable::DriveIndex(name[0]);
      rest.remove_prefix(2);
      from_root = !rest.empty() && IsDosSeparator(rest[0]);
      if (drives_.Root(drive) == nullptr) return kErrorInvalidDrive;
      // X:NAME is relative to X's current directory: the home's place in X
      // when X holds the home, else X's root.
      size_t depth = 0;
      name_drive = drive;
      if (!from_root && RootHoldsHome(drive, &depth)) {
        on_drive = true;
        levels_up = HomeLevels(drive);
        from_home = true;
        drive = -1;
      }
    } else if (!rest.empty() && IsDosSeparator(rest[0])) {
      drive = drives_.current() >= 0 ? drives_.current() : DriveHoldingHome();
      if (drives_.Root(drive) == nullptr) return kErrorInvalidDrive;
      name_drive = drive;
    } else {
      // Relative to the home: on the deepest drive holding it, if any.
      int home_drive = DriveHoldingHome();
      if (home_drive >= 0) {
        on_drive = true;
        levels_up = HomeLevels(home_drive);
        name_drive = home_drive;
        from_home = true;
      }
    }
    if (drive >= 0) {
      // A drive whose root is the home itself is reached by names relative
      // to it, which the system finds faster.
      size_t depth = 0;
      if (!(RootHoldsHome(drive, &depth) && depth == real_home_.size())) {
        base = *drives_.Root(drive);
      }
      on_drive = true;
      levels_up = 0;
    }
  } else if (!name.empty() && name[0] == '/') {
    base = "/";
  }

  std::vector<std::string> components;
  components.reserve(kUsualComponents);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() &&
           !(dos_form ? IsDosSeparator(rest[end]) : rest[end] == '/')) {
      ++end;
    }
    std::string component(rest.substr(0, end));
    if (dos_form) {
      // Blanks are no part of a DOS name; "." and ".." are known without
      // them.
      std::string without_blanks = component;
      std::erase(without_blanks, ' ');
      if (without_blanks.empty() || without_blanks == "." ||
          without_blanks == "..") {
        component = std::move(without_blanks);
      }
    }
    if (!component.empty()) components.push_back(std::move(component));
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
  }

  const std::string* overlay =
      name_drive >= 0 ? drives_.Overlay(name_drive) : nullptr;
  if (overlay != nullptr) {
    switch (FindInOverlay(name_drive, from_home, components, &result->path)) {
      case OverlayFinding::kFound:
        result->last_resort = false;
        return 0;
      case OverlayFinding::kHidden:
        return kErrorFileNotFound;
      case OverlayFinding::kNothing:
        break;
    }
  }

  // The components found so far, below `base`.
  std::vector<std::string> found;
  found.reserve(components.size());
  bool last_resort = false;
  size_t first = 0;
  const size_t directories = components.empty() ? 0 : components.size() - 1;
  LastDirectories& last = last_directories_;
  if (last.valid && last.dos_form == dos_form && last.base == base &&
      std::equal(components.begin(),
                 components.begin() + static_cast<ptrdiff_t>(directories),
                 last.components.begin(), last.components.end())) {
    found = last.found;
    last_resort = last.last_resort;
    first = directories;
  }
  for (size_t i = first; i < components.size(); ++i) {
    if (i == directories && i > 0 && first == 0) {
      // Kept only when every component so far was looked up.
      bool looked_up = found.size() == directories;
      for (size_t j = 0; looked_up && j < directories; ++j) {
        looked_up = components[j] != "." && components[j] != "..";
      }
      last.valid = looked_up;
      if (looked_up) {
        last.dos_form = dos_form;
        last.base = base;
        last.components.assign(
            components.begin(),
            components.begin() + static_cast<ptrdiff_t>(directories));
        last.found = found;
        last.last_resort = last_resort;
      }
    }
    const std::string& component = components[i];
    if (component == "." || component == "..") {
      if (!dos_form || component == ".") {
        // Linux's own meaning, left to the system.
        if (!dos_form) found.push_back(component);
        continue;
      }
      if (!found.empty() && found.back() != "..") {
        found.pop_back();
      } else if (on_drive && levels_up == 0) {
        return kErrorPathNotFound;
      } else {
        if (on_drive) --levels_up;
        found.push_back(component);
      }
      continue;
    }
    const std::string directory = JoinAll(base, found);
    std::string entry;
    int error = Lookup(directory, component, dos_form, &entry, &last_resort);
    if (error != 0) {
      return i + 1 == components.size() ? error : kErrorPathNotFound;
    }
    found.push_back(std::move(entry));
  }
  std::string path = JoinAll(base, found);
  if (path.empty()) path = ".";
  if (overlay != nullptr && !found.empty()) {
    // DOSBox-X's overlay also holds a file by the Linux names the drive's
    // own directory gives it.
    std::vector<std::string> below_root;
    if (base.empty()) below_root = HomeBelowRoot(name_drive);
    bool inside = true;
    for (const std::string& component : found) {
      if (component != "..") {
        below_root.push_back(component);
      } else if (below_root.empty()) {
        inside = false;
        break;
      } else {
        below_root.pop_back();
      }
    }
    std::string in_overlay = JoinAll(*overlay, below_root);
    if (inside && !below_root.empty() &&
        file_system_->Probe(in_overlay.c_str()) != NodeKind::kMissing) {
      path = std::move(in_overlay);
    }
  }
  result->path = std::move(path);
  result->last_resort = last_resort;
  return 0;
}

std::vector<std::string> DosNameResolver::HomeBelowRoot(int drive) {
  std::vector<std::string> components;
  const std::string& real_root = real_roots_[static_cast<size_t>(drive)];
  size_t depth = 0;
  if (!RootHoldsHome(drive, &depth)) return components;
  std::string_view below =
      std::string_view(real_home_)
          .substr(std::min(real_root.size(), real_home_.size()));
  while (!below.empty()) {
    size_t end = std::min(below.find('/'), below.size());
    if (end > 0) components.emplace_back(below.substr(0, end));
    below.remove_prefix(end < below.size() ? end + 1 : end);
  }
  return components;
}

bool DosNameResolver::HomeDosPath(int drive,
                                  std::vector<std::string>* dos_path) {
  const size_t index = static_cast<size_t>(drive);
  if (!home_dos_paths_known_[index]) {
    home_dos_paths_known_[index] = true;
    home_dos_path_found_[index] = true;
    home_dos_paths_[index].clear();
    FindRealPaths();
    std::string directory = real_roots_[index];
    for (const std::string& component : HomeBelowRoot(drive)) {
      int error = 0;
      CachedDirectory* view = View(directory, &error);
      const size_t at =
          view == nullptr
              ? 0
              : static_cast<size_t>(std::find(view->names.begin(),
                                              view->names.end(), component) -
                                    view->names.begin());
      if (view == nullptr || at == view->names.size()) {
        home_dos_path_found_[index] = false;
        break;
      }
      home_dos_paths_[index].push_back(view->dos_names[at]);
      Append(&directory, component);
    }
  }
  if (!home_dos_path_found_[index]) return false;
  *dos_path = home_dos_paths_[index];
  return true;
}

DosNameResolver::OverlayFinding DosNameResolver::FindInOverlay(
    int drive, bool from_home, const std::vector<std::string>& components,
    std::string* path) {
  // The name as DOS makes it whole before the drive opens it: from the
  // drive's root, "." and ".." gone, each component what DOS makes of it.
  std::vector<std::string> dos_path;
  if (from_home && !HomeDosPath(drive, &dos_path)) {
    return OverlayFinding::kNothing;
  }
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (dos_path.empty()) return OverlayFinding::kNothing;
      dos_path.pop_back();
      continue;
    }
    std::string dos;
    if (!MakeDosComponent(component, &dos)) return OverlayFinding::kNothing;
    dos_path.push_back(std::move(dos));
  }
  if (dos_path.empty()) return OverlayFinding::kNothing;
  const std::string& overlay = *drives_.Overlay(drive);
  // The overlay holds that name as it stands, its bytes above 127 raw
  // (DOSBox Staging) or as their code page 437 glyphs in UTF-8 (DOSBox-X).
  std::string in_overlay = JoinAll(overlay, dos_path);
  if (file_system_->Probe(in_overlay.c_str()) != NodeKind::kMissing) {
    *path = std::move(in_overlay);
    return OverlayFinding::kFound;
  }
  std::string glyphs;
  for (char c : in_overlay.substr(overlay.size())) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (code >= 128) {
      glyphs += Cp437Glyph(code);
    } else {
      glyphs += c;
    }
  }
  if (glyphs.size() != in_overlay.size() - overlay.size()) {
    std::string in_glyphs = overlay + glyphs;
    if (file_system_->Probe(in_glyphs.c_str()) != NodeKind::kMissing) {
      *path = std::move(in_glyphs);
      return OverlayFinding::kFound;
    }
  }
  // A name the host deleted on the drive is marked so beside it in the
  // overlay, and its file in the drive's directory is no longer seen.
  std::string mark = std::string(kOverlayDeletedMark) + dos_path.back();
  dos_path.back() = std::move(mark);
  if (file_system_->HasEntry(JoinAll(overlay, dos_path).c_str())) {
    return OverlayFinding::kHidden;
  }
  return OverlayFinding::kNothing;
}

}  // namespace oqlst
