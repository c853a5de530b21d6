// OQLST builds the master list of a bulletin-board host's file areas and
// has an archiver pack it. It takes no arguments.
#include "platform/posix_file_system.h"
#include "platform/posix_process.h"
#include "platform/tty_console_device.h"
#include "run/run_sequence.h"

int main() {
  oqlst::PosixFileSystem file_system;
  oqlst::TtyConsoleDevice console_device;
  oqlst::PosixProcess process;
  return oqlst::RunProgram({&file_system, &console_device, &process});
}
