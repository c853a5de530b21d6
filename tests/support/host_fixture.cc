#include "support/host_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace oqlst {
namespace {

constexpr char kFiller = '~';
constexpr char kLineEnd[] = "\r\n";

std::string UpToNul(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

void Put(std::string& bytes, size_t position, std::string_view field) {
  if (bytes.size() < position + field.size()) {
    bytes.resize(position + field.size(), kFiller);
  }
  bytes.replace(position, field.size(), field);
}

}  // namespace

std::string Field(std::string_view bytes, size_t width) {
  if (bytes.size() > width) {
    ADD_FAILURE() << "field of " << bytes.size() << " bytes is wider than "
                  << width;
    bytes = bytes.substr(0, width);
  }
  std::string field(bytes);
  field.resize(width, '\0');
  return field;
}

void HostFixture::Config(std::string_view archiver,
                         std::string_view host_config) {
  std::string text;
  text.append(archiver).append(kLineEnd);
  text.append("line 2 is not read").append(kLineEnd);
  text.append(host_config).append(kLineEnd);
  File("MASTER.CFG", text);
}

void HostFixture::HostConfig(std::string_view path,
                             std::string_view conference_file) {
  std::string text;
  for (int line = 1; line <= 30; ++line) {
    text.append("setting ").append(std::to_string(line)).append(kLineEnd);
  }
  text.append(conference_file).append(kLineEnd);
  File(path, text);
  conference_file_ = std::string(conference_file) + ".@@@";
}

void HostFixture::Selection(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append(kLineEnd);
  File("MASTER.DAT", text);
  selection_ = lines;
}

void HostFixture::Conference(uint64_t index, std::string_view name,
                             std::string_view area_file) {
  if (conference_file_.empty()) {
    ADD_FAILURE() << "HostConfig() names the conference file first";
    return;
  }
  std::string& bytes = files_[conference_file_];
  const size_t start = index * kConferenceRecordSize;
  if (bytes.size() < start + kConferenceRecordSize) {
    bytes.resize(start + kConferenceRecordSize, kFiller);
  }
  Put(bytes, start + 2, Field(name, 13));
  Put(bytes, start + 484, Field(area_file, 33));
  conference_area_files_[index] = UpToNul(area_file);
}

void HostFixture::Area(std::string_view area_file, std::string_view listing,
                       std::string_view name) {
  std::string record(kAreaRecordSize, kFiller);
  Put(record, 0, Field(listing, 30));
  Put(record, 60, Field(name, 25));
  Raw(area_file, record);
  areas_[std::string(area_file)].push_back({UpToNul(listing)});
}

void HostFixture::Listing(std::string_view path, std::string_view bytes) {
  File(path, bytes);
}

void HostFixture::File(std::string_view path, std::string_view bytes) {
  files_[std::string(path)] = std::string(bytes);
}

void HostFixture::Raw(std::string_view path, std::string_view bytes) {
  files_[std::string(path)].append(bytes);
}

void HostFixture::WriteTo(FakeFileSystem& file_system,
                          std::string_view home) const {
  for (const auto& [path, bytes] : files_) {
    if (!path.empty() && path[0] == '/') {
      file_system.AddFile(path, bytes);
    } else {
      file_system.AddFile(std::string(home) + "/" + path, bytes);
    }
  }
}

void HostFixture::WriteTo(const std::string& home) const {
  for (const auto& [path, bytes] : files_) {
    if (!path.empty() && path[0] == '/') {
      ADD_FAILURE() << "absolute path " << path << " in a real directory";
      continue;
    }
    std::filesystem::path target = std::filesystem::path(home) / path;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << target;
  }
}

std::vector<std::string> SplitLog(std::string_view log) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    rows.emplace_back(log.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

std::vector<std::string> WrappedRows(std::string_view line) {
  std::vector<std::string> rows;
  for (size_t start = 0; start < line.size(); start += 80) {
    std::string row(line.substr(start, 80));
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  return rows;
}

std::vector<std::string> FakeRun::LogRows() const {
  return SplitLog(console_device.log());
}

std::string HostFixture::ExpectedMasterList() const {
  std::vector<uint64_t> selected;
  for (uint64_t line = 0; line < selection_.size(); ++line) {
    if (selection_[line] == "1") selected.push_back(line);
  }
  return ExpectedMasterList(selected);
}

std::string HostFixture::ExpectedMasterList(
    const std::vector<uint64_t>& conferences) const {
  std::string expected;
  for (uint64_t conference : conferences) {
    auto area_file = conference_area_files_.find(conference);
    if (area_file == conference_area_files_.end()) continue;
    auto areas = areas_.find(area_file->second);
    if (areas == areas_.end()) continue;
    for (const AreaEntry& area : areas->second) {
      auto listing = files_.find(area.listing);
      if (listing != files_.end()) expected += listing->second;
    }
  }
  return expected;
}

}  // namespace oqlst
