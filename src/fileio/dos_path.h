#ifndef OQLST_FILEIO_DOS_PATH_H_
#define OQLST_FILEIO_DOS_PATH_H_

#include <string>
#include <string_view>
#include <vector>

#include "fileio/dos_name.h"

namespace oqlst {

// Where the components of a host's name start.
enum class PathStart {
  kWorkingDirectory,  // a relative name ("FILES\A.LST", "files/a.lst")
  kLinuxRoot,         // a Linux-form name from "/" ("/srv/bbs/a.lst")
  kDriveRoot,         // the root of `drive` ("C:\FILES\A.LST")
  kDriveCurrent,      // the current directory of `drive` ("C:A.LST")
  kCurrentDriveRoot,  // the root of the current drive ("\FILES\A.LST")
};

// One component of a host's name.
struct PathComponent {
  // As the name writes it; in a DOS-form name, "." and ".." without
  // blanks.
  std::string text;
  // In a DOS-form name, what DOS makes of it (see MakeDosComponent); empty
  // when DOS refuses it, and for "." and "..".
  DosName dos;

  bool IsDot() const { return text == "."; }
  bool IsDotDot() const { return text == ".."; }
};

// A host's name cut into its start and its components.
struct HostPath {
  // A DOS-form name (see IsDosForm), else a Linux-form one.
  bool dos_form = false;
  PathStart start = PathStart::kWorkingDirectory;
  // The drive (0 for A:) of kDriveRoot and kDriveCurrent; -1 otherwise.
  int drive = -1;
  // The components, none empty: in a DOS-form name cut at "\" and "/",
  // and none that holds nothing but blanks; in a Linux-form one cut at "/".
  std::vector<PathComponent> components;
};

// True for a name with a drive at its start ("C:") or a "\" anywhere.
bool IsDosForm(std::string_view name);

// Cuts `name` (no trailing blanks, no NUL) into its start and components.
HostPath ParseHostPath(std::string_view name);

// The same into *path, written over; the room of its components is kept
// for the next name.
void ParseHostPath(std::string_view name, HostPath* path);

// What DOS makes of a component a program opens, into *dos: blanks
// dropped, ASCII letters in upper case, the name part cut to 8 and the
// extension to 3, no "." before an empty extension. False for one DOS
// refuses: a character it does not allow, a second dot, a dot alone. Bytes
// 128-255 are taken as the host wrote them.
bool MakeDosComponent(std::string_view component, DosName* dos);

// A component of a DOS-form name for the last-resort lookup: no blanks at
// the end of its name part or of its extension, and no "." before an empty
// extension.
std::string CleanDosComponent(std::string_view component);

// The component as DOS cuts a name longer than 8.3: 8 bytes of name and 3
// of extension. Empty when it is not longer than 8.3.
std::string CutTo83(std::string_view component);

// `component` added to the Linux path `path` after one "/"; an empty path
// is the working directory.
void AppendComponent(std::string* path, std::string_view component);

// `base` and each of `components` joined as AppendComponent joins them.
std::string JoinComponents(std::string_view base,
                           const std::vector<std::string>& components);

// The components of the Linux path `path`, the names between its slashes.
std::vector<std::string> LinuxComponents(std::string_view path);

// Whether `name` is a DOS name as it stands: a name part of 1 to 8 bytes,
// at most one dot and an extension of 1 to 3, no blank.
bool IsPlainDosName(std::string_view name);

}  // namespace oqlst

#endif  // OQLST_FILEIO_DOS_PATH_H_
