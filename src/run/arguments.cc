#include "run/arguments.h"

#include <string>

#include "runstate/home_directory.h"

// Where an install puts the program, its manual pages and its README,
// below the install prefix (the build sets them from the install's
// layout); an absolute directory stands as it is.
#ifndef OQLST_PROGRAM_DIR
#define OQLST_PROGRAM_DIR "lib/oqlst"
#endif
#ifndef OQLST_MAN_DIR
#define OQLST_MAN_DIR "share/man"
#endif
#ifndef OQLST_DOC_DIR
#define OQLST_DOC_DIR "share/doc/oqlst"
#endif
// What the install adds to a manual page's name: ".gz" where the pages are
// compressed (the Debian package).
#ifndef OQLST_MAN_SUFFIX
#define OQLST_MAN_SUFFIX ""
#endif

namespace oqlst {
namespace {

constexpr std::string_view kUsageStart =
    "usage: OQLST [--check | --help | --version]\n"
    "\n"
    "Builds master.lst, the file listings of every area of the conferences\n"
    "selected in MASTER.DAT, copied byte for byte from the host system named\n"
    "in MASTER.CFG, and has the archiver on line 1 of MASTER.CFG pack it into\n"
    "MASTER.ZIP. One run at a time per home directory. Exit status 0: the\n"
    "run succeeded; 23: the archive was made but some areas showed ERROR!.\n"
    "\n"
    "  --check    read everything a run reads and write nothing: one line\n"
    "             per drive, conference, area and the archiver, then a\n"
    "             summing-up; exit status 0 when no fault was found, 1 when\n"
    "             one was\n"
    "\n"
    "Home directory: ";

constexpr std::string_view kUsageHomeEnd =
    "  (the directory of the program file)\n";

constexpr std::string_view kUsageFiles =
    "Files there:    MASTER.CFG, MASTER.DAT, MASTER.DRV (read), master.lst,\n"
    "                MASTER.ZIP (made), MASTER.LCK (the lock of a run)\n";

constexpr std::string_view kInstalledCopy =
    "                This is the installed copy: oqlst-setup makes a home\n"
    "                with a copy of it (man oqlst-setup), or copy it into\n"
    "                the home directory (beside MASTER.CFG); run that copy.\n";

// The manual pages, as an install names them.
constexpr std::string_view kManualPages[] = {"OQLST", "oqlst-setup",
                                             "oqlst-zip"};

constexpr std::string_view kProgramDir = OQLST_PROGRAM_DIR;

// The install's prefix when `own_path` is the installed program,
// PREFIX/lib/oqlst/OQLST; false for a copy anywhere else.
bool InstalledPrefix(std::string_view own_path, std::string_view* prefix) {
  std::string tail = "/";
  tail += kProgramDir;
  tail += "/OQLST";
  if (!own_path.ends_with(tail)) return false;
  *prefix = own_path.substr(0, own_path.size() - tail.size());
  return true;
}

// `dir` below `prefix`, or `dir` alone when it is absolute.
std::string Below(std::string_view prefix, std::string_view dir) {
  std::string path;
  if (!dir.starts_with('/')) {
    path = prefix;
    path += '/';
  }
  path += dir;
  return path;
}

// The manual's lines: the installed pages by their paths when this is the
// installed program, else where an install puts them.
std::string ManualLines(std::string_view own_path) {
  std::string text =
      "Manual:         man OQLST, man oqlst-setup, man oqlst-zip";
  std::string_view prefix;
  if (!InstalledPrefix(own_path, &prefix)) {
    text += "\n                (installed with the program: ";
    text += Below("PREFIX", OQLST_MAN_DIR);
    text += "/man1/OQLST.1" OQLST_MAN_SUFFIX "\n                beside PREFIX/";
    text += kProgramDir;
    text += "/OQLST)\n";
    return text;
  }
  text += "; installed here:\n";
  for (std::string_view page : kManualPages) {
    text += "                ";
    text += Below(prefix, OQLST_MAN_DIR);
    text += "/man1/";
    text += page;
    text += ".1" OQLST_MAN_SUFFIX "\n";
  }
  text += "                ";
  text += Below(prefix, OQLST_DOC_DIR);
  text += "/README.md\n";
  return text;
}

void Write(Process& process, bool to_error, std::string_view text) {
  if (to_error) {
    process.WriteStandardError(text.data(), text.size());
  } else {
    process.WriteStandardOutput(text.data(), text.size());
  }
}

}  // namespace

ArgumentRequest ReadArguments(std::span<const char* const> arguments) {
  if (arguments.empty()) return ArgumentRequest::kRun;
  if (arguments.size() == 1) {
    std::string_view word = arguments[0];
    if (word == "--help") return ArgumentRequest::kHelp;
    if (word == "--version") return ArgumentRequest::kVersion;
    if (word == "--check") return ArgumentRequest::kCheck;
  }
  return ArgumentRequest::kWrong;
}

int AnswerArguments(ArgumentRequest request,
                    std::span<const char* const> arguments,
                    std::string_view own_path, Process& process) {
  if (request == ArgumentRequest::kVersion) {
    Write(process, false, kVersionLine);
    return 0;
  }
  bool wrong = request != ArgumentRequest::kHelp;
  if (wrong) {
    // The first word that is no option of the program, or, when each is,
    // the fact that they were more than one.
    const char* unknown = nullptr;
    for (const char* word : arguments) {
      std::string_view text = word;
      if (text != "--help" && text != "--version" && text != "--check") {
        unknown = word;
        break;
      }
    }
    if (unknown != nullptr) {
      Write(process, true, "OQLST: no such argument: '");
      Write(process, true, unknown);
      Write(process, true, "'\n");
    } else {
      Write(process, true, "OQLST: one argument at most\n");
    }
  }
  HomePath home = HomeDirectoryFromPath(own_path);
  std::string_view prefix;
  Write(process, wrong, kUsageStart);
  Write(
      process, wrong,
      home.empty() ? "(none: the program's own path is unknown)" : home.view());
  Write(process, wrong, kUsageHomeEnd);
  if (InstalledPrefix(own_path, &prefix)) {
    Write(process, wrong, kInstalledCopy);
  }
  Write(process, wrong, kUsageFiles);
  Write(process, wrong, ManualLines(own_path));
  return wrong ? kUsageStatus : 0;
}

}  // namespace oqlst
