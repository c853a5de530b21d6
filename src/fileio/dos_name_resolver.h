#ifndef OQLST_FILEIO_DOS_NAME_RESOLVER_H_
#define OQLST_FILEIO_DOS_NAME_RESOLVER_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/directory_view.h"
#include "fileio/dos_path.h"
#include "fileio/drive_table.h"
#include "fileio/short_name_rule.h"
#include "platform/file_system.h"

namespace oqlst {

// What a lookup found: the Linux path, and whether some component of it
// was found only by the last-resort lookup, which the emulator's DOS view
// does not share.
struct Resolution {
  std::string path;
  bool last_resort = false;
};

// Finds the Linux file that a name written by the DOS host stands for, as
// a DOS program under an emulator that maps drives to Linux directories
// finds it. The user's rule is written once, in HOW NAMES ARE FOUND of the
// manual page (docs/OQLST.1): this class is its lookup component by
// component; the open of the name as it stands is FileLayer::OpenHostFile's.
// It reaches the system only through the FileSystem it is given. The name
// is cut into its components by ParseHostPath (dos_path.h); each directory
// is searched in its DirectoryView (directory_view.h), which the rule of
// the emulator gives its DOS names; this class walks the components from
// where the name starts, through the drives, the overlay and the views.
//
// Each component of a DOS-form name is first made what DOS makes of it
// (every blank dropped, ASCII letters in upper case, the name part cut to 8
// and the extension to 3) and looked up in the DOS view of its directory:
// every Linux entry, in the order the system lists the directory, gets one
// DOS name by the short-name rule (DOSBox 0.74's unless told otherwise),
// and the component finds the entry of that DOS name; else the entry whose
// rule's second name it is; else an entry whose UTF-8 name has a form in
// the rule's code page (437 for DOSBox and dosemu2) for every character
// that is that DOS name. A component that DOS
// refuses (a character it does not allow, a second dot) finds nothing
// there.
//
// When the DOS view finds nothing, and for every component of a Linux-form
// name, the last-resort lookup is tried: the exact name; else the one
// entry equal to it without regard to the case of ASCII letters, a name
// byte 128-255 matching the raw byte or its character in the rule's code
// page in UTF-8;
// else, for a component longer than 8.3, the component cut to 8.3 and
// looked up the same way. Two or more such entries and no exact one find
// nothing. Anything but an exact match of a Linux-form component counts as
// found by the last resort.
//
// A DOS-form name on a drive with an overlay (DOSBox's "mount -t overlay")
// is first looked for in the overlay directory, as the emulator's overlay
// drive opens a file: the whole name as DOS makes it (from the drive's
// root, "." and ".." gone, each component made as above) under the overlay
// directory exactly, its bytes above 127 raw, else as their characters in
// the rule's code page in UTF-8. A name the overlay marks deleted (a
// DBOVERLAY_DEL_ entry beside it) finds nothing; any other is looked up on the
// drive as above, and what that finds is taken from the overlay instead when
// the overlay holds the same Linux path.
//
// The views of the last 8 directories used are kept, whatever their size,
// and made again when a directory comes back after leaving that set.
class DosNameResolver {
 public:
  explicit DosNameResolver(FileSystem* file_system);

  DosNameResolver(const DosNameResolver&) = delete;
  DosNameResolver& operator=(const DosNameResolver&) = delete;

  // The drives from now on, and the short-name rule of the emulator the
  // table names (ShortNamesOf); nothing kept from before stays.
  void SetDrives(const DriveTable& drives);
  const DriveTable& drives() const { return drives_; }
  // The rule that gives DOS names from now on (it outlives the resolver);
  // nothing kept from before stays.
  void SetShortNameRule(const ShortNameRule* rule);

  // True for a name with a drive at its start or a "\" anywhere.
  static bool IsDosForm(std::string_view name) {
    return oqlst::IsDosForm(name);
  }

  // False when the name as it stands can name nothing, as what the working
  // directory holds tells: it is relative and no entry there is named as
  // its first component. A name that may exist has to be tried.
  bool MayExistAsStored(std::string_view name);

  // Looks `name` up component by component (no trailing blanks, no NUL).
  // Returns 0 with what was found in *found, or the error number: 15 for a
  // drive that is not mapped (or no current drive), 2 when the last
  // component is not found, 3 when a directory of the path is not.
  int Resolve(std::string_view name, Resolution* found);

  // How many directory views are kept.
  static constexpr size_t kCachedDirectories = DirectoryViews::kKept;

 private:
  // Where the components of a name start.
  struct Start {
    // The directory: the working directory (empty), "/", or a drive's
    // root, which ".." cannot leave.
    std::string base;
    bool on_drive = false;
    // How many ".." the start allows before the drive's root.
    size_t levels_up = 0;
    // The drive the name is on; -1 for none.
    int drive = -1;
    // Whether the name starts at the working directory's place on that
    // drive rather than at its root.
    bool from_home = false;
  };
  // Where the components of `path` start, into *start; 0 or 15.
  int FindStart(const HostPath& path, Start* start);
  // Walks the components of `path` from `start` into *found (below
  // start.base), *last_resort set when the last resort found one. When the
  // last component was looked up, *last_directory is the Linux path of the
  // directory it was found in (start.base and the others joined); else it
  // is left empty. Returns 0, 2 or 3 as Resolve.
  int Walk(const HostPath& path, Start start, std::vector<std::string>* found,
           bool* last_resort, std::string* last_directory);
  // Finds `component` in `directory`, into *found (as DOS finds it when
  // `dos_form`); *last_resort is set when only the last resort found it.
  // Returns 0, 2 when nothing or more than one entry matches, 3 when the
  // directory is missing or no directory.
  int Lookup(const std::string& directory, const PathComponent& component,
             bool dos_form, std::string* found, bool* last_resort);
  // True when the real root of `drive` holds the working directory; its
  // length goes to *depth.
  bool RootHoldsHome(int drive, size_t* depth);
  // The drive whose root holds the working directory, the deepest one (the
  // first letter of equal ones); -1 when none does.
  int DriveHoldingHome();
  // Finds the real paths of the working directory and of the drives' roots,
  // once for each drive table; an empty one when it cannot be found.
  void FindRealPaths();
  // The real path of the working directory below the real root of
  // `drive`; empty when the drive does not hold it.
  std::string_view HomeBelowRoot(int drive);
  // The DOS names of those directories into *dos_path, once for each drive
  // table; false when one of them is not found.
  bool HomeDosPath(int drive, std::vector<std::string>* dos_path);
  // What the overlay of a drive holds for a name.
  enum class OverlayFinding { kNothing, kFound, kHidden };
  // Looks the name of `components` up in the overlay of `start.drive`, from
  // the drive's root or from the working directory's place on it, into
  // *path (see the class comment).
  OverlayFinding FindInOverlay(const Start& start,
                               const std::vector<PathComponent>& components,
                               std::string* path);
  // The Linux path the walk found, `found` below start.base, under the
  // overlay of start.drive when the overlay holds it; else *path as it is.
  void TakeFromOverlay(const Start& start,
                       const std::vector<std::string>& found,
                       std::string* path);

  FileSystem* file_system_;
  DirectoryViews views_;
  DriveTable drives_;
  std::string real_home_;
  std::array<std::string, DriveTable::kDrives> real_roots_;
  bool real_paths_known_ = false;
  // The working directory's DOS path on each drive, found on demand.
  std::array<std::vector<std::string>, DriveTable::kDrives> home_dos_paths_;
  std::array<bool, DriveTable::kDrives> home_dos_paths_known_{};
  std::array<bool, DriveTable::kDrives> home_dos_path_found_{};
  // The directories of the last name resolved, none of them "." or "..":
  // where its components started, the components before its last one, and
  // what they found. The next name in the same directories, as the
  // listings of one conference are, looks up its last component alone.
  struct LastDirectories {
    bool valid = false;
    bool dos_form = false;
    std::string base;
    std::vector<std::string> components;
    std::vector<std::string> found;
    bool last_resort = false;
    // start.base and `found` joined.
    std::string directory;
  };
  LastDirectories last_directories_;
  // The name Resolve parses, and the components it finds.
  HostPath parsed_;
  std::vector<std::string> found_;
  // The Linux path Resolve makes.
  std::string linux_path_;
  // Where Walk looks up each component, its room kept from name to name.
  std::string entry_;
};

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOS_NAME_RESOLVER_H_
