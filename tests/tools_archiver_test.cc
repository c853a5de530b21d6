// Runs the real tools/oqlst-zip with the real zip in a temporary directory.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kArchiver =
    std::string(OQLST_SOURCE_DIR) + "/tools/oqlst-zip";

// Quotes `word` for the shell.
std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

struct CommandResult {
  int status;          // the exit status, -1 when the command did not exit
  std::string output;  // standard output and standard error together
};

class ArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/oqlst-zip-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }

  // Runs `command` in the test directory.
  CommandResult Shell(const std::string& command) {
    std::string line =
        "cd " + Quote(dir_.string()) + " && " + command + " 2>&1";
    CommandResult result{-1, ""};
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
      result.output.append(buffer, n);
    }
    int status = pclose(pipe);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
  }

  CommandResult Archive(const std::vector<std::string>& words) {
    std::string command = Quote(kArchiver);
    for (const std::string& word : words) command += " " + Quote(word);
    return Shell(command);
  }

  // The entry names of the archive, one per line, in archive order.
  std::string Entries(const std::string& archive) {
    return Shell("unzip -Z1 " + Quote(archive)).output;
  }

  std::string Extract(const std::string& archive, const std::string& entry) {
    return Shell("unzip -p " + Quote(archive) + " " + Quote(entry)).output;
  }

  fs::path dir_;
};

// Every byte value, line ends of both kinds, a Ctrl-Z in the middle.
std::string AwkwardListing() {
  std::string bytes = "FILE1.ZIP  12345 01-02-95 A file\r\n\x1a more\n";
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST_F(ArchiverTest, FindsTheListInAnyCaseAndStoresItByteExact) {
  const std::string listing = AwkwardListing();
  WriteFile("master.lst", listing);

  CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});

  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("adding: MASTER.LST"), std::string::npos)
      << "zip's own messages are shown: " << run.output;
  EXPECT_EQ(Shell("unzip -t MASTER.ZIP").status, 0);
  EXPECT_EQ(Entries("MASTER.ZIP"), "MASTER.LST\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "MASTER.LST"), listing);
  EXPECT_TRUE(fs::exists(dir_ / "master.lst")) << "the list is left in place";
}

TEST_F(ArchiverTest, ReplacesTheOldEntryAndKeepsTheOthers) {
  WriteFile("MASTER.LST", "old list\r\n");
  WriteFile("OTHER.TXT", "kept\r\n");
  ASSERT_EQ(Shell("zip -q MASTER.ZIP MASTER.LST OTHER.TXT").status, 0);
  fs::remove(dir_ / "MASTER.LST");
  WriteFile("master.lst", "new list\r\n");

  // The archive is also found without regard to case.
  CommandResult run = Archive({"master.zip", "MASTER.LST", "-ex"});

  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "master.zip")) << "no second archive";
  EXPECT_EQ(Shell("unzip -t MASTER.ZIP").status, 0);
  EXPECT_EQ(Entries("MASTER.ZIP"), "MASTER.LST\nOTHER.TXT\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "MASTER.LST"), "new list\r\n");
  EXPECT_EQ(Extract("MASTER.ZIP", "OTHER.TXT"), "kept\r\n");
}

TEST_F(ArchiverTest, FailuresExitNonZeroAndMakeNoArchive) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> words;
    int status;
  };
  const Case cases[] = {
      {"no file", {}, {"MASTER.ZIP", "MASTER.LST", "-EX"}, 1},
      {"a directory", {}, {"MASTER.ZIP", ".", "-EX"}, 1},
      {"two files in different case",
       {"master.lst", "Master.Lst"},
       {"MASTER.ZIP", "MASTER.LST"},
       1},
      {"no arguments", {"MASTER.LST"}, {}, 2},
      {"archive only", {"MASTER.LST"}, {"MASTER.ZIP"}, 2},
      {"three names", {"MASTER.LST"}, {"MASTER.ZIP", "MASTER.LST", "X"}, 2},
      {"unknown option", {"MASTER.LST"}, {"MASTER.ZIP", "MASTER.LST", "-X"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      fs::remove_all(entry.path());
    }
    for (const std::string& name : c.files) WriteFile(name, "list\r\n");

    CommandResult run = Archive(c.words);

    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "MASTER.ZIP"));
    if (c.status == 2) {
      EXPECT_NE(run.output.find("usage: oqlst-zip ARCHIVE FILE [-EX]"),
                std::string::npos)
          << run.output;
    }
  }
}

TEST_F(ArchiverTest, ABrokenArchiveIsAFailure) {
  WriteFile("MASTER.LST", "list\r\n");
  WriteFile("MASTER.ZIP", "this is not a zip archive");

  CommandResult run = Archive({"MASTER.ZIP", "MASTER.LST", "-EX"});

  EXPECT_EQ(run.status, 1) << run.output;
}

}  // namespace
