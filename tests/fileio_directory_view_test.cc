#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fileio/directory_view.h"

namespace oqlst {
namespace {

// Directories of a few sizes on the fake, and the views of them kept with
// room for 100 entries but for the two used last.
class DirectoryViewsTest : public ::testing::Test {
 protected:
  static constexpr size_t kRoom = 100;

  DirectoryViewsTest() : views_(&fs_, kRoom) {
    for (const auto& [name, entries] : kDirectories) {
      for (size_t i = 0; i < entries; ++i) {
        fs_.AddFile("/d/" + std::string(name) + "/long-name-" +
                        std::to_string(i) + ".txt",
                    "");
      }
    }
  }

  // How many times `directory` is listed to find its view.
  size_t ListsOf(const std::string& directory) {
    fs_.ClearCalls();
    int error = 0;
    DirectoryView* view = views_.Find("/d/" + directory, &error);
    EXPECT_NE(view, nullptr) << directory;
    return static_cast<size_t>(std::count_if(
        fs_.calls().begin(), fs_.calls().end(), [](const FakeFileCall& call) {
          return call.op == FileOp::kListDirectory;
        }));
  }

  struct Directory {
    const char* name;
    size_t entries;
  };
  static constexpr Directory kDirectories[] = {
      {"a", 10}, {"b", 10}, {"c", 10}, {"d", 10}, {"e", 10}, {"f", 10},
      {"g", 10}, {"h", 10}, {"i", 10}, {"m", 60}, {"n", 60}, {"big", 250},
  };

  FakeFileSystem fs_;
  DirectoryViews views_;
};

TEST_F(DirectoryViewsTest, KeepsTheLastEightWhileTheirEntriesFit) {
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    EXPECT_EQ(ListsOf(name), 1u) << name;
  }
  EXPECT_EQ(views_.views(), 8u);
  EXPECT_EQ(ListsOf("a"), 0u);
  // A ninth drops the one used longest ago, now "b".
  EXPECT_EQ(ListsOf("i"), 1u);
  EXPECT_EQ(views_.views(), 8u);
  EXPECT_EQ(ListsOf("a"), 0u);
  EXPECT_EQ(ListsOf("b"), 1u);
}

TEST_F(DirectoryViewsTest, HoldsNoMoreEntriesThanItsRoomButForTheTwoUsedLast) {
  for (const char* name : {"a", "b", "c", "d", "m"}) ListsOf(name);
  // 40 and 60: all fit.
  EXPECT_EQ(views_.entries(), 100u);
  EXPECT_EQ(ListsOf("n"), 1u);
  // The oldest go until the room holds them or only the two used last
  // are left, "m" and "n".
  EXPECT_EQ(views_.views(), 2u);
  EXPECT_EQ(views_.entries(), 120u);
  EXPECT_EQ(ListsOf("a"), 1u);
  EXPECT_EQ(views_.entries(), 70u);
  EXPECT_EQ(ListsOf("n"), 0u);
}

TEST_F(DirectoryViewsTest, ADirectoryBiggerThanTheRoomIsListedOnce) {
  // A name's walk goes from the home to the directory that holds it and
  // back, name after name.
  EXPECT_EQ(ListsOf("a"), 1u);
  EXPECT_EQ(ListsOf("big"), 1u);
  for (int name = 0; name < 5; ++name) {
    EXPECT_EQ(ListsOf("a"), 0u);
    EXPECT_EQ(ListsOf("big"), 0u);
  }
  EXPECT_EQ(views_.entries(), 260u);
  // Once two others have come, it goes, and with it the memory.
  ListsOf("b");
  EXPECT_EQ(views_.entries(), 260u);
  ListsOf("c");
  EXPECT_EQ(views_.entries(), 20u);
  EXPECT_EQ(ListsOf("big"), 1u);
}

}  // namespace
}  // namespace oqlst
