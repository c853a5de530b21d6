#ifndef OQLST_TESTS_SUPPORT_E2E_SUPPORT_H_
#define OQLST_TESTS_SUPPORT_E2E_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_hold.h"
#include "support/host_fixture.h"
#include "support/test_system.h"
#include "support/tmux_session.h"

namespace oqlst {

// Copies the program under test to `path` (its directories created),
// executable by everyone.
void InstallProgram(const std::string& path);

// Holds the read of the selection file `path` that finds its end, until
// the hold is released: a run reads the selection `lines` and waits there,
// so that the rows of its walk can be read before stage 2 clears them.
// Every read before it returns a whole block of the program's text reader.
// Where the system refuses the hold, armed() is false (see FileHold).
std::unique_ptr<FileHold> HoldSelectionEnd(const std::string& path,
                                           const std::string& lines);

// Whether a captured row is the banner: 80 cells of text, every one in
// bright white (SGR 97) on blue (SGR 44).
testing::AssertionResult IsBannerRow(const std::vector<StyledCell>& row);

// Checks `rows` (a screen, row 1 first) against `expected`, which gives the
// rows from `first_row` on; every row after those must be empty. A
// mismatch names its row.
void ExpectRows(const std::vector<std::string>& rows,
                const std::vector<std::string>& expected, int first_row);

// The rows one per line, for a failure message.
std::string Joined(const std::vector<std::string>& rows);

// How the console shows text and fields, as a captured row has it: a NUL
// draws as a blank, and tmux trims the blanks at the end of a row.
std::string Padded(std::string_view text, size_t width);
std::string TrimmedRow(std::string_view row);
// " Prosessing conference, " and a 13-byte name of plain characters.
std::string ConferenceRow(std::string_view name);
// "   Adding: ", the 30-byte path, " - ", the 25-byte name and `ending`
// (" done.", "ERROR!" or nothing for a line left open).
std::string AreaRow(std::string_view path, std::string_view name,
                    std::string_view ending);

// A host of three conferences in host/ below the home, records 0 and 2
// selected: "SYSOPS" (with leftovers after the NUL of its name) with two
// areas, "PROGRAMMING" with one. MASTER.CFG names `archiver`.
HostFixture TwoConferenceHost(const std::string& archiver);

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_E2E_SUPPORT_H_
