/*
 * Helpers for tests that run the installed program in a terminal and compare captured screen rows.
 * One group builds the rows to expect, padding fields as the program does and then trimming as the
 * capture does; another checks whole screens and the banner's colours. The rest prepare a run: the
 * program's copy, a host with three conferences, and a hold that stops the run at the end of its
 * selection.
 */
#include "support/e2e_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace oqlst {

namespace fs = std::filesystem;

void InstallProgram(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::error_code error;
  // With the error code a failed copy does not throw; it is recorded as a test failure and the
  // test goes on.
  fs::copy_file(OQLST_BINARY, path, fs::copy_options::overwrite_existing,
                error);
  if (error) ADD_FAILURE() << "cannot copy the program to " << path;
  chmod(path.c_str(), 0755);
}

testing::AssertionResult IsBannerRow(const std::vector<StyledCell>& row) {
  if (row.size() != 80) {
    return testing::AssertionFailure()
           << "the row has " << row.size() << " cells, not 80";
  }
  // The right colours alone are not enough: a row of nothing but blanks fails as well.
  bool blank = true;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i].foreground != 97 || row[i].background != 44) {
      return testing::AssertionFailure()
             << "cell " << i + 1 << " is drawn in SGR " << row[i].foreground
             << " on " << row[i].background << ", not 97 on 44";
    }
    if (row[i].glyph != " ") blank = false;
  }
  if (blank) return testing::AssertionFailure() << "the row holds no text";
  return testing::AssertionSuccess();
}

void ExpectRows(const std::vector<std::string>& rows,
                const std::vector<std::string>& expected, int first_row) {
  // `first_row` counts from 1: with 3, expected[0] is compared with rows[2]. Rows above it are not
  // looked at.
  for (size_t i = static_cast<size_t>(first_row) - 1; i < rows.size(); ++i) {
    size_t index = i - (static_cast<size_t>(first_row) - 1);
    const std::string want = index < expected.size() ? expected[index] : "";
    EXPECT_EQ(rows[i], want) << "row " << i + 1;
  }
  // The loop ends with the screen, so expected rows that do not fit would go unnoticed without
  // this: on 25 rows from row 3, at most 23 fit.
  EXPECT_LE(expected.size() + static_cast<size_t>(first_row) - 1, rows.size())
      << "the screen has fewer rows than expected";
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

std::string Padded(std::string_view text, size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

std::string TrimmedRow(std::string_view row) {
  // A row of blanks only gives npos and becomes an empty string.
  size_t end = row.find_last_not_of(' ');
  return std::string(
      row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string ConferenceRow(std::string_view name) {
  return TrimmedRow(" Prosessing conference, " + Padded(name, 13));
}

std::string AreaRow(std::string_view path, std::string_view name,
                    std::string_view ending) {
  // Trimming comes last: with an ending the padding before it stays, and without one the row ends
  // at the name.
  return TrimmedRow("   Adding: " + Padded(path, 30) + " - " +
                    Padded(name, 25) + std::string(ending));
}

HostFixture TwoConferenceHost(const std::string& archiver) {
  HostFixture host;
  host.Config(archiver, "host/HOST.CFG");
  host.HostConfig("host/HOST.CFG", "host/CONF");
  host.Selection({"1", "0", "1"});
  // 6 + 1 + 6 = 13 bytes, the full width of the name; the length keeps what follows the NUL.
  host.Conference(0, std::string("SYSOPS\0old123", 13), "host/AREAS0");
  host.Conference(1, "SKIPPED", "host/AREAS1");
  host.Conference(2, "PROGRAMMING", "host/AREAS2");
  host.Area("host/AREAS0", "host/UPLOADS.LST", "New uploads");
  host.Area("host/AREAS0", "host/SYSOP.LST", "Sysop files");
  // The unselected conference has a real listing, so reading it by mistake would show in the
  // master list.
  host.Area("host/AREAS1", "host/SKIPPED.LST", "Not wanted");
  host.Area("host/AREAS2", "host/CPP.LST", "C and C++");
  host.Listing("host/UPLOADS.LST", "UPLOAD.ZIP   12345  New upload\r\n");
  host.Listing("host/SYSOP.LST", "SYSOP.ARJ     999  Sysop tools\r\n");
  host.Listing("host/SKIPPED.LST", "must not appear\r\n");
  host.Listing("host/CPP.LST", "CPPTUT.ZIP  54321  A tutorial\r\n\x1a");
  return host;
}

std::unique_ptr<FileHold> HoldSelectionEnd(const std::string& path,
                                           const std::string& lines) {
  constexpr size_t kBlock = 128;  // the text reader's block
  // One read for each block begun, plus the one that finds the end: 9 bytes take 1 + 1 = 2 reads,
  // an empty file just 1. `lines` must therefore be the file's exact content, or the hold catches
  // another read.
  int reads = static_cast<int>((lines.size() + kBlock - 1) / kBlock) + 1;
  return std::make_unique<FileHold>(path, FileHold::Call::kRead, reads);
}

}  // namespace oqlst
