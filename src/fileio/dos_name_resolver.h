#ifndef OQLST_FILEIO_DOS_NAME_RESOLVER_H_
#define OQLST_FILEIO_DOS_NAME_RESOLVER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileio/drive_table.h"
#include "platform/file_system.h"

namespace oqlst {

// Finds the Linux file that a name written by the DOS host stands for, as
// DOS itself would have found it on a drive that an emulator maps to a
// Linux directory. The rule is written once, in HOW NAMES ARE FOUND of the
// manual page (docs/OQLST.1): this class is its step 2, the lookup
// component by component; step 1, the open of the name as it stands, is
// FileLayer::OpenHostFile's. Names that are not DOS-form keep their Linux
// meaning, relative to the working directory (the home directory).
//
// It reaches the system only through the FileSystem it is given. What a
// directory holds is kept once it has been listed, for the last few
// directories; a directory too big to keep is listed again at each lookup.
class DosNameResolver {
 public:
  // The UTF-8 text of code page 437's glyph for `code`.
  using GlyphFunction = std::string_view (*)(uint8_t code);

  // `glyphs` tells how a DOS name byte 128-255 appears in a Linux name.
  DosNameResolver(FileSystem* file_system, GlyphFunction glyphs);

  DosNameResolver(const DosNameResolver&) = delete;
  DosNameResolver& operator=(const DosNameResolver&) = delete;

  // The drives from now on; nothing kept from before stays.
  void SetDrives(const DriveTable& drives);
  const DriveTable& drives() const { return drives_; }

  // True for a name with a drive at its start or a "\" anywhere.
  static bool IsDosForm(std::string_view name);

  // False when the name as it stands can name nothing, as what the working
  // directory holds tells: it is relative and no entry there is named as
  // its first component. A name that may exist has to be tried.
  bool MayExistAsStored(std::string_view name);

  // Looks `name` up component by component (no trailing blanks, no NUL).
  // Returns 0 with the Linux path in *path, or the error number: 15 for a
  // drive that is not mapped (or no current drive), 2 when the last
  // component is not found, 3 when a directory of the path is not.
  int Resolve(std::string_view name, std::string* path);

  // How many directory listings are kept.
  static constexpr size_t kCachedDirectories = 8;
  // A directory of more entries than this is not kept.
  static constexpr size_t kMaxCachedEntries = 2048;

 private:
  // One entry of a directory: its name folded for comparison, and as it
  // stands.
  struct Entry {
    std::string key;
    std::string name;
  };
  struct CachedDirectory {
    std::string path;
    std::vector<Entry> entries;  // sorted by key
    uint64_t last_used = 0;
  };
  // What one directory holds for one name: the name itself, and how many
  // other entries equal it folded (the first of them kept).
  struct Matches {
    bool exact = false;
    size_t folded = 0;
    std::string first_folded;

    void Consider(std::string_view entry, std::string_view entry_key,
                  std::string_view name, std::string_view key);
    // The one entry found, into *found; false for none or too many.
    bool Found(std::string_view name, std::string* found) const;
  };

  // ASCII letters in lower case and, for a Linux name, each UTF-8 glyph of
  // a code 128-255 as that code's byte.
  std::string FoldLinuxName(std::string_view name) const;
  // Finds `component` in `directory`, into *found. Returns 0, 2 when
  // nothing or more than one entry matches, 3 when the directory is missing
  // or no directory.
  int Lookup(const std::string& directory, std::string_view component,
             std::string* found);
  // The kept listing of `directory`, or null.
  CachedDirectory* Cached(const std::string& directory);
  // Keeps a listing, in place of the one used longest ago when full.
  void Keep(CachedDirectory directory);
  // True when the real root of `drive` holds the working directory; its
  // length goes to *depth.
  bool RootHoldsHome(int drive, size_t* depth);
  // The drive whose root holds the working directory, the deepest one (the
  // first letter of equal ones); -1 when none does.
  int DriveHoldingHome();
  // Finds the real paths of the working directory and of the drives' roots,
  // once for each drive table; an empty one when it cannot be found.
  void FindRealPaths();

  FileSystem* file_system_;
  // The UTF-8 glyph of each code 128-255 and its code, sorted by glyph.
  std::vector<std::pair<std::string, uint8_t>> glyph_codes_;
  DriveTable drives_;
  std::string real_home_;
  std::array<std::string, DriveTable::kDrives> real_roots_;
  bool real_paths_known_ = false;
  std::vector<CachedDirectory> cache_;
  uint64_t use_counter_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOS_NAME_RESOLVER_H_
