#include "fuzz/run_model.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "run/fatal_exit.h"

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
  static std::string Resolve(const std::string& name) {
    return name[0] == '/' ? name : std::string(kHome) + "/" + name;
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
    // Never written through a link, into a special file or a file with a
    // second name; left as it is.
    if (case_.special_files.count(MasterList()) ||
        case_.symbolic_links.count(MasterList()) ||
        case_.hard_links.count(MasterList())) {
      Report(5, 1, 0x20);
    }
    files_[MasterList()] = "";
    ++open_;
    writing_list_ = true;

    // Stage 1: MASTER.CFG line 3, then line 31 of the host configuration.
    std::string bytes;
    if (Open("MASTER.CFG", &bytes) != 0) {
      Message("ERROR: Cant find MASTER.CFG");
    }
    Text config(bytes);
    std::string line;
    for (int i = 0; i < 3; ++i) line = config.Line();
    Check(Close("MASTER.CFG"), 2, 0x20);

    const std::string host_config = Name(line);
    if (Open(host_config, &bytes) != 0) {
      Message("ERROR: MASTER.CFG is incorect please correct!");
    }
    Text host(bytes);
    for (int i = 0; i < 31; ++i) line = host.Line();
    Check(Close(host_config), 3, 0x20);
    line += ".@@@";
    line.resize(std::min<size_t>(line.size(), 255));
    const std::string conference_name = Name(line);
    std::string conferences;
    Check(Open(conference_name, &conferences), 3, 0x30);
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
    p_.archived_list = files_[MasterList()];
    if (case_.archiver_removes_list && !Due(FileOp::kDelete, MasterList())) {
      files_.erase(MasterList());
    }
    if (case_.archiver_end != ArchiverEnd::kSucceeds) {
      Message("ERROR: Archiver failed, MASTER.LST kept");
    }
    if (int error = Due(FileOp::kDelete, MasterList())) {
      Report(Number(error, FileOp::kDelete), 5, 0x20);
    }
    if (files_.erase(MasterList()) == 0) Report(2, 5, 0x20);
    throw End{};
  }

  void Conference(const std::string& conferences, uint64_t index) {
    const uint64_t record = index * 548;
    if (conferences.size() < record + 2 + 13) Report(100, 3, 0x50);
    if (conferences.size() < record + 484 + 33) Report(100, 3, 0x70);
    const std::string area_file = Name(conferences.substr(record + 484, 33));
    std::string areas;
    if (Open(area_file, &areas) != 0) {
      Message("Error File Area file not found");
    }
    for (uint64_t area = 0;; ++area) {
      const uint64_t start = area * 96;
      if (areas.size() < start + 30) break;
      if (areas.size() < start + 60 + 25) {
        p_.areas.push_back(AreaEnding::kOpen);
        break;
      }
      AppendListing(Name(areas.substr(start, 30)));
    }
    Check(Close(area_file), 3, 0x80);
  }

  void AppendListing(const std::string& name) {
    std::string bytes;
    if (Open(name, &bytes) != 0) {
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
                : case_.master_list_limit - list.size();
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
    Check(failure, 4, 0x10);
  }

  const FuzzCase& case_;
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::vector<ArmedFault> faults_;
  int open_ = 0;
  bool writing_list_ = false;
  Prediction p_;
};

}  // namespace

Prediction PredictRun(const FuzzCase& c) { return Model(c).Run(); }

}  // namespace oqlst
