#include "fileio/dos_path.h"

#include <algorithm>
#include <array>

#include "fileio/ascii_text.h"
#include "fileio/drive_table.h"

namespace oqlst {
namespace {

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

bool StartsWithDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         DriveTable::DriveIndex(name[0]) >= 0;
}

// Whether DOS takes `c` in a name; bytes 128-255 are taken as the host
// wrote them.
constexpr bool IsDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (static_cast<unsigned char>(c) >= 128) return true;
  return std::string_view("$#@()!%{}`~_-.*?&'+^").find(c) !=
         std::string_view::npos;
}

// For each byte, what DOS makes of it in a name (ASCII letters in upper
// case), or 0 for one it refuses.
constexpr std::array<char, 256> kDosNameBytes = [] {
  std::array<char, 256> bytes{};
  for (int code = 1; code < 256; ++code) {
    const char c = UpperAscii(static_cast<char>(code));
    if (IsDosNameCharacter(c)) bytes[static_cast<size_t>(code)] = c;
  }
  return bytes;
}();

// Whether `text` holds nothing but blanks and at most two dots: what is
// left once its blanks go is "", "." or "..".
bool IsDotsAndBlanks(std::string_view text) {
  size_t dots = 0;
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  return dots <= 2;
}

}  // namespace

bool IsDosForm(std::string_view name) {
  return StartsWithDrive(name) || name.find('\\') != std::string_view::npos;
}

HostPath ParseHostPath(std::string_view name) {
  HostPath path;
  // Room for the components of most names, made at once.
  path.components.reserve(8);
  ParseHostPath(name, &path);
  return path;
}

void ParseHostPath(std::string_view name, HostPath* parsed) {
  HostPath& path = *parsed;
  path.dos_form = IsDosForm(name);
  path.start = PathStart::kWorkingDirectory;
  path.drive = -1;
  std::string_view rest = name;
  if (path.dos_form) {
    if (StartsWithDrive(name)) {
      path.drive = DriveTable::DriveIndex(name[0]);
      rest.remove_prefix(2);
      path.start = !rest.empty() && IsDosSeparator(rest[0])
                       ? PathStart::kDriveRoot
                       : PathStart::kDriveCurrent;
    } else if (!rest.empty() && IsDosSeparator(rest[0])) {
      path.start = PathStart::kCurrentDriveRoot;
    }
  } else if (!name.empty() && name[0] == '/') {
    path.start = PathStart::kLinuxRoot;
  }

  // The components of the name before are written over, their room kept.
  size_t used = 0;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() &&
           !(path.dos_form ? IsDosSeparator(rest[end]) : rest[end] == '/')) {
      ++end;
    }
    const std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (text.empty()) continue;
    if (used == path.components.size()) path.components.emplace_back();
    PathComponent& component = path.components[used++];
    component.text.assign(text);
    component.dos = DosName();
    if (path.dos_form) {
      // Blanks are no part of a DOS name; "." and ".." are known without
      // them.
      if (IsDotsAndBlanks(text)) {
        std::erase(component.text, ' ');
        if (component.text.empty()) --used;
      } else if (!MakeDosComponent(text, &component.dos)) {
        component.dos = DosName();
      }
    }
  }
  path.components.resize(used);
}

bool MakeDosComponent(std::string_view component, DosName* dos) {
  // One pass: the name part's first 8 bytes and the extension's first 3,
  // kept as they come.
  *dos = DosName();
  size_t name_size = 0;
  size_t extension_size = 0;
  bool dotted = false;
  for (char c : component) {
    if (c == ' ') continue;
    c = kDosNameBytes[static_cast<unsigned char>(c)];
    if (c == 0) return false;
    if (c == '.') {
      if (dotted) return false;
      dotted = true;
    } else if (!dotted) {
      if (name_size++ < 8) dos->push_back(c);
    } else if (extension_size < 3) {
      if (extension_size++ == 0) dos->push_back('.');
      dos->push_back(c);
    }
  }
  return !dotted || !dos->empty();
}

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

void AppendComponent(std::string* path, std::string_view component) {
  if (!path->empty() && path->back() != '/') *path += '/';
  *path += component;
}

std::string JoinComponents(std::string_view base,
                           const std::vector<std::string>& components) {
  std::string joined(base);
  for (const std::string& component : components) {
    AppendComponent(&joined, component);
  }
  return joined;
}

std::vector<std::string> LinuxComponents(std::string_view path) {
  std::vector<std::string> components;
  while (!path.empty()) {
    size_t end = std::min(path.find('/'), path.size());
    if (end > 0) components.emplace_back(path.substr(0, end));
    path.remove_prefix(end < path.size() ? end + 1 : end);
  }
  return components;
}

bool IsPlainDosName(std::string_view name) {
  if (name.find(' ') != std::string_view::npos) return false;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return !name.empty() && name.size() <= 8;
  std::string_view extension = name.substr(dot + 1);
  return dot >= 1 && dot <= 8 && !extension.empty() && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

}  // namespace oqlst
