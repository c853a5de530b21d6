/*
 * Builds a host's files in memory as a map from path to bytes, which WriteTo() later puts on disk.
 * While Conference() and Area() write their binary records, they also note which area file belongs
 * to a conference and which listings belong to an area file. ExpectedMasterList() follows those
 * notes to the listing bytes and does not parse the records. Conference() needs the conference
 * file's place first, from HostConfig() or ConferenceFileAt().
 */
#include "tools/host_tree.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>

namespace oqlst {
namespace {

constexpr char kLineEnd[] = "\r\n";

// Without a NUL, find() gives npos and substr() keeps the whole text.
std::string UpToNul(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

// Expects bare LF: a CR already before an LF is kept, so CR LF would become CR CR LF.
std::string CrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

HostTree::HostTree(Padding padding, char filler, Reporter reporter)
    : padding_(padding), filler_(filler), reporter_(std::move(reporter)) {}

void HostTree::Report(const std::string& message) const {
  if (reporter_) {
    reporter_(message);
  } else {
    std::cerr << message << "\n";
  }
}

std::string HostTree::Field(std::string_view bytes, size_t width) const {
  if (bytes.size() > width) {
    Report("field \"" + std::string(bytes) + "\" of " +
           std::to_string(bytes.size()) + " bytes is wider than " +
           std::to_string(width));
    // The cut keeps an overlong field from running into the bytes after it in the record.
    bytes = bytes.substr(0, width);
  }
  std::string field(bytes);
  field.resize(width, padding_ == Padding::kBlanks ? ' ' : '\0');
  return field;
}

void HostTree::Put(std::string& bytes, size_t position,
                   std::string_view field) const {
  if (bytes.size() < position + field.size()) {
    bytes.resize(position + field.size(), filler_);
  }
  // Old and new spans have equal length, so the bytes behind the field do not shift.
  bytes.replace(position, field.size(), field);
}

void HostTree::Config(std::string_view archiver, std::string_view host_config,
                      std::string_view note) {
  std::string text;
  text.append(archiver).append(kLineEnd);
  text.append(note).append(kLineEnd);
  text.append(host_config).append(kLineEnd);
  File("MASTER.CFG", text);
}

void HostTree::HostConfig(std::string_view path,
                          std::string_view conference_file,
                          const std::vector<std::string>& settings) {
  std::string text;
  for (int line = 1; line < host_layout::kConferenceFileLine; ++line) {
    const size_t at = static_cast<size_t>(line) - 1;
    if (at < settings.size()) {
      text.append(settings[at]);
    } else {
      text.append("setting ").append(std::to_string(line));
    }
    text.append(kLineEnd);
  }
  text.append(conference_file).append(kLineEnd);
  File(path, text);
  // Replaces a place set earlier, so ConferenceFileAt() must come after this call. Blanks that pad
  // the name stay in front of the suffix.
  conference_file_ = std::string(conference_file) + ".@@@";
}

void HostTree::ConferenceFileAt(std::string_view path) {
  conference_file_ = std::string(path);
}

void HostTree::Selection(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append(kLineEnd);
  File("MASTER.DAT", text);
  selection_ = lines;
}

void HostTree::Conference(uint64_t index, std::string_view name,
                          std::string_view area_file,
                          std::string_view area_file_at) {
  using namespace host_layout;
  if (conference_file_.empty()) {
    Report("HostConfig() names the conference file first");
    return;
  }
  std::string& bytes = files_[conference_file_];
  // Records may come in any order: index 3 starts at 3 * 548 = 1644 and grows a shorter file to
  // 2192 bytes, while a lower index later fills its own slot.
  const size_t start = index * kConferenceRecordSize;
  if (bytes.size() < start + kConferenceRecordSize) {
    bytes.resize(start + kConferenceRecordSize, filler_);
  }
  Put(bytes, start + kConferenceNameAt, Field(name, kConferenceNameSize));
  Put(bytes, start + kAreaFileAt, Field(area_file, kAreaFileSize));
  // This must equal the path given to Area(), or the expected list finds no listings for the
  // conference.
  conference_area_files_[index] =
      area_file_at.empty() ? UpToNul(area_file) : std::string(area_file_at);
}

void HostTree::Area(std::string_view area_file_at, std::string_view listing,
                    std::string_view name, std::string_view listing_at) {
  using namespace host_layout;
  std::string record(kAreaRecordSize, filler_);
  Put(record, kListingAt, Field(listing, kListingSize));
  Put(record, kAreaNameAt, Field(name, kAreaNameSize));
  // Appending makes call order the record order. A later File() on this path would drop the
  // records but not the noted listings.
  Raw(area_file_at, record);
  areas_[std::string(area_file_at)].push_back(
      listing_at.empty() ? UpToNul(listing) : std::string(listing_at));
}

void HostTree::Listing(std::string_view path, std::string_view bytes) {
  File(path, bytes);
}

void HostTree::File(std::string_view path, std::string_view bytes) {
  files_[std::string(path)] = std::string(bytes);
}

void HostTree::Raw(std::string_view path, std::string_view bytes) {
  files_[std::string(path)].append(bytes);
}

bool HostTree::WriteTo(const std::string& home) const {
  bool ok = true;
  for (const auto& [path, bytes] : files_) {
    if (!path.empty() && path[0] == '/') {
      // Joining an absolute path to home would discard home and write outside it.
      Report("absolute path " + path + " in a real directory");
      ok = false;
      continue;
    }
    const std::filesystem::path target = std::filesystem::path(home) / path;
    std::error_code error;
    // The error is not checked here: if the directory is missing, the stream fails to open and is
    // reported below.
    std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write failure shows in the test that follows.
    out.close();
    if (!out) {
      Report("cannot write " + target.string());
      ok = false;
    }
  }
  return ok;
}

std::string HostTree::ExpectedMasterList() const {
  std::vector<uint64_t> selected;
  for (uint64_t line = 0; line < selection_.size(); ++line) {
    // The line's position is the conference index: "1", "0", "1" selects 0 and 2. Text other than
    // exactly "1" does not select.
    if (selection_[line] == "1") selected.push_back(line);
  }
  return ExpectedMasterList(selected);
}

std::string HostTree::ExpectedMasterList(
    const std::vector<uint64_t>& conferences) const {
  std::string expected;
  for (uint64_t conference : conferences) {
    auto area_file = conference_area_files_.find(conference);
    if (area_file == conference_area_files_.end()) continue;
    auto areas = areas_.find(area_file->second);
    if (areas == areas_.end()) continue;
    for (const std::string& listing_at : areas->second) {
      // Contents are looked up at call time, so a listing may be given after its Area(). A
      // conference named twice contributes twice.
      auto listing = files_.find(listing_at);
      if (listing != files_.end()) expected += listing->second;
    }
  }
  return expected;
}

}  // namespace oqlst
