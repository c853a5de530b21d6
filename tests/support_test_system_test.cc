// The tests' own calls to the system: a fault here would let other tests
// pass or fail for the wrong reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_system.h"

namespace oqlst {
namespace {

// Runs the shell, scratch-directory and child-process helpers against the real system and compares
// what comes back with results known beforehand. The tests share no state, and each scratch
// directory lasts only as long as the block that declares it.
TEST(TestSystemTest, AQuotedWordReachesTheProgramAsItStands) {
  const std::string words[] = {
      "plain",      "",   "it's", "'", "$HOME `id` $(id) \"x\" \\ * ; | & > <",
      "two\nlines", "-n",
  };
  for (const std::string& word : words) {
    // The %s format prints its argument uninterpreted and adds no line end, so the output equals
    // the word only if the quoting held.
    CommandResult result = ShellCommand("printf '%s' " + ShellQuoted(word));
    EXPECT_EQ(result.status, 0) << word;
    EXPECT_EQ(result.output, word);
  }
}

TEST(TestSystemTest, ScratchDirectoryGoesWithWhatIsInItReadOnlyOrNot) {
  std::string path;
  {
    ScratchDirectory scratch("oqlst-scratch");
    path = scratch.path();
    ASSERT_FALSE(path.empty());
    WriteFile(scratch / "locked/inner/file", "bytes", 0444);
    EXPECT_EQ(ReadFile(scratch / "locked/inner/file"), "bytes");
    // Entries of a directory without write permission cannot be unlinked by an ordinary user, so
    // removal has to cope with two such levels.
    ASSERT_EQ(chmod((scratch / "locked/inner").c_str(), 0555), 0);
    ASSERT_EQ(chmod((scratch / "locked").c_str(), 0555), 0);
  }
  EXPECT_FALSE(Exists(path));
}

TEST(TestSystemTest, ChildrenEndAsTheyEndedAndTheirOutputIsKeptApart) {
  ScratchDirectory scratch("oqlst-child");
  // At end of input `read` fails and the shell exits with 3; a line to read would give 0.
  ChildResult run =
      RunChild({"/bin/sh", "-c", "pwd -P; echo err >&2; read line || exit 3"},
               scratch.path());
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_status, 3) << "standard input is not /dev/null";
  EXPECT_EQ(run.standard_output,
            std::filesystem::canonical(scratch.path()).string() + "\n");
  EXPECT_EQ(run.standard_error, "err\n");

  // `$$` is the shell's own process id, so the child dies by the signal: 128 + 15 = 143.
  ChildResult killed = RunChild({"/bin/sh", "-c", "kill -TERM $$"}, "/");
  EXPECT_EQ(killed.exit_status, 128 + SIGTERM);

  ChildResult stuck = RunChild({"/bin/sh", "-c", "sleep 30"}, "/", true,
                               std::chrono::milliseconds(100));
  EXPECT_FALSE(stuck.ended);

  BackgroundChild background =
      StartInBackground({"/bin/sh", "-c", "echo out; echo err >&2; exit 4"},
                        scratch.path(), scratch / "both");
  ASSERT_GT(background.pid, 0);
  EXPECT_EQ(background.Wait(), 4);
  EXPECT_EQ(ReadFile(scratch / "both"), "out\nerr\n");
}

}  // namespace
}  // namespace oqlst
