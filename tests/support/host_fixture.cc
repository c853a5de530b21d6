/*
 * Connects the shared host tree to googletest and the fake file system, and cuts console text into
 * the rows that tests compare.
 */
#include "support/host_fixture.h"

#include <gtest/gtest.h>

namespace oqlst {
std::string Field(std::string_view bytes, size_t width) {
  return HostFixture().Field(bytes, width);
}

// The callback records a failure without ending the test, so the code after a bad field still
// runs.
HostFixture::HostFixture(Padding padding, char filler)
    : HostTree(padding, filler,
               [](const std::string& message) { ADD_FAILURE() << message; }) {}

void HostFixture::WriteTo(FakeFileSystem& file_system,
                          std::string_view home) const {
  for (const auto& [path, bytes] : files()) {
    if (!path.empty() && path[0] == '/') {
      file_system.AddFile(path, bytes);
    } else {
      file_system.AddFile(std::string(home) + "/" + path, bytes);
    }
  }
}

std::vector<std::string> SplitLog(std::string_view log) {
  std::vector<std::string> rows;
  size_t start = 0;
  // A final newline adds no row: "a\n\nb\n" gives "a", "" and "b", and an empty log gives none.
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
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // empty.
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  return rows;
}

std::vector<std::string> WholeLine(std::string_view line) {
  std::string text(line);
  return {text.substr(0, text.find_last_not_of(' ') + 1)};
}

std::vector<std::string> FakeRun::LogRows() const {
  return SplitLog(console_device.log());
}

}  // namespace oqlst
