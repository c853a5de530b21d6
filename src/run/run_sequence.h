#ifndef OQLST_RUN_RUN_SEQUENCE_H_
#define OQLST_RUN_RUN_SEQUENCE_H_

#include <span>

#include "platform/console_device.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace oqlst {

// The platform a run works on: the real one in the program, fakes in
// tests.
struct Platform {
  FileSystem* file_system;
  ConsoleDevice* console_device;
  Process* process;
};

// Performs the whole run, from the banner to the archiver, and returns the
// exit status: 0 after the normal end, kLostListingsStatus (23) after a
// normal end at which some areas showed "ERROR!", kHandledFailureStatus (1)
// after
// every FatalExit message, the error number's low 8 bits after the
// run-time error report (written to standard output, with a line in words
// on standard error). The console is finished at every ending. `arguments`
// are the words after the program's name: "--help" and "--version" are
// answered, "--check" checks the set-up and writes nothing (see
// check_mode.h), anything else is refused with status 64, touching
// nothing.
int RunProgram(const Platform& platform,
               std::span<const char* const> arguments = {});

}  // namespace oqlst

#endif  // OQLST_RUN_RUN_SEQUENCE_H_
