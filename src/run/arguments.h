#ifndef OQLST_RUN_ARGUMENTS_H_
#define OQLST_RUN_ARGUMENTS_H_

#include <span>
#include <string_view>

#include "platform/process.h"

namespace oqlst {

inline constexpr std::string_view kVersionLine = "OQLST 1.0\n";

// The exit status after an argument the program does not take (EX_USAGE,
// clear of the run-time error numbers).
inline constexpr int kUsageStatus = 64;

// What the command line asks for.
enum class ArgumentRequest {
  kRun,      // no arguments: the run
  kHelp,     // exactly "--help"
  kVersion,  // exactly "--version"
  kCheck,    // exactly "--check"
  kWrong,    // anything else
};

// `arguments` are the words after the program's name.
ArgumentRequest ReadArguments(std::span<const char* const> arguments);

// Answers a request other than kRun and kCheck without touching any file:
// the usage or the version on standard output, or for kWrong the word that
// is wrong and the usage on standard error. The usage names the home
// directory the program would work in and the manual, both from `own_path`
// (the program's own path, empty when unknown): for the installed program,
// PREFIX/lib/oqlst/OQLST, the manual pages of that install by their paths.
// Returns the exit status: 0, or kUsageStatus.
int AnswerArguments(ArgumentRequest request,
                    std::span<const char* const> arguments,
                    std::string_view own_path, Process& process);

}  // namespace oqlst

#endif  // OQLST_RUN_ARGUMENTS_H_
