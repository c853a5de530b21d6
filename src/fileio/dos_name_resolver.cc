#include "fileio/dos_name_resolver.h"

#include <algorithm>

#include "encoding/code_page.h"
#include "platform/error_numbers.h"

namespace oqlst {
namespace {

// The name DOSBox Staging's overlay drive gives the mark of a file deleted
// on the drive, before the file's DOS name.
constexpr std::string_view kOverlayDeletedMark = "DBOVERLAY_DEL_";

}  // namespace

DosNameResolver::DosNameResolver(FileSystem* file_system)
    : file_system_(file_system), views_(file_system) {}

void DosNameResolver::SetDrives(const DriveTable& drives) {
  drives_ = drives;
  views_.SetRule(&ShortNamesOf(drives.emulator(), drives.code_page(),
                               drives.long_names()));
  real_paths_known_ = false;
  home_dos_paths_known_.fill(false);
  last_directories_.valid = false;
}

void DosNameResolver::SetShortNameRule(const ShortNameRule* rule) {
  views_.SetRule(rule);
  home_dos_paths_known_.fill(false);
  last_directories_.valid = false;
}

int DosNameResolver::Lookup(const std::string& directory,
                            const PathComponent& component, bool dos_form,
                            std::string* found, bool* last_resort) {
  int error = 0;
  DirectoryView* view = views_.Find(directory, &error);
  if (view == nullptr) {
    // A directory that may be searched but not read still finds a name
    // given exactly.
    std::string exact_component =
        dos_form ? CleanDosComponent(component.text) : component.text;
    std::string exact = directory;
    AppendComponent(&exact, exact_component);
    if (file_system_->Probe(exact.c_str()) == NodeKind::kMissing) {
      return error == kErrorPathNotFound ? kErrorPathNotFound
                                         : kErrorFileNotFound;
    }
    *found = std::move(exact_component);
    if (dos_form) *last_resort = true;
    return 0;
  }
  if (dos_form) {
    if (!component.dos.empty()) {
      int64_t index = view->FindDosName(component.dos.view());
      if (index >= 0) {
        *found = view->name(static_cast<size_t>(index));
        return 0;
      }
    }
    if (views_.rule().FindsLongNames()) {
      int64_t index = view->FindLongName(CleanDosComponent(component.text));
      if (index >= 0) {
        *found = view->name(static_cast<size_t>(index));
        return 0;
      }
    }
    if (!view->FindLastResort(CleanDosComponent(component.text), found)) {
      return kErrorFileNotFound;
    }
    *last_resort = true;
    return 0;
  }
  if (!view->FindLastResort(component.text, found)) return kErrorFileNotFound;
  if (*found != component.text) *last_resort = true;
  return 0;
}

void DosNameResolver::FindRealPaths() {
  if (real_paths_known_) return;
  // Set before the work, so a path that cannot be resolved is not asked for again until the drives
  // change. An empty string stands for an unknown path.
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
  // The "/" after the root must be checked: "/home/an" begins "/home/anna" but does not hold it.
  // The root "/" already ends in one and is accepted separately.
  return home == real_root || real_root == "/" ||
         (home.starts_with(real_root) && home[real_root.size()] == '/');
}

std::string_view DosNameResolver::HomeBelowRoot(int drive) {
  size_t depth = 0;
  if (!RootHoldsHome(drive, &depth)) return std::string_view();
  return std::string_view(real_home_).substr(depth);
}

int DosNameResolver::DriveHoldingHome() {
  int best = -1;
  size_t best_depth = 0;
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    size_t depth = 0;
    // The deepest root wins, and of equally deep ones the first drive, because only a greater
    // depth replaces it.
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
  DirectoryView* home = views_.Find(std::string(), &error);
  if (home == nullptr) {
    const std::string exact(first);
    return file_system_->Probe(exact.c_str()) != NodeKind::kMissing;
  }
  return home->FindName(first) >= 0;
}

int DosNameResolver::FindStart(const HostPath& path, Start* start) {
  if (!path.dos_form) {
    if (path.start == PathStart::kLinuxRoot) start->base = "/";
    return 0;
  }
  // The drive whose root the components start at; -1 for none.
  int drive = -1;
  switch (path.start) {
    case PathStart::kDriveRoot:
    case PathStart::kDriveCurrent: {
      drive = path.drive;
      if (drives_.Root(drive) == nullptr) return kErrorInvalidDrive;
      start->drive = drive;
      // X:NAME is relative to X's current directory: the home's place in X
      // when X holds the home, else X's root.
      size_t depth = 0;
      if (path.start == PathStart::kDriveCurrent &&
          RootHoldsHome(drive, &depth)) {
        start->on_drive = true;
        start->levels_up = LinuxComponents(HomeBelowRoot(drive)).size();
        start->from_home = true;
        drive = -1;
      }
      break;
    }
    case PathStart::kCurrentDriveRoot:
      drive = drives_.current() >= 0 ? drives_.current() : DriveHoldingHome();
      if (drives_.Root(drive) == nullptr) return kErrorInvalidDrive;
      start->drive = drive;
      break;
    case PathStart::kWorkingDirectory:
    case PathStart::kLinuxRoot: {
      // Relative to the home: on the deepest drive holding it, if any.
      const int home_drive = DriveHoldingHome();
      if (home_drive >= 0) {
        start->on_drive = true;
        start->levels_up = LinuxComponents(HomeBelowRoot(home_drive)).size();
        start->drive = home_drive;
        start->from_home = true;
      }
      break;
    }
  }
  if (drive >= 0) {
    // A drive whose root is the home itself is reached by names relative
    // to it, which the system finds faster.
    size_t depth = 0;
    if (!(RootHoldsHome(drive, &depth) && depth == real_home_.size())) {
      start->base = *drives_.Root(drive);
    }
    start->on_drive = true;
    start->levels_up = 0;
  }
  return 0;
}

int DosNameResolver::Walk(const HostPath& path, Start start,
                          std::vector<std::string>* found, bool* last_resort,
                          std::string* last_directory) {
  const std::vector<PathComponent>& components = path.components;
  const size_t directories = components.empty() ? 0 : components.size() - 1;
  size_t first = 0;
  LastDirectories& last = last_directories_;
  if (last.valid && last.dos_form == path.dos_form && last.base == start.base &&
      last.components.size() == directories &&
      std::equal(last.components.begin(), last.components.end(),
                 components.begin(),
                 [](const std::string& a, const PathComponent& b) {
                   return a == b.text;
                 })) {
    *found = last.found;
    *last_resort = last.last_resort;
    first = directories;
  }
  const bool directories_kept = first > 0;
  for (size_t i = first; i < components.size(); ++i) {
    if (i == directories && i > 0 && first == 0) {
      // Kept only when every component so far was looked up.
      bool looked_up = found->size() == directories;
      for (size_t j = 0; looked_up && j < directories; ++j) {
        looked_up = !components[j].IsDot() && !components[j].IsDotDot();
      }
      last.valid = looked_up;
      if (looked_up) {
        last.dos_form = path.dos_form;
        last.base = start.base;
        last.components.clear();
        for (size_t j = 0; j < directories; ++j) {
          last.components.push_back(components[j].text);
        }
        last.found = *found;
        last.last_resort = *last_resort;
        last.directory = JoinComponents(start.base, *found);
      }
    }
    const PathComponent& component = components[i];
    if (component.IsDot() || component.IsDotDot()) {
      if (!path.dos_form || component.IsDot()) {
        // Linux's own meaning, left to the system.
        if (!path.dos_form) found->push_back(component.text);
        continue;
      }
      if (!found->empty() && found->back() != "..") {
        found->pop_back();
      } else if (start.on_drive && start.levels_up == 0) {
        return kErrorPathNotFound;
      } else {
        if (start.on_drive) --start.levels_up;
        found->push_back(component.text);
      }
      continue;
    }
    // The directories of the last component are those of the name before
    // it, often, and then joined already.
    const bool last_component = i == directories;
    std::string joined;
    const std::string* directory = &joined;
    if (last_component && (directories_kept || (i > 0 && last.valid))) {
      directory = &last.directory;
    } else {
      joined = JoinComponents(start.base, *found);
    }
    // Found into the room of the entry found for the name before, which
    // Resolve hands back: a name longer than a string holds in place
    // takes no new room.
    std::string& entry = entry_;
    int error =
        Lookup(*directory, component, path.dos_form, &entry, last_resort);
    if (error != 0) {
      return i + 1 == components.size() ? error : kErrorPathNotFound;
    }
    found->push_back(std::move(entry));
    if (last_component) last_directory->assign(*directory);
  }
  return 0;
}

int DosNameResolver::Resolve(std::string_view name, Resolution* result) {
  // Parsed into the member, whose components' room serves every name.
  ParseHostPath(name, &parsed_);
  const HostPath& path = parsed_;
  Start start;
  int error = FindStart(path, &start);
  if (error != 0) return error;
  const bool overlay =
      start.drive >= 0 && drives_.Overlay(start.drive) != nullptr;
  if (overlay) {
    switch (FindInOverlay(start, path.components, &result->path)) {
      case OverlayFinding::kFound:
        result->last_resort = false;
        return 0;
      case OverlayFinding::kHidden:
        return kErrorFileNotFound;
      case OverlayFinding::kNothing:
        break;
    }
  }
  // The components found, below start.base, in the member whose room
  // serves every name.
  std::vector<std::string>& found = found_;
  // The last entry's room back for the next lookup.
  if (!found.empty()) entry_.swap(found.back());
  found.clear();
  bool last_resort = false;
  // Made in the member, whose room serves every name, and copied into the
  // result's room: no string is made or freed a name.
  std::string& linux_path = linux_path_;
  linux_path.clear();
  error = Walk(path, start, &found, &last_resort, &linux_path);
  if (error != 0) return error;
  if (!linux_path.empty() || (start.base.empty() && found.size() == 1)) {
    AppendComponent(&linux_path, found.back());
  } else {
    linux_path.assign(start.base);
    for (const std::string& component : found) {
      AppendComponent(&linux_path, component);
    }
  }
  if (linux_path.empty()) linux_path = ".";
  if (overlay && !found.empty()) TakeFromOverlay(start, found, &linux_path);
  result->path.assign(linux_path);
  result->last_resort = last_resort;
  return 0;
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
    for (const std::string& component : LinuxComponents(HomeBelowRoot(drive))) {
      int error = 0;
      DirectoryView* view = views_.Find(directory, &error);
      const int64_t at = view == nullptr ? -1 : view->FindName(component);
      if (at < 0) {
        home_dos_path_found_[index] = false;
        break;
      }
      home_dos_paths_[index].emplace_back(
          view->dos_name(static_cast<size_t>(at)));
      AppendComponent(&directory, component);
    }
  }
  if (!home_dos_path_found_[index]) return false;
  *dos_path = home_dos_paths_[index];
  return true;
}

DosNameResolver::OverlayFinding DosNameResolver::FindInOverlay(
    const Start& start, const std::vector<PathComponent>& components,
    std::string* path) {
  // The name as DOS makes it whole before the drive opens it: from the
  // drive's root, "." and ".." gone, each component what DOS makes of it.
  std::vector<std::string> dos_path;
  if (start.from_home && !HomeDosPath(start.drive, &dos_path)) {
    return OverlayFinding::kNothing;
  }
  for (const PathComponent& component : components) {
    if (component.IsDot()) continue;
    if (component.IsDotDot()) {
      if (dos_path.empty()) return OverlayFinding::kNothing;
      dos_path.pop_back();
      continue;
    }
    if (component.dos.empty()) return OverlayFinding::kNothing;
    dos_path.emplace_back(component.dos.view());
  }
  if (dos_path.empty()) return OverlayFinding::kNothing;
  const std::string& overlay = *drives_.Overlay(start.drive);
  // The overlay holds that name as it stands, its bytes above 127 raw
  // (DOSBox Staging) or as their characters in UTF-8 (DOSBox-X).
  std::string in_overlay = JoinComponents(overlay, dos_path);
  if (file_system_->Probe(in_overlay.c_str()) != NodeKind::kMissing) {
    *path = std::move(in_overlay);
    return OverlayFinding::kFound;
  }
  const CodePage& page = views_.rule().code_page();
  std::string glyphs;
  for (char c : in_overlay.substr(overlay.size())) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (code >= 128) {
      glyphs += page.Glyph(code);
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
  if (file_system_->HasEntry(JoinComponents(overlay, dos_path).c_str())) {
    return OverlayFinding::kHidden;
  }
  return OverlayFinding::kNothing;
}

void DosNameResolver::TakeFromOverlay(const Start& start,
                                      const std::vector<std::string>& found,
                                      std::string* path) {
  // DOSBox-X's overlay also holds a file by the Linux names the drive's
  // own directory gives it.
  std::vector<std::string> below_root;
  if (start.base.empty()) {
    below_root = LinuxComponents(HomeBelowRoot(start.drive));
  }
  for (const std::string& component : found) {
    if (component != "..") {
      below_root.push_back(component);
    } else if (below_root.empty()) {
      return;
    } else {
      below_root.pop_back();
    }
  }
  std::string in_overlay =
      JoinComponents(*drives_.Overlay(start.drive), below_root);
  if (!below_root.empty() &&
      file_system_->Probe(in_overlay.c_str()) != NodeKind::kMissing) {
    *path = std::move(in_overlay);
  }
}

}  // namespace oqlst
