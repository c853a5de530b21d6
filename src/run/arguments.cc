#include "run/arguments.h"

#ifndef OQLST_DOC_DIR
#define OQLST_DOC_DIR "/usr/local/share/doc/oqlst"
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

constexpr std::string_view kUsageEnd =
    "  (the directory of the program file)\n"
    "Files there:    MASTER.CFG, MASTER.DAT (read), master.lst, MASTER.ZIP\n"
    "                (made), MASTER.LCK (the lock of a run)\n"
    "Manual:         man OQLST, man oqlst-zip; " OQLST_DOC_DIR "/README.md\n";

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
                    std::string_view home, Process& process) {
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
  Write(process, wrong, kUsageStart);
  Write(process, wrong, home.empty() ? "(the current directory)" : home);
  Write(process, wrong, kUsageEnd);
  return wrong ? kUsageStatus : 0;
}

}  // namespace oqlst
