// The command line: --help and --version answered, anything but --check
// refused, and none of them touches a file or the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_console_device.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process.h"
#include "run/arguments.h"
#include "run/run_sequence.h"

namespace oqlst {
namespace {

TEST(ArgumentsTest, AreAnsweredWithoutTouchingAnything) {
  struct Case {
    std::vector<const char*> arguments;
    int status;
    // What standard output and standard error begin with.
    std::string output;
    std::string error;
  };
  const std::string usage = "usage: OQLST [--check | --help | --version]\n";
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "OQLST 1.0\n", ""},
      {{"-h"}, kUsageStatus, "", "OQLST: no such argument: '-h'\n" + usage},
      {{"--help", "now"},
       kUsageStatus,
       "",
       "OQLST: no such argument: 'now'\n" + usage},
      {{"--help", "--version"},
       kUsageStatus,
       "",
       "OQLST: one argument at most\n" + usage},
      {{"--check", "--help"},
       kUsageStatus,
       "",
       "OQLST: one argument at most\n" + usage},
      {{"--check", "now"},
       kUsageStatus,
       "",
       "OQLST: no such argument: 'now'\n" + usage},
      {{""}, kUsageStatus, "", "OQLST: no such argument: ''\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    FakeFileSystem file_system;
    FakeConsoleDevice console_device;
    FakeProcess process(&file_system);
    process.set_own_path("/srv/bbs/util/OQLST");

    int status = RunProgram({&file_system, &console_device, &process},
                            {c.arguments.data(), c.arguments.size()});

    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(process.standard_output().starts_with(c.output))
        << process.standard_output();
    EXPECT_TRUE(process.standard_error().starts_with(c.error))
        << process.standard_error();
    EXPECT_EQ(c.output.empty(), process.standard_output().empty());
    EXPECT_EQ(c.error.empty(), process.standard_error().empty());
    EXPECT_TRUE(file_system.calls().empty());
    EXPECT_EQ(console_device.terminal(), "");
    EXPECT_EQ(console_device.log(), "");
    EXPECT_EQ(console_device.end_run_on_break_calls(), 0);
    EXPECT_TRUE(process.runs().empty());
  }
}

TEST(ArgumentsTest, UsageNamesTheHomeItsFilesAndTheManual) {
  FakeFileSystem file_system;
  FakeConsoleDevice console_device;
  FakeProcess process(&file_system);
  process.set_own_path("/srv/bbs/util/OQLST");
  const char* help[] = {"--help"};
  ASSERT_EQ(RunProgram({&file_system, &console_device, &process}, help), 0);
  const std::string& usage = process.standard_output();
  for (const char* part :
       {"Home directory: /srv/bbs/util ", "MASTER.CFG", "MASTER.DAT",
        "master.lst", "MASTER.ZIP", "MASTER.LCK", "man OQLST", "README"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part << " in\n" << usage;
  }
}

}  // namespace
}  // namespace oqlst
