#ifndef OQLST_RUN_RUN_SEQUENCE_H_
#define OQLST_RUN_RUN_SEQUENCE_H_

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
// exit status: 0 after the normal end and every FatalExit message, the
// error number's low 8 bits after the run-time error report (written to
// standard output). The console is finished at every ending.
int RunProgram(const Platform& platform);

}  // namespace oqlst

#endif  // OQLST_RUN_RUN_SEQUENCE_H_
