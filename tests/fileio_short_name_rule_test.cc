#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileio/ascii_text.h"
#include "fileio/dosbox_x_short_name.h"
#include "fileio/short_name_rule.h"
#include "support/listing_namer.h"

namespace oqlst {
namespace {

// DOSBox 0.74's numbering as it is written, for names it always numbers
// (no blanks, no leading dots, a name part longer than 8 or more than 3
// characters after the first dot): the numbered names kept in one sorted list,
// a binary search in it, and the run from the name found walked one name at
// a time.
class PlainNumbering {
 public:
  std::string Next(const std::string& linux_name) {
    std::string name = linux_name;
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const size_t part = std::min(name.find('.'), name.size());
    const size_t number = Number(name);
    const std::string digits = std::to_string(number);
    std::string dos_name =
        name.substr(0, part + digits.size() + 1 > 8 ? 7 - digits.size() : part);
    dos_name += "~" + digits;
    if (part < name.size()) dos_name += name.substr(name.rfind('.'), 4);
    auto at = std::upper_bound(given_.begin(), given_.end(), dos_name,
                               [](const std::string& text, const auto& item) {
                                 return std::strcmp(text.c_str(),
                                                    item.first.c_str()) < 0;
                               });
    given_.insert(at, {dos_name, number});
    return dos_name;
  }

 private:
  // strncmp over the part of `given` before its "~", or over more when the
  // wanted name part (at most 8) is longer than the given one.
  static int Compare(const std::string& wanted, const std::string& given) {
    const char* tilde = std::strchr(given.c_str(), '~');
    size_t count = static_cast<size_t>(tilde - given.c_str());
    size_t number_size = std::strcspn(tilde, ".");
    size_t wanted_size = std::min<size_t>(std::strcspn(wanted.c_str(), "."), 8);
    if (wanted_size > count + number_size) count = wanted_size - number_size;
    return std::strncmp(wanted.c_str(), given.c_str(), count);
  }

  size_t Number(const std::string& wanted) const {
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(given_.size()) - 1;
    while (low <= high) {
      int64_t middle = (low + high) / 2;
      int result = Compare(wanted, given_[static_cast<size_t>(middle)].first);
      if (result > 0) {
        low = middle + 1;
      } else if (result < 0) {
        high = middle - 1;
      } else {
        size_t last = static_cast<size_t>(middle);
        while (last + 1 < given_.size() &&
               Compare(wanted, given_[last + 1].first) == 0) {
          ++last;
        }
        return given_[last].second + 1;
      }
    }
    return 1;
  }

  std::vector<std::pair<std::string, size_t>> given_;
};

// DOSBox-X looks for a name among those listed by a binary search of the
// list in the order the system listed it, which can miss one; with long
// names on, a listed name equal but for case still takes it. Here the
// search over ".", "..", "B.TXT", "A.TXT" misses "A.TXT".
TEST(DosboxXShortNamesTest, LongNamesOnTakeANameTheSearchMisses) {
  for (bool lfn : {false, true}) {
    ListingNamer namer(DosboxXShortNames(437, lfn));
    EXPECT_EQ(namer.Next("b.txt"), "B.TXT");
    EXPECT_EQ(namer.Next("a.txt"), "A.TXT");
    EXPECT_EQ(namer.Next("A.TXT"), lfn ? "A~1.TXT" : "A.TXT") << lfn;
  }
}

// A name in the shape of a Wine name that an entry listed before has as
// its Wine name is taken, and numbered; alone it keeps its own name.
TEST(DosboxXShortNamesTest, AListedEntrysWineNameIsTaken) {
  const ShortNameRule& rule = DosboxXShortNames(437, false);
  const std::string wine(rule.SecondName("newuploads.list").view());
  ASSERT_EQ(wine.size(), 12u);
  ASSERT_EQ(wine[4], '~');
  const std::string own = LowerAsciiText(wine);
  {
    ListingNamer alone(rule);
    EXPECT_EQ(alone.Next(own), wine);
  }
  ListingNamer namer(rule);
  EXPECT_EQ(namer.Next("newuploads.list"), "NEWUPL~1.LIS");
  EXPECT_EQ(namer.Next(own), wine.substr(0, 6) + "~1.LIS");
}

// Appends the names `format` gives for the counts from `first` to `last`.
void Append(std::vector<std::string>* names, const char* format, int first,
            int last) {
  for (int i = first; i <= last; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), format, i);
    names->push_back(name);
  }
}

// Directories of a thousand names and more whose runs other names break:
// names of another beginning that sort between them ("NEWVAU~1.TXT"
// between "NEWU~999.TXT" and "NEW~1000.TXT"), shorter names of the same
// beginning ("NEWU~5.HTM" among "NEWU~4xx.TXT" and "NEWU~5xx.TXT"), a "~"
// where the number goes; names sorting before and after them move where
// the binary search first meets the run. The numbers have to be the
// plain walk's at every length of run.
TEST(DosboxShortNamesTest, NumbersAsAPlainWalkOfTheSortedNamesDoes) {
  std::vector<std::vector<std::string>> directories;
  for (auto [shorter, after] : {std::pair{5, 0}, std::pair{12, 300}}) {
    std::vector<std::string> names;
    Append(&names, "newu.html%d", 1, shorter);
    Append(&names, "area-%03d-listing.txt", 1, 300);
    Append(&names, "zone-%03d-listing.txt", 1, after);
    Append(&names, "newuploads-%04d.txt", 1, 999);
    names.push_back("newvaults.txt");
    Append(&names, "newuploads-%04d.txt", 1000, 1100);
    directories.push_back(std::move(names));
  }
  // Directories of a few beginnings each, drawn at random, the names
  // numbered at random.
  const char* const beginnings[] = {
      "x",      "xa",        "xabc",    "newuploads", "newupm", "newu",
      "new",    "newup",     "x.",      "x~",         "a~b",    "newupl~",
      "x.html", "ab~cdefgh", "xy.htmx", "newu.html",  "a",      "x~1.htm"};
  const char* const extensions[] = {".html", ".htm", ".txt",
                                    "",      ".t",   ".listing"};
  std::mt19937 random(29);
  for (int d = 0; d < 60; ++d) {
    std::vector<const char*> mix(1 + random() % 6);
    for (const char*& beginning : mix) {
      beginning = beginnings[random() % std::size(beginnings)];
    }
    const size_t count = d < 3 ? 4000 : 600;
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (size_t tries = 0; names.size() < count && tries < 10 * count;
         ++tries) {
      std::string name = mix[random() % mix.size()];
      if (random() % 3 != 0) name += std::to_string(random() % 100000);
      name += extensions[random() % std::size(extensions)];
      const size_t dot = std::min(name.find('.'), name.size());
      const bool numbered = dot > 8 || name.size() - dot > 4;
      if (numbered && taken.insert(name).second) names.push_back(name);
    }
    directories.push_back(std::move(names));
  }
  for (const std::vector<std::string>& names : directories) {
    PlainNumbering plain;
    ListingNamer namer(DosboxShortNames());
    for (size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(namer.Next(names[i]), plain.Next(names[i]))
          << "name " << i << " of a directory starting " << names[0] << ": "
          << names[i];
    }
  }
}

}  // namespace
}  // namespace oqlst
