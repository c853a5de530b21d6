#ifndef OQLST_FILEIO_DIRECTORY_VIEW_H_
#define OQLST_FILEIO_DIRECTORY_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/dos_name.h"
#include "fileio/short_name_rule.h"
#include "platform/file_system.h"

namespace oqlst {

// The DOS view of one Linux directory: its entries in the order the system
// lists them, each with the DOS name one ShortNameRule gives it, and the
// searches of that view (see HOW NAMES ARE FOUND in docs/OQLST.1).
class DirectoryView {
 public:
  // Lists `path` (empty: the working directory) through `file_system` and
  // names each entry by `rule`, which outlives the view. Returns 0, or the
  // error number of a listing that failed (the view then holds nothing).
  int List(FileSystem* file_system, const std::string& path,
           const ShortNameRule& rule);

  const std::string& path() const { return path_; }
  size_t size() const { return names_.size(); }
  // The Linux name and the DOS name of entry `entry`.
  std::string_view name(size_t entry) const {
    return NameStore::At(names_[entry]);
  }
  std::string_view dos_name(size_t entry) const {
    return dos_names_[entry].view();
  }

  // The entry the DOS name `dos_name` finds: the entry of that DOS name (of
  // two, the one the emulator finds); else the one whose rule's second name
  // it is; else one whose UTF-8 name, each character in the rule's code
  // page and one of them no ASCII, is that DOS name in upper case. -1 for
  // none.
  int64_t FindDosName(std::string_view dos_name);

  // The first entry, in the view's sorted order, whose name in the rule's
  // code page equals `name` without regard to the case of ASCII letters;
  // -1 for none. For a rule that finds long names (FindsLongNames).
  int64_t FindLongName(std::string_view name);

  // The last-resort lookup of `component`, into *found: the entry of that
  // exact name; else the one entry equal to it without regard to the case
  // of ASCII letters, a name byte 128-255 matching the raw byte or its
  // character in the rule's code page in UTF-8; else, for a component
  // longer than 8.3, the component cut to 8.3 looked up the same way. False
  // for none, and for two or more such entries and no exact one.
  bool FindLastResort(std::string_view component, std::string* found);

  // The entry named `name` exactly; -1 for none.
  int64_t FindName(std::string_view name);

 private:
  // The Linux names, each its length and its bytes, in blocks that never
  // move.
  class NameStore {
   public:
    // Keeps `name`; returns where it is kept.
    const char* Add(std::string_view name);
    // The name kept at `kept`.
    static std::string_view At(const char* kept);

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;
    size_t room_ = 0;
    size_t kept_ = 0;
  };
  // The entries listed so far, as a namer sees them.
  class Named;
  // A name other than an entry's own, and the entry it finds.
  struct OtherName {
    DosName name;
    uint32_t index;
  };
  // A folded Linux name and its entry.
  struct FoldedName {
    std::string name;
    uint32_t index;
  };
  // The entry of the first of `names` (sorted by name) that is `name`; -1
  // for none.
  static int64_t FindOther(const std::vector<OtherName>& names,
                           std::string_view name);
  // ASCII letters in lower case and each UTF-8 character of a code 128-255
  // of the rule's page as that code's byte.
  std::string FoldLinuxName(std::string_view name) const;
  // The name in the rule's code page when it is UTF-8 whose every
  // character has a code there and one of them is no ASCII; else empty.
  std::string CodePageForm(std::string_view name) const;
  // What matches `name` among the folded names.
  struct Matches;
  void Scan(std::string_view name, Matches* matches) const;

  const ShortNameRule* rule_ = nullptr;
  std::string path_;
  NameStore name_store_;
  std::vector<const char*> names_;  // in listing order
  std::vector<DosName> dos_names_;  // each entry's DOS name
  // The entries the rule gives a DOS name, in DOS name order.
  std::vector<uint32_t> by_dos_name_;
  // Where "." and ".." stand among them in DOSBox's list; found on demand.
  size_t dot_at_ = SIZE_MAX;
  size_t dot_dot_at_ = SIZE_MAX;
  std::vector<OtherName> code_page_names_;  // sorted
  bool second_names_made_ = false;
  std::vector<OtherName> second_names_;  // the rule's, sorted; on demand
  // A filter of the Linux names, one bit a name's hash, that tells most
  // names the directory does not hold without sorting it; on demand.
  bool MayHoldName(std::string_view name);
  std::vector<uint64_t> name_filter_;
  bool by_name_made_ = false;
  std::vector<uint32_t> by_name_;  // entries in Linux name order; on demand
  bool folded_made_ = false;
  std::vector<FoldedName> folded_;  // folded names, sorted; on demand
};

// The views of the last directories used, made again when a directory
// comes back after leaving that set: the last 8, as long as they hold at
// most 1,000,000 entries in all. The two used last stay whatever their
// size, as a name's walk goes from the home to the directory that holds
// it and back, and a big directory is read once, not once a name.
class DirectoryViews {
 public:
  // How many views are kept.
  static constexpr size_t kKept = 8;
  // How many entries they hold at most, but for the two used last.
  static constexpr size_t kKeptEntries = 1000000;

  // Lists directories through `file_system`, naming entries by DOSBox's
  // rule until told another; the views kept hold at most `kept_entries`
  // entries but for the two used last.
  explicit DirectoryViews(FileSystem* file_system,
                          size_t kept_entries = kKeptEntries);

  // The rule from now on (it outlives the views); no view stays.
  void SetRule(const ShortNameRule* rule);
  const ShortNameRule& rule() const { return *rule_; }
  // Drops every view kept.
  void Clear() { kept_.clear(); }

  // The view of `directory` (empty: the working directory), made when it
  // is not kept; null with *error for a directory that cannot be listed.
  // It stays valid until the next call.
  DirectoryView* Find(const std::string& directory, int* error);

  // How many views and entries are kept.
  size_t views() const { return kept_.size(); }
  size_t entries() const;

 private:
  struct Kept {
    std::unique_ptr<DirectoryView> view;
    uint64_t last_used = 0;
  };
  // Drops views used longest ago, but for the two used last, while more
  // than kKept or more than kept_entries_ entries are kept.
  void Trim();

  FileSystem* file_system_;
  size_t kept_entries_;
  const ShortNameRule* rule_;
  std::vector<Kept> kept_;
  uint64_t use_counter_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DIRECTORY_VIEW_H_
