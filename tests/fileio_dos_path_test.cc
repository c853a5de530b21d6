#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fileio/dos_path.h"

namespace oqlst {
namespace {

// A component as "TEXT" when DOS makes nothing else of it, "text=DOS" when
// it does, "text!" when DOS refuses it.
std::string Show(const PathComponent& component, bool dos_form) {
  if (!dos_form || component.IsDot() || component.IsDotDot()) {
    EXPECT_EQ(component.dos.view(), "") << component.text;
    return component.text;
  }
  if (component.dos.empty()) return component.text + "!";
  if (component.dos.view() == component.text) return component.text;
  return component.text + "=" + std::string(component.dos.view());
}

TEST(DosPathTest, CutsANameIntoItsStartAndComponents) {
  struct Case {
    std::string_view name;
    bool dos_form;
    PathStart start;
    int drive;
    std::vector<std::string> components;
  } cases[] = {
      {"C:\\HOST\\C000\\A000.LST",
       true,
       PathStart::kDriveRoot,
       2,
       {"HOST", "C000", "A000.LST"}},
      // Either case of letter, either separator.
      {"c:/host\\a.lst",
       true,
       PathStart::kDriveRoot,
       2,
       {"host=HOST", "a.lst=A.LST"}},
      {"D:FILES\\NEW.LST",
       true,
       PathStart::kDriveCurrent,
       3,
       {"FILES", "NEW.LST"}},
      {"Z:", true, PathStart::kDriveCurrent, 25, {}},
      {"\\BBS\\CONFS.@@@",
       true,
       PathStart::kCurrentDriveRoot,
       -1,
       {"BBS", "CONFS.@@@"}},
      {"FILES\\MAIN",
       true,
       PathStart::kWorkingDirectory,
       -1,
       {"FILES", "MAIN"}},
      // No drive letter before the colon: relative, and DOS refuses ":".
      {"1:\\X", true, PathStart::kWorkingDirectory, -1, {"1:!", "X"}},
      // Empty components and components of blanks go; "." and ".." lose
      // their blanks; other blanks stay in the text, not in the DOS form.
      {"C:\\\\A\\   \\ . \\ .. \\NEW UP.LST ",
       true,
       PathStart::kDriveRoot,
       2,
       {"A", ".", "..", "NEW UP.LST =NEWUP.LST"}},
      // Cut to 8.3; a dot with nothing after it goes.
      {"C:\\longdirectory\\report.html",
       true,
       PathStart::kDriveRoot,
       2,
       {"longdirectory=LONGDIRE", "report.html=REPORT.HTM"}},
      {"C:\\README.", true, PathStart::kDriveRoot, 2, {"README.=README"}},
      {"C:\\.PROFILE", true, PathStart::kDriveRoot, 2, {".PROFILE=.PRO"}},
      // Refused: a second dot, a character DOS does not take.
      {"C:\\A.B.C\\X|Y\\OK",
       true,
       PathStart::kDriveRoot,
       2,
       {"A.B.C!", "X|Y!", "OK"}},
      // Bytes 128-255 are kept as they are; only ASCII letters change case.
      {"C:\\\x84rger.txt",
       true,
       PathStart::kDriveRoot,
       2,
       {"\x84rger.txt=\x84RGER.TXT"}},
      // Linux-form names: "/" alone separates, nothing is made DOS.
      {"/srv/bbs//a b.lst",
       false,
       PathStart::kLinuxRoot,
       -1,
       {"srv", "bbs", "a b.lst"}},
      {"files/./../a.lst",
       false,
       PathStart::kWorkingDirectory,
       -1,
       {"files", ".", "..", "a.lst"}},
      {"bbs:/a.lst",
       false,
       PathStart::kWorkingDirectory,
       -1,
       {"bbs:", "a.lst"}},
      {"", false, PathStart::kWorkingDirectory, -1, {}},
  };
  for (const Case& c : cases) {
    const HostPath path = ParseHostPath(c.name);
    EXPECT_EQ(path.dos_form, c.dos_form) << c.name;
    EXPECT_EQ(IsDosForm(c.name), c.dos_form) << c.name;
    EXPECT_EQ(path.start, c.start) << c.name;
    EXPECT_EQ(path.drive, c.drive) << c.name;
    std::vector<std::string> shown;
    for (const PathComponent& component : path.components) {
      shown.push_back(Show(component, path.dos_form));
    }
    EXPECT_EQ(shown, c.components) << c.name;
  }
}

TEST(DosPathTest, FormsOfAComponentForTheLastResort) {
  struct Case {
    std::string_view component;
    std::string_view clean;
    std::string_view cut;
    bool plain;
  } cases[] = {
      {"NEWUP.LST", "NEWUP.LST", "", true},
      {"NEWUP   .LST  ", "NEWUP.LST", "NEWUP   .LST", false},
      {"NEWUP.", "NEWUP", "", false},
      {"..", "..", "", false},
      {"newuploads.text", "newuploads.text", "newuploa.tex", false},
      {"newuploads", "newuploads", "newuploa", false},
      {"A.TEXT", "A.TEXT", "A.TEX", false},
      {"ABCDEFGH.IJK", "ABCDEFGH.IJK", "", true},
      {".X", ".X", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanDosComponent(c.component), c.clean) << c.component;
    EXPECT_EQ(CutTo83(c.component), c.cut) << c.component;
    EXPECT_EQ(IsPlainDosName(c.component), c.plain) << c.component;
  }
}

}  // namespace
}  // namespace oqlst
