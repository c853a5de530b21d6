#include "fileio/dos_name_resolver.h"

#include <algorithm>

#include "platform/error_numbers.h"

namespace oqlst {
namespace {

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// A DOS name folded for comparison: ASCII letters in lower case, every
// other byte as it is.
std::string FoldDosName(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = LowerAscii(c);
  return key;
}

std::string_view DropTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A component of a DOS-form name as DOS takes it: no blanks at the end of
// its name part or of its extension, and no "." before an empty extension.
std::string CleanDosComponent(std::string_view component) {
  component = DropTrailingBlanks(component);
  if (component == "." || component == "..") return std::string(component);
  size_t dot = component.find('.');
  if (dot == std::string_view::npos) return std::string(component);
  std::string clean(DropTrailingBlanks(component.substr(0, dot)));
  // "NAME." has no extension.
  if (dot + 1 < component.size()) {
    clean += '.';
    clean += component.substr(dot + 1);
  }
  return clean;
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

// `path` and `component` joined by one "/"; an empty path is the working
// directory.
std::string Join(std::string_view path, std::string_view component) {
  std::string joined(path);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += component;
  return joined;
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

DosNameResolver::DosNameResolver(FileSystem* file_system, GlyphFunction glyphs)
    : file_system_(file_system) {
  if (glyphs != nullptr) {
    for (int code = 128; code < 256; ++code) {
      glyph_codes_.emplace_back(std::string(glyphs(static_cast<uint8_t>(code))),
                                static_cast<uint8_t>(code));
    }
    std::sort(glyph_codes_.begin(), glyph_codes_.end());
  }
}

void DosNameResolver::SetDrives(const DriveTable& drives) {
  drives_ = drives;
  real_paths_known_ = false;
  cache_.clear();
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

DosNameResolver::CachedDirectory* DosNameResolver::Cached(
    const std::string& directory) {
  for (CachedDirectory& kept : cache_) {
    if (kept.path == directory) return &kept;
  }
  return nullptr;
}

void DosNameResolver::Keep(CachedDirectory directory) {
  if (cache_.size() < kCachedDirectories) {
    cache_.push_back(std::move(directory));
    return;
  }
  auto oldest =
      std::min_element(cache_.begin(), cache_.end(),
                       [](const CachedDirectory& a, const CachedDirectory& b) {
                         return a.last_used < b.last_used;
                       });
  *oldest = std::move(directory);
}

int DosNameResolver::Lookup(const std::string& directory,
                            std::string_view component, std::string* found) {
  const std::string key = FoldDosName(component);
  const std::string cut = CutTo83(component);
  const std::string cut_key = FoldDosName(cut);
  Matches whole;
  Matches shortened;

  if (CachedDirectory* kept = Cached(directory)) {
    kept->last_used = ++use_counter_;
    auto scan = [&](std::string_view range_key, std::string_view name,
                    std::string_view name_key, Matches* matches) {
      auto it = std::lower_bound(
          kept->entries.begin(), kept->entries.end(), range_key,
          [](const Entry& entry, std::string_view k) { return entry.key < k; });
      for (; it != kept->entries.end() && it->key == range_key; ++it) {
        matches->Consider(it->name, it->key, name, name_key);
      }
    };
    // The exact name is kept under its own key, which differs from the
    // folded one when it holds a glyph.
    auto scan_name = [&](std::string_view name, std::string_view name_key,
                         Matches* matches) {
      std::string own_key = FoldLinuxName(name);
      scan(name_key, name, name_key, matches);
      if (own_key != name_key) {
        Matches exact_only;
        scan(own_key, name, name_key, &exact_only);
        matches->exact = matches->exact || exact_only.exact;
      }
    };
    scan_name(component, key, &whole);
    if (!cut.empty()) scan_name(cut, cut_key, &shortened);
  } else {
    CachedDirectory listing{directory, {}, 0};
    bool keep = true;
    std::string listed = directory.empty() ? std::string(".") : directory;
    int error = file_system_->ListDirectory(listed.c_str(), [&](std::string_view
                                                                    entry) {
      std::string entry_key = FoldLinuxName(entry);
      whole.Consider(entry, entry_key, component, key);
      if (!cut.empty()) shortened.Consider(entry, entry_key, cut, cut_key);
      if (keep && listing.entries.size() >= kMaxCachedEntries) {
        keep = false;
        std::vector<Entry>().swap(listing.entries);
      }
      if (keep) {
        listing.entries.push_back({std::move(entry_key), std::string(entry)});
      }
      return true;
    });
    if (error != 0) {
      // A directory that may be searched but not read still finds a name
      // given exactly.
      std::string exact = Join(directory, component);
      if (file_system_->Probe(exact.c_str()) == NodeKind::kMissing) {
        return error == kErrorPathNotFound ? kErrorPathNotFound
                                           : kErrorFileNotFound;
      }
      found->assign(component);
      return 0;
    }
    if (keep) {
      std::sort(listing.entries.begin(), listing.entries.end(),
                [](const Entry& a, const Entry& b) { return a.key < b.key; });
      listing.last_used = ++use_counter_;
      Keep(std::move(listing));
    }
  }

  bool known = whole.exact || whole.folded > 0
                   ? whole.Found(component, found)
                   : !cut.empty() && shortened.Found(cut, found);
  return known ? 0 : kErrorFileNotFound;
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
  const std::string first(name.substr(0, name.find('/')));
  if (first == "." || first == "..") return true;
  std::string found;
  return Lookup(std::string(), first, &found) == 0 && found == first;
}

int DosNameResolver::Resolve(std::string_view name, std::string* path) {
  const bool dos_form = IsDosForm(name);
  // Where the components start: the working directory (empty), "/", or a
  // drive's root, which ".." cannot leave.
  std::string base;
  bool at_drive = false;
  std::string_view rest = name;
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
      if (!from_root && RootHoldsHome(drive, &depth)) drive = -1;
    } else if (!rest.empty() && IsDosSeparator(rest[0])) {
      drive = drives_.current() >= 0 ? drives_.current() : DriveHoldingHome();
      if (drives_.Root(drive) == nullptr) return kErrorInvalidDrive;
    }
    if (drive >= 0) {
      // A drive whose root is the home itself is reached by names relative
      // to it, which the system finds faster.
      size_t depth = 0;
      if (!(RootHoldsHome(drive, &depth) && depth == real_home_.size())) {
        base = *drives_.Root(drive);
      }
      at_drive = true;
    }
  } else if (!name.empty() && name[0] == '/') {
    base = "/";
  }

  std::vector<std::string> components;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() &&
           !(dos_form ? IsDosSeparator(rest[end]) : rest[end] == '/')) {
      ++end;
    }
    std::string component = dos_form ? CleanDosComponent(rest.substr(0, end))
                                     : std::string(rest.substr(0, end));
    if (!component.empty()) components.push_back(std::move(component));
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
  }

  // The components found so far, below `base`.
  std::vector<std::string> found;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    if (component == "." || component == "..") {
      if (!dos_form || component == ".") {
        // Linux's own meaning, left to the system.
        if (!dos_form) found.push_back(component);
        continue;
      }
      if (!found.empty() && found.back() != "..") {
        found.pop_back();
      } else if (at_drive) {
        return kErrorPathNotFound;
      } else {
        found.push_back(component);
      }
      continue;
    }
    std::string directory = base;
    for (const std::string& part : found) directory = Join(directory, part);
    std::string entry;
    int error = Lookup(directory, component, &entry);
    if (error != 0) {
      return i + 1 == components.size() ? error : kErrorPathNotFound;
    }
    found.push_back(std::move(entry));
  }
  std::string result = base;
  for (const std::string& part : found) result = Join(result, part);
  if (result.empty()) result = ".";
  *path = std::move(result);
  return 0;
}

}  // namespace oqlst
