#include "fuzz/run_model.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

constexpr size_t kChunk = 10000;

// Thrown when the modelled run ends.
struct End {};

// A name as the run takes it: at most 79 bytes, up to the first NUL.
std::string Name(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, 79));
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A host name as the run takes it: a name without its trailing blanks.
std::string HostName(std::string_view text) {
  std::string name = Name(text);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDosName(const std::string& name) {
  return (name.size() >= 2 && name[1] == ':' && IsDriveLetter(name[0])) ||
         name.find('\\') != std::string::npos;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Code page 437's characters for the bytes 128 to 255.
constexpr char32_t kUpperHalf[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼"
    U"╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(std::size(kUpperHalf) == 129);

std::string Utf8(char32_t code) {
  std::string text;
  if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (code & 0x3F));
  return text;
}

// A Linux name as the DOS name bytes it stands for, in lower case: each
// character of code page 437's upper half, in UTF-8, is its byte.
std::string DosKey(const std::string& name) {
  static const std::vector<std::string> glyphs = [] {
    std::vector<std::string> all;
    for (int i = 0; i < 128; ++i) all.push_back(Utf8(kUpperHalf[i]));
    return all;
  }();
  std::string key;
  for (size_t i = 0; i < name.size();) {
    bool glyph = false;
    for (size_t k = 0; k < 128 && !glyph; ++k) {
      if (name.compare(i, glyphs[k].size(), glyphs[k]) == 0) {
        key += static_cast<char>(128 + k);
        i += glyphs[k].size();
        glyph = true;
      }
    }
    if (!glyph) key += Lower(std::string(1, name[i++]));
  }
  return key;
}

// The 8.3 name DOS makes of a longer one; empty for one that is not longer.
std::string Cut83(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension =
      dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.size() <= 8 && extension.size() <= 3) return "";
  return base.substr(0, 8) +
         (extension.empty() ? "" : "." + extension.substr(0, 3));
}

// A path made absolute against the home, "." and ".." by their text.
std::string Normal(const std::string& path) {
  const std::string text =
      path[0] == '/' ? path : std::string(kHome) + "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

// A text file read line by line: a line ends at CR (one LF after it goes
// with it), at LF, and the text at Ctrl-Z; at most 255 bytes are kept.
class Text {
 public:
  explicit Text(std::string bytes) : bytes_(std::move(bytes)) {}

  bool AtEnd() const { return next_ >= bytes_.size() || bytes_[next_] == 26; }
  std::string Line() {
    std::string line;
    while (next_ < bytes_.size() && bytes_[next_] != 26) {
      char c = bytes_[next_++];
      if (c == '\n') break;
      if (c == '\r') {
        if (next_ < bytes_.size() && bytes_[next_] == '\n') ++next_;
        break;
      }
      if (line.size() < 255) line += c;
    }
    return line;
  }

 private:
  std::string bytes_;
  size_t next_ = 0;
};

class Model {
 public:
  explicit Model(const FuzzCase& c) : case_(c) {
    files_ = c.files;
    directories_ = c.directories;
    directories_.insert("/");
    // A link or special file in master.lst's place is there from the start
    // and shows no bytes.
    if (c.special_files.count(MasterList()) ||
        c.symbolic_links.count(MasterList())) {
      files_[MasterList()] = "";
    }
    for (const FuzzFault& fault : c.faults) {
      if (fault.predictable) faults_.push_back({fault, fault.nth});
    }
  }

  Prediction Run() {
    try {
      Sequence();
    } catch (const End&) {
    }
    auto list = files_.find(MasterList());
    p_.list_exists = list != files_.end();
    if (p_.list_exists) p_.list = list->second;
    return p_;
  }

 private:
  struct ArmedFault {
    FuzzFault fault;
    int calls_left;
  };

  static std::string MasterList() { return std::string(kHome) + "/master.lst"; }
  static std::string Resolve(const std::string& name) { return Normal(name); }

  // The names right below the directory `directory`.
  std::vector<std::string> Entries(const std::string& directory) const {
    std::vector<std::string> names;
    const std::string prefix = directory == "/" ? "/" : directory + "/";
    auto below = [&](const std::string& path) {
      if (path.size() > prefix.size() && path.starts_with(prefix) &&
          path.find('/', prefix.size()) == std::string::npos) {
        names.push_back(path.substr(prefix.size()));
      }
    };
    for (const auto& [path, bytes] : files_) below(path);
    for (const std::string& path : directories_) below(path);
    return names;
  }

  // Finds `name` in `directory`: 1 with *entry, 0 for nothing, -1 for more
  // than one entry.
  int Pick(const std::string& directory, const std::string& name,
           std::string* entry) const {
    const std::vector<std::string> names = Entries(directory);
    for (const std::string& each : names) {
      if (each == name) {
        *entry = each;
        return 1;
      }
    }
    int found = 0;
    for (const std::string& each : names) {
      if (DosKey(each) == Lower(name) && found++ == 0) *entry = each;
    }
    return found > 1 ? -1 : found;
  }

  // One component of a host name in its directory: 0 with *entry, 2 when
  // nothing (or too much) matches, 3 when the directory is none.
  int Component(const std::string& directory, const std::string& name,
                std::string* entry) const {
    if (directories_.count(directory) == 0) return 3;
    const int found = Pick(directory, name, entry);
    if (found == 1) return 0;
    if (found < 0) return 2;
    const std::string cut = Cut83(name);
    if (!cut.empty() && Pick(directory, cut, entry) == 1) return 0;
    return 2;
  }

  bool HoldsHome(int drive) const {
    auto root = drives_.find(drive);
    if (root == drives_.end()) return false;
    const std::string real = Normal(root->second);
    if (directories_.count(real) == 0 && files_.count(real) == 0) return false;
    const std::string home = kHome;
    return real == "/" || real == home || home.starts_with(real + "/");
  }

  // Where a host name leads: 0 with the path, or the error number.
  int Lookup(const std::string& name, std::string* path) const {
    const bool dos = IsDosName(name);
    std::string start = name[0] == '/' && !dos ? "/" : kHome;
    bool at_drive = false;
    std::string rest = name;
    auto separator = [dos](char c) { return c == '/' || (dos && c == '\\'); };
    if (dos && name[1] == ':' && IsDriveLetter(name[0])) {
      const int drive = (name[0] & ~0x20) - 'A';
      rest = name.substr(2);
      if (drives_.count(drive) == 0) return 15;
      if (!rest.empty() && separator(rest[0])) {
        start = drives_.at(drive);
        at_drive = true;
      } else if (!HoldsHome(drive)) {
        start = drives_.at(drive);
        at_drive = true;
      }
    } else if (dos && separator(rest[0])) {
      int drive = current_;
      if (drive < 0) {
        size_t depth = 0;
        for (const auto& [letter, root] : drives_) {
          if (HoldsHome(letter) && (drive < 0 || Normal(root).size() > depth)) {
            drive = letter;
            depth = Normal(root).size();
          }
        }
      }
      if (drives_.count(drive) == 0) return 15;
      start = drives_.at(drive);
      at_drive = true;
    }

    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= rest.size(); ++i) {
      if (i < rest.size() && !separator(rest[i])) {
        part += rest[i];
        continue;
      }
      if (dos) {
        while (!part.empty() && part.back() == ' ') part.pop_back();
        const size_t dot = part.find('.');
        if (part != "." && part != ".." && dot != std::string::npos) {
          std::string base = part.substr(0, dot);
          while (!base.empty() && base.back() == ' ') base.pop_back();
          const std::string extension = part.substr(dot + 1);
          part = extension.empty() ? base : base + "." + extension;
        }
      }
      if (!part.empty()) parts.push_back(part);
      part.clear();
    }

    std::vector<std::string> below;
    auto joined = [&] {
      std::string text = start;
      for (const std::string& each : below) text += "/" + each;
      return text;
    };
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i] == "." || parts[i] == "..") {
        if (!dos) {
          below.push_back(parts[i]);
        } else if (parts[i] == "..") {
          if (!below.empty() && below.back() != "..") {
            below.pop_back();
          } else if (at_drive) {
            return 3;
          } else {
            below.push_back("..");
          }
        }
        continue;
      }
      std::string entry;
      const int error = Component(Normal(joined()), parts[i], &entry);
      if (error != 0) return i + 1 == parts.size() ? error : 3;
      below.push_back(entry);
    }
    *path = joined();
    return 0;
  }

  // Opens a file the host names for reading, as Open does; the path
  // opened, for its close and reads, goes to *opened.
  int OpenHost(const std::string& raw, std::string* bytes,
               std::string* opened) {
    const std::string name = HostName(raw);
    *opened = name;
    if (name.empty()) return 2;
    const bool dos = IsDosName(name);
    int error = 2;
    // A DOS name is opened as it stands only when the home holds an entry
    // named as its first part.
    const std::string first = name.substr(0, name.find('/'));
    const std::vector<std::string> home = Entries(kHome);
    if (!dos || name[0] == '/' || first == "." || first == ".." ||
        std::find(home.begin(), home.end(), first) != home.end()) {
      error = Open(name, bytes);
    }
    if (error == 2 || error == 3) {
      std::string path;
      const int lookup = Lookup(name, &path);
      if (lookup == 0) {
        *opened = path;
        error = Open(path, bytes);
      } else if (dos) {
        error = lookup;
      }
    }
    return error;
  }

  // Counts the call against every armed fault; the first that comes due
  // fires, and every fault that came due is spent. Returns its errno.
  int Due(FileOp op, const std::string& path) {
    int error = 0;
    for (ArmedFault& armed : faults_) {
      if (armed.fault.op != op) continue;
      if (!armed.fault.path.empty() && armed.fault.path != path) continue;
      if (--armed.calls_left == 0 && error == 0) error = armed.fault.error;
    }
    std::erase_if(
        faults_, [](const ArmedFault& armed) { return armed.calls_left <= 0; });
    return error;
  }

  static int Number(int error, FileOp op) {
    switch (error) {
      case EACCES:
        return 5;
      case EMFILE:
        return 4;
      case EIO:
        return op == FileOp::kRead ? 161 : op == FileOp::kWrite ? 160 : 162;
      default:
        return 162;
    }
  }

  int MissingNumber(const std::string& path) const {
    return directories_.count(ParentOf(path)) ? 2 : 3;
  }

  // Opens `name` (already taken as a name) for reading; its bytes go to
  // *bytes. Returns the error number, 0 on success.
  int Open(const std::string& name, std::string* bytes) {
    if (name.empty()) return 2;
    std::string path = Resolve(name);
    if (int error = Due(FileOp::kOpen, path))
      return Number(error, FileOp::kOpen);
    if (case_.open_handle_limit >= 0 && open_ >= case_.open_handle_limit) {
      return 4;
    }
    // Links are followed; only a regular file is opened.
    auto link = case_.symbolic_links.find(path);
    if (link != case_.symbolic_links.end()) path = link->second;
    if (directories_.count(path) || case_.special_files.count(path)) return 5;
    auto file = files_.find(path);
    if (file == files_.end()) return MissingNumber(path);
    // The master list cannot be read while it is written: a listing or an
    // area file that is the master list would grow as it is read.
    if (path == MasterList() && writing_list_) return 5;
    ++open_;
    *bytes = file->second;
    return 0;
  }

  int Close(const std::string& name) {
    --open_;
    int error = Due(FileOp::kClose, Resolve(name));
    return error ? Number(error, FileOp::kClose) : 0;
  }

  [[noreturn]] void Report(int number, int segment, int offset) {
    char text[64];
    std::snprintf(text, sizeof(text), "Runtime error %03d at %04X:%04X.\r\n",
                  number, segment, offset);
    p_.report = text;
    p_.exit_status = number & 0xFF;
    throw End{};
  }

  [[noreturn]] void Message(const std::string& text) {
    p_.message = text;
    p_.exit_status = kHandledFailureStatus;
    throw End{};
  }

  void Check(int number, int segment, int offset) {
    if (number != 0) Report(number, segment, offset);
  }

  void Sequence() {
    if (int error = Due(FileOp::kChangeDirectory, kHome)) {
      Report(Number(error, FileOp::kChangeDirectory), 1, 0x10);
    }
    // MASTER.CFG not there at all: nothing is made.
    const std::string config_path = std::string(kHome) + "/MASTER.CFG";
    if (!files_.count(config_path) && !directories_.count(config_path) &&
        !case_.special_files.count(config_path)) {
      Message("ERROR: Cant find MASTER.CFG");
    }
    // Another name for the master list in some letter case.
    for (const auto& [path, bytes] : files_) {
      if (ParentOf(path) != kHome) continue;
      std::string name = path.substr(path.rfind('/') + 1);
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(c));
      if (name != "master.lst" && lower == "master.lst") {
        Message(
            "ERROR: Another master list is in the home directory, remove "
            "it: " +
            name);
      }
    }
    // The master list.
    if (int error = Due(FileOp::kCreate, MasterList())) {
      Report(Number(error, FileOp::kCreate), 1, 0x20);
    }
    if (case_.open_handle_limit >= 0 && open_ >= case_.open_handle_limit) {
      Report(4, 1, 0x20);
    }
    // Never written through a link or into a special file; left as it is.
    // A second name of a file is given to a new one: the file keeps its
    // bytes under its other name.
    if (case_.special_files.count(MasterList()) ||
        case_.symbolic_links.count(MasterList())) {
      Report(5, 1, 0x20);
    }
    files_[MasterList()] = "";
    ++open_;
    writing_list_ = true;

    // The drive table.
    if (case_.drive_table != DriveTableKind::kNone) {
      std::string table;
      if (Open("MASTER.DRV", &table) != 0 || Close("MASTER.DRV") != 0) {
        Message("ERROR: MASTER.DRV cannot be read");
      }
      int number = 0;
      for (const DriveLine& line : case_.drive_lines) {
        ++number;
        const std::string where =
            "ERROR: MASTER.DRV line " + std::to_string(number);
        switch (line.kind) {
          case DriveLine::kBad:
            Message(where + " is not a drive mapping");
          case DriveLine::kMapping:
            if (!drives_.emplace(line.letter - 'A', line.root).second) {
              Message(where + " maps drive " + line.letter + ": again");
            }
            break;
          case DriveLine::kCurrent:
            current_ = line.letter - 'A';
            break;
          default:
            break;
        }
      }
    }

    // Stage 1: MASTER.CFG line 3, then line 31 of the host configuration.
    std::string bytes;
    if (Open("MASTER.CFG", &bytes) != 0) {
      Message("ERROR: Cant find MASTER.CFG");
    }
    Text config(bytes);
    std::string line;
    for (int i = 0; i < 3; ++i) line = config.Line();
    Check(Close("MASTER.CFG"), 2, 0x20);

    std::string host_config;
    if (OpenHost(line, &bytes, &host_config) != 0) {
      Message("ERROR: MASTER.CFG is incorect please correct!");
    }
    Text host(bytes);
    for (int i = 0; i < 31; ++i) line = host.Line();
    Check(Close(host_config), 3, 0x20);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += ".@@@";
    line.resize(std::min<size_t>(line.size(), 255));
    std::string conference_name;
    std::string conferences;
    Check(OpenHost(line, &conferences, &conference_name), 3, 0x30);
    std::string selection_bytes;
    if (Open("MASTER.DAT", &selection_bytes) != 0) {
      Message("ERROR: Cant find MASTER.DAT");
    }

    Text selection(selection_bytes);
    for (uint64_t index = 0; !selection.AtEnd(); ++index) {
      if (selection.Line() == "1") Conference(conferences, index);
    }
    Check(Close(conference_name), 1, 0x30);
    Check(Close("MASTER.DAT"), 2, 0x80);
    writing_list_ = false;
    Check(Close("master.lst"), 1, 0x50);
    // Listings were tried and not one was added: nothing is archived.
    if (std::count(p_.areas.begin(), p_.areas.end(), AreaEnding::kError) > 0 &&
        std::count(p_.areas.begin(), p_.areas.end(), AreaEnding::kDone) == 0) {
      Message("ERROR: No listing could be added");
    }

    // Stage 2.
    Check(Open("MASTER.CFG", &bytes), 2, 0x30);
    const std::string line1 = Text(bytes).Line();
    Check(Close("MASTER.CFG"), 2, 0x50);
    // The archiver is tested by the whole name that is started.
    const std::string archiver = line1.substr(0, line1.find('\0'));
    if (Open(archiver, &bytes) != 0) {
      Message("ERROR: MASTER.CFG is incorect please correct!");
    }
    Check(Close(archiver), 5, 0x10);

    p_.archiver_started = true;
    p_.archiver_path = line1.substr(0, line1.find('\0'));
    // An archiver that could not be started does nothing.
    const bool runs = case_.archiver_end != ArchiverEnd::kNotStarted;
    if (runs) p_.archived_list = files_[MasterList()];
    if (runs && case_.archiver_removes_list &&
        !Due(FileOp::kDelete, MasterList())) {
      files_.erase(MasterList());
    }
    if (case_.archiver_end != ArchiverEnd::kSucceeds) {
      Message("ERROR: Archiver failed, MASTER.LST kept");
    }
    if (int error = Due(FileOp::kDelete, MasterList())) {
      Report(Number(error, FileOp::kDelete), 5, 0x20);
    }
    if (files_.erase(MasterList()) == 0) Report(2, 5, 0x20);
    // The archive is made; a night that lost listings ends with 23.
    if (std::count(p_.areas.begin(), p_.areas.end(), AreaEnding::kError) > 0) {
      p_.exit_status = 23;
    }
    throw End{};
  }

  void Conference(const std::string& conferences, uint64_t index) {
    const uint64_t record = index * 548;
    if (conferences.size() < record + 2 + 13) Report(100, 3, 0x50);
    if (conferences.size() < record + 484 + 33) Report(100, 3, 0x70);
    std::string area_file;
    std::string areas;
    if (OpenHost(conferences.substr(record + 484, 33), &areas, &area_file) !=
        0) {
      Message("Error File Area file not found");
    }
    for (uint64_t area = 0;; ++area) {
      const uint64_t start = area * 96;
      if (areas.size() < start + 30) break;
      if (areas.size() < start + 60 + 25) {
        p_.areas.push_back(AreaEnding::kOpen);
        break;
      }
      AppendListing(areas.substr(start, 30));
    }
    Check(Close(area_file), 3, 0x80);
  }

  void AppendListing(const std::string& field) {
    std::string bytes;
    std::string name;
    if (OpenHost(field, &bytes, &name) != 0) {
      p_.areas.push_back(AreaEnding::kError);
      return;
    }
    const std::string path = Resolve(name);
    std::string& list = files_[MasterList()];
    int failure = 0;
    for (size_t next = 0;;) {
      if (int error = Due(FileOp::kRead, path)) {
        failure = Number(error, FileOp::kRead);
        break;
      }
      const std::string chunk =
          next < bytes.size() ? bytes.substr(next, kChunk) : std::string();
      next += chunk.size();
      if (chunk.empty()) break;
      size_t stored = chunk.size();
      if (int error = Due(FileOp::kWrite, MasterList())) {
        if (error == ENOSPC) {
          stored = 0;
        } else {
          failure = Number(error, FileOp::kWrite);
          break;
        }
      }
      if (case_.master_list_limit >= 0) {
        size_t room =
            list.size() >= static_cast<size_t>(case_.master_list_limit)
                ? 0
                : static_cast<size_t>(case_.master_list_limit) - list.size();
        stored = std::min(stored, room);
      }
      list += chunk.substr(0, stored);
      if (list.size() > kLargestPredictedList) {
        p_.too_big = true;
        throw End{};
      }
      if (stored < chunk.size()) {
        failure = 101;
        break;
      }
    }
    p_.areas.push_back(failure ? AreaEnding::kOpen : AreaEnding::kDone);
    int close = Close(name);
    if (close != 0) failure = close;
    // A full disk leaves no part of a list: master.lst is closed (a failed
    // close changes nothing) and deleted.
    if (failure == 101) {
      (void)Due(FileOp::kClose, MasterList());
      if (Due(FileOp::kDelete, MasterList()) == 0) files_.erase(MasterList());
    }
    Check(failure, 4, 0x10);
  }

  const FuzzCase& case_;
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::vector<ArmedFault> faults_;
  int open_ = 0;
  bool writing_list_ = false;
  // The drive table: each drive's directory (0 for A:), the current drive.
  std::map<int, std::string> drives_;
  int current_ = -1;
  Prediction p_;
};

}  // namespace

Prediction PredictRun(const FuzzCase& c) { return Model(c).Run(); }

bool HasNoOutsideFault(const FuzzCase& c) {
  return c.faults.empty() && c.master_list_limit < 0 &&
         c.open_handle_limit < 0 && c.archiver_end == ArchiverEnd::kSucceeds &&
         !c.archiver_removes_list;
}

}  // namespace oqlst
