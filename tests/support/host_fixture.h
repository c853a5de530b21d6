#ifndef OQLST_TESTS_SUPPORT_HOST_FIXTURE_H_
#define OQLST_TESTS_SUPPORT_HOST_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fileio/file_layer.h"
#include "run/run_state.h"
#include "tools/host_tree.h"

namespace oqlst {

// A host system's files for the tests (see HostTree): a field wider than
// its record's or a file that cannot be written is a test failure, and the
// files can go into a FakeFileSystem as well as a real directory.
class HostFixture : public HostTree {
 public:
  explicit HostFixture(Padding padding = Padding::kNul, char filler = '~');

  // Relative paths go below `home`; absolute ones stay as they are.
  void WriteTo(FakeFileSystem& file_system, std::string_view home) const;
  using HostTree::WriteTo;
};

// A run state on fakes, for calling the stages' operations one by one:
// the working directory is "/home", and the console has no terminal, so
// each screen row it leaves goes to the device's log as a text line.
struct FakeRun {
  FakeRun() : console_device(/*has_terminal=*/false) {}

  // The log's rows so far (after Finish(), the row the cursor is on too).
  std::vector<std::string> LogRows() const;
  // The file's bytes in the fake file system, relative to "/home".
  std::string Contents(std::string_view name) const {
    return file_system.Contents(file_system.Resolve(name));
  }

  FakeFileSystem file_system;
  FakeConsoleDevice console_device;
  FakeProcess process{&file_system};
  FileLayer files{&file_system};
  Console console{&console_device};
  RunState run{&files, &console, &process};
};

// The text lines of a console log.
std::vector<std::string> SplitLog(std::string_view log);

// A line longer than a terminal's 80 columns, as the rows the terminal
// wraps it onto (trailing blanks trimmed, as a captured row has them).
std::vector<std::string> WrappedRows(std::string_view line);

// A line longer than the screen's 80 columns as the log holds it: one
// line, however long, trailing blanks trimmed (the screen wraps it).
std::vector<std::string> WholeLine(std::string_view line);

// `bytes` padded with NUL to `width` (a test failure when it is longer).
std::string Field(std::string_view bytes, size_t width);

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_HOST_FIXTURE_H_
