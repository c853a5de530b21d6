// The command line: --help and --version answered, anything but --check
// refused, and none of them touches a file or the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "run/arguments.h"
#include "run/run_sequence.h"

namespace oqlst {
namespace {

// Each case runs the whole program on fresh fakes and then looks at every trace it could leave.
// The refusals also pin which message wins: "--help now" is blamed on 'now' although "--help"
// alone is good, while two known arguments together get "one argument at most".
TEST(ArgumentsTest, AreAnsweredWithoutTouchingAnything) {
  struct Case {
    // The vector's data and size go to RunProgram as they are, without the program's own name in
    // front, so element 0 is already the first real argument.
    std::vector<const char*> arguments;
    int status;
    // What standard output and standard error begin with.
    std::string output;
    std::string error;
  };
  // Only the first line of the usage. The streams are compared by their beginnings, so the rest of
  // the usage may change without touching these cases.
  const std::string usage = "usage: OQLST [--check | --help | --version]\n";
  const Case cases[] = {
      {.arguments = {"--help"}, .status = 0, .output = usage, .error = ""},
      {.arguments = {"--version"},
       .status = 0,
       .output = "OQLST 1.0\n",
       .error = ""},
      {.arguments = {"-h"},
       .status = kUsageStatus,
       .output = "",
       .error = "OQLST: no such argument: '-h'\n" + usage},
      {.arguments = {"--help", "now"},
       .status = kUsageStatus,
       .output = "",
       .error = "OQLST: no such argument: 'now'\n" + usage},
      {.arguments = {"--help", "--version"},
       .status = kUsageStatus,
       .output = "",
       .error = "OQLST: one argument at most\n" + usage},
      {.arguments = {"--check", "--help"},
       .status = kUsageStatus,
       .output = "",
       .error = "OQLST: one argument at most\n" + usage},
      {.arguments = {"--check", "now"},
       .status = kUsageStatus,
       .output = "",
       .error = "OQLST: no such argument: 'now'\n" + usage},
      {.arguments = {""},
       .status = kUsageStatus,
       .output = "",
       .error = "OQLST: no such argument: ''\n" + usage},
  };
  for (const Case& c : cases) {
    // Reads element 0, so a case needs at least one argument. Three cases start with "--help", so
    // the trace alone does not tell them apart.
    SCOPED_TRACE(c.arguments[0]);
    FakeFileSystem file_system;
    FakeConsoleDevice console_device;
    FakeProcess process(&file_system);
    // The program knows its path and so could find a home; the empty list of file calls below then
    // means that it did not look.
    process.set_own_path("/srv/bbs/util/OQLST");

    int status = RunProgram({&file_system, &console_device, &process},
                            {c.arguments.data(), c.arguments.size()});

    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(process.standard_output().starts_with(c.output))
        << process.standard_output();
    EXPECT_TRUE(process.standard_error().starts_with(c.error))
        << process.standard_error();
    // An empty expectation is a prefix of anything, so starts_with above passes whatever was
    // printed. These two lines catch text on a stream that should be silent: for "-h", a single
    // character on standard output fails here.
    EXPECT_EQ(c.output.empty(), process.standard_output().empty());
    EXPECT_EQ(c.error.empty(), process.standard_error().empty());
    EXPECT_TRUE(file_system.calls().empty());
    EXPECT_EQ(console_device.terminal(), "");
    EXPECT_EQ(console_device.log(), "");
    EXPECT_EQ(console_device.end_run_on_break_calls(), 0);
    EXPECT_TRUE(process.runs().empty());
  }
}

// The usage names the home, the files there and the manual: for the
// installed program, the pages of its own install, found from its path.
TEST(ArgumentsTest, UsageNamesTheHomeItsFilesAndTheManual) {
  struct Case {
    const char* own_path;  // "" for none
    // Looked for in addition to the names in files below, which the usage must hold in each case,
    // even with no path known.
    std::vector<std::string> parts;
    std::vector<std::string> absent;
  };
  const std::vector<std::string> files = {
      "MASTER.CFG", "MASTER.DAT",      "MASTER.DRV",
      "master.lst", "MASTER.ZIP",      "MASTER.LCK",
      "man OQLST",  "man oqlst-setup", "man oqlst-zip"};
  // The path decides which pages are named: /opt/o/lib/oqlst/OQLST is an install under /opt/o,
  // while a file name of OQLSTX in such a directory gets the PREFIX wording. Under the prefix "/"
  // the text may hold no "//" anywhere, which catches a prefix joined with one slash too many.
  const Case cases[] = {
      {"/srv/bbs/util/OQLST",
       {"Home directory: /srv/bbs/util ",
        "PREFIX/share/man/man1/OQLST.1\n                beside "
        "PREFIX/lib/oqlst/OQLST"},
       {"installed copy", "README"}},
      {"/opt/o/lib/oqlst/OQLST",
       {"Home directory: /opt/o/lib/oqlst ", "installed copy",
        "oqlst-setup makes a home",
        "installed here:\n                /opt/o/share/man/man1/OQLST.1\n"
        "                /opt/o/share/man/man1/oqlst-setup.1\n"
        "                /opt/o/share/man/man1/oqlst-zip.1\n"
        "                /opt/o/share/doc/oqlst/README.md\n"},
       {"PREFIX"}},
      // Installed with the prefix "/".
      {"/lib/oqlst/OQLST",
       {"\n                /share/man/man1/OQLST.1\n"
        "                /share/man/man1/oqlst-setup.1\n"
        "                /share/man/man1/oqlst-zip.1\n"
        "                /share/doc/oqlst/README.md\n"},
       {"PREFIX", "//"}},
      // A copy in a directory of that name is not the installed one.
      {"/srv/lib/oqlst/OQLSTX",
       {"Home directory: /srv/lib/oqlst ", "PREFIX"},
       {"installed copy"}},
      {"", {"Home directory: (none: the program's own path is unknown)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own_path);
    FakeFileSystem file_system;
    FakeConsoleDevice console_device;
    FakeProcess process(&file_system);
    // The empty string in the table means that the path is unknown, which the fake has to be told
    // by a call of its own, not by an empty path.
    if (*c.own_path == '\0') {
      process.clear_own_path();
    } else {
      process.set_own_path(c.own_path);
    }
    const char* help[] = {"--help"};
    // An ASSERT, so a bad status ends the test here and the cases after it are not tried.
    ASSERT_EQ(RunProgram({&file_system, &console_device, &process}, help), 0);
    const std::string& usage = process.standard_output();
    std::vector<std::string> parts = files;
    parts.insert(parts.end(), c.parts.begin(), c.parts.end());
    for (const std::string& part : parts) {
      EXPECT_NE(usage.find(part), std::string::npos) << part << " in\n"
                                                     << usage;
    }
    for (const std::string& part : c.absent) {
      EXPECT_EQ(usage.find(part), std::string::npos) << part << " in\n"
                                                     << usage;
    }
  }
}

}  // namespace
}  // namespace oqlst
